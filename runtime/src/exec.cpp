// Running a process: entries are tried in order while their header fits the
// order's verb and noun; a failed condition or NOTDONE goes on to the next
// entry that fits, DONE ends the process. Instructions run on the decoded
// form of the compiled process (adventure.h); labels were resolved at load.
#include <algorithm>
#include <chrono>
#include <ctime>

#include "game.h"
#include "pc/machine.h"
#include "sysmess.h"

namespace rt {

namespace {

enum class Result { kFail, kDone, kStop };

constexpr int kVersion = 1;  // what `version` answers: this runtime's language level

}  // namespace

// Builds the run-time error in error_ from where the instruction is, its command name and the
// reason, and sets stop_ to kError so every caller up the chain leaves; it always answers false.
bool Game::Fail(const Process& p, const Instr& in, const std::string& why) {
  // With a line map the line says it all; without, the byte finds the spot.
  const bool lines = !p.lines.points.empty();
  error_ = rt::Cp("Error de ejecución en ") + WhereInstr(p, in) + rt::Cp(", instrucción «") +
           kCommands[in.code].name + rt::Cp("»") + (lines ? "" : " (byte " + std::to_string(in.offset) + ")") +
           ": " + why;
  stop_ = Stop::kError;
  return false;
}

// Runs process n by trying, in order, each entry whose headers fit the verb and noun flags, until
// one ends with DONE; answers whether one did. A missing process, or a game already stopping,
// answers false without running anything. depth_ counts nested calls made here and by the process
// command, and is put back before returning.
bool Game::RunEntries(int n) {
  const Process* p = db_->processes[n].get();
  if (!p || stop_ != Stop::kNone) return false;
  // Tested before depth_ grows, so at most kCallDepth processes are ever nested.
  if (depth_ >= kCallDepth) {
    error_ = rt::Cp("Error de ejecución: demasiados procesos anidados (más de ") + std::to_string(kCallDepth) +
             ") al llamar al proceso " + std::to_string(n);
    stop_ = Stop::kError;
    return false;
  }
  ++depth_;
  bool done = false;
  int index = -1;
  for (const Entry& e : p->entries) {
    ++index;
    // The order as it stands now: a `synonym` in an entry that went on
    // redirects every entry after it ("-mirar *" handing over to
    // "-examinar *").
    const uint8_t verb = st_.flags[kFlagVerb], noun = st_.flags[kFlagNoun];
    bool fits = false;
    // A header fits when its verb and its noun are each kAny or equal to the flag; one fitting
    // header is enough for the entry.
    for (const Header& h : e.headers)
      if ((h.verb == kAny || h.verb == verb) && (h.noun == kAny || h.noun == noun)) fits = true;
    if (!fits) continue;
    // Exec starts at the entry's first instruction; a false answer means the entry failed or said
    // NOTDONE, so the next fitting entry is tried unless the game is stopping.
    if (Exec(*p, e.first, depth_)) {
      done = true;
      // Only an entry of the response table called at the top level is kept for the status row;
      // nested calls leave answered_entry_ as it was.
      if (n == kResponseProcess && depth_ == 1) answered_entry_ = index;
      break;
    }
    if (stop_ != Stop::kNone) break;
  }
  --depth_;
  return done;
}

// Every command of the table has its case below: a code added to
// data/commands.tsv without one does not compile.
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch-enum"

// Answers true when the entry ended with DONE (or a DOALL finished); false
// when it failed, NOTDONE, or the game stopped (stop_ tells).
bool Game::Exec(const Process& p, uint32_t pc_start, int depth) {
  // f points at the flags; an index taken from fa, fb, fc or a uint8_t cast is a single byte, and
  // k + 1 in word and set_word wraps from 255 to 0.
  uint8_t* const f = st_.flags.data();
  uint32_t pc = pc_start;
  // The macro flag's value from before a macro command, put back by endmacro or by leave() when
  // the run ends inside the macro.
  uint8_t macro_saved = 0;
  bool in_macro = false;
  const Instr* const code = p.code.data();
  // Counted locally: stores into the flags may alias any member, so a member
  // counter would be reloaded and stored on every instruction.
  uint64_t n = 0;
  // Instructions left before the stuck limit, counted from budget_start_, which moves forward
  // whenever the player is really waited for; 0 once the limit is used up.
  auto room = [&] {
    uint64_t used = executed_ - budget_start_;
    return used >= stuck_limit_ ? 0 : stuck_limit_ - used;
  };
  uint64_t left = room();
  // A 16-bit value stored low byte first in flags k and k + 1. Example: flags holding 5 and 1 read
  // as 261.
  auto word = [f](uint8_t k) { return static_cast<uint16_t>(f[k] | f[static_cast<uint8_t>(k + 1)] << 8); };
  auto set_word = [f](uint8_t k, uint16_t v) {
    f[k] = static_cast<uint8_t>(v);
    f[static_cast<uint8_t>(k + 1)] = static_cast<uint8_t>(v >> 8);
  };
  // obj_ok and loc_ok check a number against the game state's tables; out of range they fail the
  // instruction through Fail, so CHECK(obj_ok(...)) leaves with the error set.
  auto obj_ok = [this, &p](const Instr& at, int o) {
    if (o < static_cast<int>(st_.object_location.size())) return true;
    Fail(p, at, "el objeto " + std::to_string(o) + " no existe");
    return false;
  };
  auto loc_ok = [this, &p](const Instr& at, int l) {
    if (l < static_cast<int>(st_.location_lit.size())) return true;
    Fail(p, at, "la localidad " + std::to_string(l) + " no existe");
    return false;
  };
  // mt19937's draws taken modulo, as the runtime always drew them: a seed
  // gives the same game it gave before.
  auto chance_percent = [this] { return static_cast<int>(chance_() % 100); };
  // Turns slot numbers 1 to 4 into indexes 0 to 3; any other number fails the instruction and
  // answers -1, which the caller's CHECK turns into leaving.
  auto slot = [this, &p](const Instr& at, int v) {  // stacks, queues, sets, memories, icon buffers: 1-4
    if (v >= 1 && v <= kStacks) return v - 1;
    Fail(p, at, rt::Cp("número de pila, cola o conjunto fuera de 1-4: ") + std::to_string(v));
    return -1;
  };
// Before anything that may run instructions or wait for the player.
#define SYNC() (executed_ += n, left -= std::min(left, n), n = 0)
// Used after a real wait for the player: the budget restarts from the current count, since the
// player had a turn.
#define WAITED() (SYNC(), budget_start_ = executed_, left = room())
// A key wait or a pause gives the player a turn only when it really waits;
// in a scripted run it returns at once, and a loop of them would never end.
// A wait that ended the game (plain-text input at its end) leaves at once.
#define KEY_WAITED()                                     \
  (ScriptedWaits() ? (void)SYNC() : (void)WAITED());     \
  if (stop_ != Stop::kNone) return leave(false)
// A nested run has already added its own instructions to executed_, so after it only the room left
// is read again.
#define CALLED() (left = room())
// Every way out of Exec goes through leave: it folds the local count into executed_ and, inside an
// unfinished macro, restores the macro flag before answering r.
#define leave(r) (SYNC(), in_macro ? (void)(f[kFlagMacro] = macro_saved) : (void)0, (r))
#define jump() (pc = static_cast<uint32_t>(in.target))
  // Whether this run begins at an entry's first instruction, told to the stepper for the first
  // instruction only; a DOALL round starts mid-entry and is not an entry start.
  bool entry_start = code[pc_start].entry < p.entries.size() && p.entries[code[pc_start].entry].first == pc_start;
  for (;;) {
    const Instr& in = code[pc];
    // The count is synced before the stepper looks; when StepAt answers true it waited for the
    // player and the budget restarts as after any wait.
    if (stepper_) [[unlikely]] {
      SYNC();
      if (StepAt(p, in, entry_start)) WAITED();
      entry_start = false;
    }
    // n counts this call's instructions since the last SYNC; going past left means stuck_limit_
    // instructions ran without the player being asked anything.
    if (++n > left) {
      SYNC();
      Fail(p, in, "la aventura no ha pedido nada al jugador en " + std::to_string(stuck_limit_) +
                      rt::Cp(" instrucciones (¿un bucle o una macro que no termina?)"));
      return leave(false);
    }
    // pc moves past the instruction before it runs, so a jump only overwrites it and a DOALL round
    // goes on from the instruction after DOALL.
    ++pc;
    // Parameter values: an indirect parameter is the contents of the flag.
    uint16_t a = in.p[0].value, b = in.p[1].value, c = in.p[2].value;
    // in.indirect sums up the three parameter bits, so a direct instruction skips three tests;
    // only the low byte of an indirect value names the flag.
    if (in.indirect) [[unlikely]] {
      if (in.p[0].indirect) a = f[a & 0xFF];
      if (in.p[1].indirect) b = f[b & 0xFF];
      if (in.p[2].indirect) c = f[c & 0xFF];
    }
    // Byte views of the parameters, used where a flag, object, location or small number is meant;
    // a, b and c keep 16 bits for messages, words and timings.
    const uint8_t fa = static_cast<uint8_t>(a), fb = static_cast<uint8_t>(b), fc = static_cast<uint8_t>(c);
// COND closes a condition's case: false leaves the entry, true breaks on to the next instruction.
// CHECK only leaves on false and lets the case go on.
#define COND(x) \
  if (!(x)) return leave(false); \
  break
#define CHECK(x) \
  if (!(x)) return leave(false)

    switch (static_cast<cmd::Code>(in.code)) {
      // ---- Entries, processes, jumps and macros ----
      case cmd::kDone: return leave(true);
      case cmd::kNotdone: return leave(false);
      case cmd::kEnd: stop_ = Stop::kEnd; return leave(false);
      case cmd::kRestart: stop_ = Stop::kRestart; return leave(false);
      case cmd::kExit: stop_ = Stop::kExit; return leave(false);
      // The depth is tested here as well so the error names the calling instruction, and a missing
      // process is refused with the file to compile. The count is synced first because the nested
      // run adds its own instructions to executed_.
      case cmd::kProcess: {
        if (depth_ >= kCallDepth) {
          Fail(p, in, rt::Cp("demasiados procesos anidados (más de ") + std::to_string(kCallDepth) + ")");
          return leave(false);
        }
        if (!db_->processes[fa]) {
          Fail(p, in, "el proceso " + std::to_string(fa) + " no existe (compile " + std::to_string(fa) + ".VXR)");
          return leave(false);
        }
        SYNC();
        RunEntries(fa);
        CALLED();
        if (stop_ != Stop::kNone) return leave(false);
        break;
      }
      case cmd::kJump: jump(); break;
      case cmd::kLabel: break;
      // The jump commands test their second and third parameters, fb and fc; the first is the
      // label.
      case cmd::kJzero: if (f[fb] == 0) jump(); break;
      case cmd::kJnotzero: if (f[fb] != 0) jump(); break;
      case cmd::kJeq: if (f[fb] == fc) jump(); break;
      case cmd::kJnoteq: if (f[fb] != fc) jump(); break;
      case cmd::kJgt: if (f[fb] > fc) jump(); break;
      case cmd::kJlt: if (f[fb] < fc) jump(); break;
      case cmd::kJsame: if (f[fb] == f[fc]) jump(); break;
      case cmd::kJnotsame: if (f[fb] != f[fc]) jump(); break;
      case cmd::kJat: if (f[kFlagLocation] == fb) jump(); break;
      case cmd::kJnotat: if (f[kFlagLocation] != fb) jump(); break;
      case cmd::kJpresent: if (Present(fb)) jump(); break;
      case cmd::kJabsent: if (!Present(fb)) jump(); break;
      case cmd::kJcarried: if (fb < st_.object_location.size() && st_.object_location[fb] == kCarried) jump(); break;
      case cmd::kJnotcarr: if (!(fb < st_.object_location.size() && st_.object_location[fb] == kCarried)) jump(); break;
      case cmd::kJworn: if (fb < st_.object_location.size() && st_.object_location[fb] == kWorn) jump(); break;
      case cmd::kJnotworn: if (!(fb < st_.object_location.size() && st_.object_location[fb] == kWorn)) jump(); break;
      // chance_percent gives 0 to 99, so a chance of 0 never jumps and 100 or more always does;
      // chance itself follows the same rule.
      case cmd::kJchance: if (chance_percent() < fb) jump(); break;
      // The bit number is taken modulo 16 and read from the 16-bit word at flag fc. Example: b of
      // 17 tests bit 1.
      case cmd::kJbitset: if (word(fc) >> (b & 15) & 1) jump(); break;
      case cmd::kJbitclr: if (!(word(fc) >> (b & 15) & 1)) jump(); break;
      case cmd::kJinset: case cmd::kJnotinset: {
        int s = slot(in, b);
        CHECK(s >= 0);
        // One test serves both commands: it jumps when membership matches whether the command is
        // jinset.
        if (st_.sets[s].test(fc) == (in.code == cmd::kJinset)) jump();
        break;
      }
      case cmd::kJkey: if (f[kFlagKey] == fb) jump(); break;
      // The macro flag keeps the new value for the rest of the entry; only the value before the
      // latest macro is saved to restore.
      case cmd::kMacro:
        macro_saved = f[kFlagMacro];
        in_macro = true;
        f[kFlagMacro] = fb;
        break;
      case cmd::kEndmacro:
        if (in_macro) f[kFlagMacro] = macro_saved;
        in_macro = false;
        break;
      // Counts the flag down without going below 0 and jumps while it is not yet 0. Example: a
      // flag of 3 jumps twice and then falls through holding 0.
      case cmd::kLoop:
        if (f[fb] > 0) --f[fb];
        if (f[fb] != 0) jump();
        break;
      case cmd::kJtimeout: if (timed_out_) jump(); break;
      // The objects at location fa are listed first, leaving out those whose noun is kAny and
      // cannot be named; with none the entry fails.
      case cmd::kDoall: {  // doall location: the rest of the entry once per object there
        if (doall_) { Fail(p, in, "DOALL dentro de otro DOALL"); return leave(false); }
        std::vector<int> objs;
        for (size_t o = 0; o < st_.object_location.size(); ++o)
          if (st_.object_location[o] == fa && db_->objects[o].noun != kAny) objs.push_back(static_cast<int>(o));
        CHECK(!objs.empty());
        doall_ = true;
        uint8_t noun = f[kFlagNoun], adjective = f[kFlagAdjective];
        const bool adjectives = !db_->adjectives.empty();
        // Each round runs the rest of the entry through a nested Exec from pc, with the noun,
        // adjective and object flags set for that object; a round's answer is not kept.
        for (int o : objs) {
          if (st_.object_location[o] != fa) continue;  // moved by an earlier round
          f[kFlagNoun] = db_->objects[o].noun;
          // so that autog and whato find this object among those of its noun
          if (adjectives) f[kFlagAdjective] = AdjectiveOf(o);
          f[kFlagObject] = static_cast<uint8_t>(o);
          SYNC();
          Exec(p, pc, depth);
          CALLED();
          if (stop_ != Stop::kNone) break;
        }
        // The noun and adjective flags come back after the rounds, while the object flag keeps the
        // last object's number; the entry then ends as DONE unless the game stopped.
        doall_ = false;
        f[kFlagNoun] = noun;
        if (adjectives) f[kFlagAdjective] = adjective;
        if (stop_ != Stop::kNone) return leave(false);
        return leave(true);
      }

      // ---- Conditions: a failed one leaves the entry ----
      case cmd::kAt: COND(st_.flags[kFlagLocation] == fa);
      case cmd::kNotat: COND(st_.flags[kFlagLocation] != fa);
      case cmd::kAtgt: COND(st_.flags[kFlagLocation] > fa);
      case cmd::kAtlt: COND(st_.flags[kFlagLocation] < fa);
      case cmd::kPresent: COND(Present(fa));
      case cmd::kAbsent: COND(!Present(fa));
      case cmd::kWorn: COND(fa < st_.object_location.size() && st_.object_location[fa] == kWorn);
      case cmd::kNotworn: COND(!(fa < st_.object_location.size() && st_.object_location[fa] == kWorn));
      case cmd::kCarried: COND(fa < st_.object_location.size() && st_.object_location[fa] == kCarried);
      case cmd::kNotcarr: COND(!(fa < st_.object_location.size() && st_.object_location[fa] == kCarried));
      case cmd::kZero: COND(f[fa] == 0);
      case cmd::kNotzero: COND(f[fa] != 0);
      case cmd::kEq: COND(f[fa] == fb);
      case cmd::kNoteq: COND(f[fa] != fb);
      case cmd::kGt: COND(f[fa] > fb);
      case cmd::kLt: COND(f[fa] < fb);
      case cmd::kSame: COND(f[fa] == f[fb]);
      case cmd::kNotsame: COND(f[fa] != f[fb]);
      case cmd::kChance: COND(chance_percent() < fa);
      case cmd::kIsat: CHECK(obj_ok(in, fa)); COND(st_.object_location[fa] == fb);
      case cmd::kIsnotat: CHECK(obj_ok(in, fa)); COND(st_.object_location[fa] != fb);
      case cmd::kBitset: COND(word(fa) >> (b & 15) & 1);
      case cmd::kBitclr: COND(!(word(fa) >> (b & 15) & 1));
      case cmd::kTimeout: COND(timed_out_);
      case cmd::kIsindon: COND(st_.indicators >> (a & 15) & 1);
      case cmd::kIsindoff: COND(!(st_.indicators >> (a & 15) & 1));
      case cmd::kVerb: COND(f[kFlagVerb] == fa);
      case cmd::kNoun: COND(f[kFlagNoun] == fa);
      case cmd::kPrep: COND(f[kFlagPrep] == fa);
      case cmd::kNoun2: COND(f[kFlagNoun2] == fa);
      case cmd::kOzero: CHECK(obj_ok(in, fa)); COND(!(st_.object_attributes[fa] >> (b & 15) & 1));
      case cmd::kOnotzero: CHECK(obj_ok(in, fa)); COND(st_.object_attributes[fa] >> (b & 15) & 1);
      case cmd::kLight: COND(!Dark());
      case cmd::kDark: COND(Dark());
      // Without a machine the clock reads as timer_end_, so a running timer is always out; with no
      // timer running the condition holds too.
      case cmd::kTimerout: {
        uint32_t now = pc::HaveMachine() ? pc::TickCount() : timer_end_;
        COND(!timer_running_ || now >= timer_end_);
      }
      case cmd::kIsdoall: COND(doall_);
      case cmd::kIscont: CHECK(obj_ok(in, fa)); COND(st_.object_attributes[fa] & kAttrContainer);
      case cmd::kWearable: CHECK(obj_ok(in, fa)); COND(st_.object_attributes[fa] & kAttrWearable);
      // eqw, gtw and ltw compare the 16-bit word at flag fa with the full 16-bit second parameter.
      case cmd::kEqw: COND(word(fa) == b);
      case cmd::kGtw: COND(word(fa) > b);
      case cmd::kLtw: COND(word(fa) < b);
      case cmd::kIsexit: {
        CHECK(loc_ok(in, fa));
        bool has = false;
        // Looks through the location's exits in the game state, which setexit and clrexit may have
        // changed.
        for (const Exit& e : st_.exits[fa]) if (e.direction == fb) has = true;
        COND(has);
      }
      case cmd::kCanget: {
        CHECK(obj_ok(in, fa));
        // The object can be taken while one more fits under max_objects and its weight keeps the
        // carried total within max_weight.
        COND(Carried() < st_.max_objects && CarriedWeight() + WeightOf(fa) <= st_.max_weight);
      }
      case cmd::kNonoun: COND(f[kFlagNoun] == kAny);

      // ---- Flags, words, indicators, chance and the clock ----
      case cmd::kSetbit: set_word(fa, static_cast<uint16_t>(word(fa) | 1u << (b & 15))); break;
      case cmd::kClrbit: set_word(fa, static_cast<uint16_t>(word(fa) & ~(1u << (b & 15)))); break;
      case cmd::kSet: f[fa] = 255; break;
      case cmd::kClear: f[fa] = 0; break;
      // plus, minus, add and sub stop at 255 and 0 rather than wrapping. Example: 200 plus 100
      // leaves 255.
      case cmd::kPlus: f[fa] = static_cast<uint8_t>(std::min(255, f[fa] + fb)); break;
      case cmd::kMinus: f[fa] = static_cast<uint8_t>(std::max(0, f[fa] - fb)); break;
      // add and sub apply the first flag's value to the second flag.
      case cmd::kAdd: f[fb] = static_cast<uint8_t>(std::min(255, f[fb] + f[fa])); break;
      case cmd::kSub: f[fb] = static_cast<uint8_t>(std::max(0, f[fb] - f[fa])); break;
      case cmd::kCopyff: f[fb] = f[fa]; break;
      // A number from 1 to fb drawn modulo from the same generator as chance, or 0 when fb is 0.
      case cmd::kRandom: f[fa] = fb == 0 ? 0 : static_cast<uint8_t>(1 + chance_() % fb); break;
      case cmd::kLet: f[fa] = fb; break;
      case cmd::kLetw: set_word(fa, b); break;
      case cmd::kInc: if (f[fa] < 255) ++f[fa]; break;
      case cmd::kDec: if (f[fa] > 0) --f[fa]; break;
      // mult, shl and not keep only the low 8 bits of the result. Example: 20 times 13 is 260 and
      // leaves 4.
      case cmd::kMult: f[fa] = static_cast<uint8_t>(f[fa] * fb); break;
      // Dividing by 0 leaves the flag as it was, for div and for mod.
      case cmd::kDiv: if (fb != 0) f[fa] = static_cast<uint8_t>(f[fa] / fb); break;
      case cmd::kMod: if (fb != 0) f[fa] = static_cast<uint8_t>(f[fa] % fb); break;
      case cmd::kAnd: f[fa] &= fb; break;
      case cmd::kOr: f[fa] |= fb; break;
      case cmd::kXor: f[fa] ^= fb; break;
      case cmd::kNot: f[fa] = static_cast<uint8_t>(~f[fa]); break;
      case cmd::kShl: f[fa] = static_cast<uint8_t>(f[fa] << (fb & 15)); break;
      case cmd::kShr: f[fa] = static_cast<uint8_t>(f[fa] >> (fb & 15)); break;
      case cmd::kMin: f[fa] = std::min(f[fa], fb); break;
      case cmd::kMax: f[fa] = std::max(f[fa], fb); break;
      // The indicators are 16 bits in the game state; the bit number is taken modulo 16.
      case cmd::kIndon: st_.indicators = static_cast<uint16_t>(st_.indicators | 1u << (a & 15)); break;
      case cmd::kIndoff: st_.indicators = static_cast<uint16_t>(st_.indicators & ~(1u << (a & 15))); break;
      case cmd::kSetind:
        // setind sets the indicator when b is not 0 and clears it otherwise.
        if (b) st_.indicators = static_cast<uint16_t>(st_.indicators | 1u << (a & 15));
        else st_.indicators = static_cast<uint16_t>(st_.indicators & ~(1u << (a & 15)));
        break;
      // The machine's tick count becomes hours, minutes and seconds in flags fa, fa + 1 and fa +
      // 2, wrapping past flag 255; without a machine all three are 0. Example: 3725 seconds give
      // 1, 2 and 5.
      case cmd::kGettime: {
        uint32_t secs = static_cast<uint32_t>(pc::HaveMachine() ? pc::TickCount() / pc::kTicksPerSecond : 0);
        f[fa] = static_cast<uint8_t>(secs / 3600 % 24);
        f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(secs / 60 % 60);
        f[static_cast<uint8_t>(fa + 2)] = static_cast<uint8_t>(secs % 60);
        break;
      }
      case cmd::kGetdate: {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        localtime_r(&now, &tm);
        f[fa] = static_cast<uint8_t>(tm.tm_mday);
        f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(tm.tm_mon + 1);
        // The year is stored as years since 1980, clamped to 0 to 255.
        f[static_cast<uint8_t>(fa + 2)] = static_cast<uint8_t>(std::clamp(tm.tm_year + 1900 - 1980, 0, 255));
        break;
      }
      case cmd::kSettimer: {
        uint32_t now = pc::HaveMachine() ? pc::TickCount() : 0;
        // a is in hundredths of a second; without a machine the timer counts from tick 0.
        timer_end_ = now + static_cast<uint32_t>(a * pc::kTicksPerSecond / 100.0);
        timer_running_ = true;
        break;
      }
      // plusw and minusw stop at 65535 and 0 instead of wrapping.
      case cmd::kPlusw: set_word(fa, static_cast<uint16_t>(std::min<int>(65535, word(fa) + b))); break;
      case cmd::kMinusw: set_word(fa, static_cast<uint16_t>(std::max<int>(0, word(fa) - b))); break;
      case cmd::kResetflg: std::fill(st_.flags.begin() + 64, st_.flags.begin() + 255, 0); break;
      case cmd::kAddscore: f[kFlagScore] = static_cast<uint8_t>(std::min(255, f[kFlagScore] + fa)); break;
      case cmd::kSubscore: f[kFlagScore] = static_cast<uint8_t>(std::max(0, f[kFlagScore] - fa)); break;
      case cmd::kVersion: f[fa] = kVersion; break;
      case cmd::kCopyw: set_word(fb, word(fa)); break;
      case cmd::kClearw: set_word(fa, 0); break;

      // ---- Stacks, queues and sets (numbered 1-4) ----
      case cmd::kPush: {  // push stack value
        int s = slot(in, a);
        CHECK(s >= 0);
        // A stack holds kStackDepth values at most; pushing onto a full one fails the instruction.
        if (st_.stacks[s].size() >= kStackDepth) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
        st_.stacks[s].push_back(fb);
        break;
      }
      // pop and peek share one path: both copy the top into flag fb, and only pop removes it; an
      // empty stack fails either.
      case cmd::kPop: case cmd::kPeek: {  // pop / peek stack flag
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.stacks[s].empty()) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
        f[fb] = st_.stacks[s].back();
        if (in.code == cmd::kPop) st_.stacks[s].pop_back();
        break;
      }
      case cmd::kClrstack: { int s = slot(in, a); CHECK(s >= 0); st_.stacks[s].clear(); break; }
      case cmd::kStackempty: { int s = slot(in, a); CHECK(s >= 0); COND(st_.stacks[s].empty()); }
      case cmd::kStackfull: { int s = slot(in, a); CHECK(s >= 0); COND(st_.stacks[s].size() >= kStackDepth); }
      case cmd::kStacksize: { int s = slot(in, a); CHECK(s >= 0); f[fb] = static_cast<uint8_t>(st_.stacks[s].size()); break; }
      case cmd::kPushloc: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.stacks[s].size() >= kStackDepth) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
        st_.stacks[s].push_back(f[kFlagLocation]);
        break;
      }
      // The top value must be a location before it becomes the player's; a bad one fails with the
      // value still on the stack.
      case cmd::kPoploc: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.stacks[s].empty()) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
        CHECK(loc_ok(in, st_.stacks[s].back()));
        f[kFlagLocation] = st_.stacks[s].back();
        st_.stacks[s].pop_back();
        Sync();
        break;
      }
      // swapstack needs two values; dupstack needs one and room for its copy.
      case cmd::kSwapstack: case cmd::kDupstack: {
        int s = slot(in, a);
        CHECK(s >= 0);
        auto& st = st_.stacks[s];
        if (in.code == cmd::kSwapstack) {
          if (st.size() < 2) { Fail(p, in, "la pila " + std::to_string(a) + " tiene menos de dos valores"); return leave(false); }
          std::swap(st[st.size() - 1], st[st.size() - 2]);
        } else {
          if (st.empty()) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
          if (st.size() >= kStackDepth) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
          st.push_back(st.back());
        }
        break;
      }
      // Queues are first in, first out: enqueue appends, dequeue takes the front, each bounded by
      // kQueueLength and failing when full or empty.
      case cmd::kEnqueue: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.queues[s].size() >= kQueueLength) { Fail(p, in, "la cola " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
        st_.queues[s].push_back(fb);
        break;
      }
      case cmd::kDequeue: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.queues[s].empty()) { Fail(p, in, "la cola " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
        f[fb] = st_.queues[s].front();
        st_.queues[s].erase(st_.queues[s].begin());
        break;
      }
      case cmd::kClrqueue: { int s = slot(in, a); CHECK(s >= 0); st_.queues[s].clear(); break; }
      case cmd::kQueuelen: { int s = slot(in, a); CHECK(s >= 0); f[fb] = static_cast<uint8_t>(st_.queues[s].size()); break; }
      case cmd::kInset: { int s = slot(in, a); CHECK(s >= 0); COND(st_.sets[s].test(fb)); }
      case cmd::kAddset: { int s = slot(in, a); CHECK(s >= 0); st_.sets[s].set(fb); break; }
      case cmd::kDelset: { int s = slot(in, a); CHECK(s >= 0); st_.sets[s].reset(fb); break; }
      case cmd::kClrset: { int s = slot(in, a); CHECK(s >= 0); st_.sets[s].reset(); break; }
      case cmd::kNotinset: { int s = slot(in, a); CHECK(s >= 0); COND(!st_.sets[s].test(fb)); }
      case cmd::kSetsize: { int s = slot(in, a); CHECK(s >= 0); f[fb] = static_cast<uint8_t>(std::min<size_t>(255, st_.sets[s].count())); break; }
      case cmd::kSetempty: { int s = slot(in, a); CHECK(s >= 0); COND(st_.sets[s].none()); }
      // Each writes into set b from set a: a copy, a union or an intersection; set a is left as it
      // was.
      case cmd::kCopyset: case cmd::kUnionset: case cmd::kInterset: {
        int s = slot(in, a), t = slot(in, b);
        CHECK(s >= 0 && t >= 0);
        if (in.code == cmd::kCopyset) st_.sets[t] = st_.sets[s];
        else if (in.code == cmd::kUnionset) st_.sets[t] |= st_.sets[s];
        else st_.sets[t] &= st_.sets[s];
        break;
      }
      // Picks the k-th member in ascending order, with k drawn modulo the member count; an empty
      // set gives 255. Example: members 3, 9 and 40 with a draw of 7 give k of 1 and so 9.
      case cmd::kRandset: {
        int s = slot(in, a);
        CHECK(s >= 0);
        size_t n = st_.sets[s].count();
        if (n == 0) { f[fb] = 255; break; }
        size_t k = chance_() % n;
        for (int v = 0; v < 256; ++v)
          if (st_.sets[s].test(v) && k-- == 0) { f[fb] = static_cast<uint8_t>(v); break; }
        break;
      }

      // ---- Objects, the player and the map ----
      case cmd::kGet: COND(DoGet(fa < st_.object_location.size() ? fa : -1));
      case cmd::kDrop: COND(DoDrop(fa < st_.object_location.size() ? fa : -1));
      case cmd::kWear: COND(DoWear(fa < st_.object_location.size() ? fa : -1));
      case cmd::kRemove: COND(DoRemove(fa < st_.object_location.size() ? fa : -1));
      // A created object appears at the player's current location.
      case cmd::kCreate: CHECK(obj_ok(in, fa)); st_.object_location[fa] = f[kFlagLocation]; Sync(); break;
      case cmd::kDestroy: CHECK(obj_ok(in, fa)); st_.object_location[fa] = kNotCreated; Sync(); break;
      case cmd::kSwap: CHECK(obj_ok(in, fa) && obj_ok(in, fb)); std::swap(st_.object_location[fa], st_.object_location[fb]); Sync(); break;
      case cmd::kPlace: CHECK(obj_ok(in, fa)); st_.object_location[fa] = fb; Sync(); break;
      case cmd::kGoto: CHECK(loc_ok(in, fa)); f[kFlagLocation] = fa; Sync(); break;
      case cmd::kWeigh: CHECK(obj_ok(in, fa)); f[fb] = static_cast<uint8_t>(WeightOf(fa)); break;
      case cmd::kCopyof: CHECK(obj_ok(in, fa)); f[fb] = st_.object_location[fa]; break;
      // copyfo sets object fb's location from flag fa; copyof copies object fa's location into
      // flag fb.
      case cmd::kCopyfo: CHECK(obj_ok(in, fb)); st_.object_location[fb] = f[fa]; Sync(); break;
      case cmd::kWeight: f[fa] = static_cast<uint8_t>(std::min(CarriedWeight(), 255)); break;
      case cmd::kAbility: st_.max_objects = fa; st_.max_weight = fb; break;
      // The object is the one ObjectOfNoun finds for the noun flag; its number, or kAny when there
      // is none, goes into the object flag before the action runs with it.
      case cmd::kAutog: case cmd::kAutod: case cmd::kAutow: case cmd::kAutor: {
        int o = ObjectOfNoun(f[kFlagNoun], true);
        f[kFlagObject] = o < 0 ? kAny : static_cast<uint8_t>(o);
        bool ok = in.code == cmd::kAutog ? DoGet(o) : in.code == cmd::kAutod ? DoDrop(o) : in.code == cmd::kAutow ? DoWear(o) : DoRemove(o);
        COND(ok);
      }
      case cmd::kPutin: {  // putin object container
        CHECK(obj_ok(in, fa) && obj_ok(in, fb));
        // Refused with a system message when the second object is not a container, or the first is
        // not carried or is the container itself; the object then goes to the container's inside
        // location from Database::Inside.
        if (!(st_.object_attributes[fb] & kAttrContainer)) { Sys(kSysNotContainer, fb); screen_.NewLine(); return leave(false); }
        if (st_.object_location[fa] != kCarried || fa == fb) { Sys(kSysDontHave, fa); screen_.NewLine(); return leave(false); }
        st_.object_location[fa] = db_->Inside(fb);
        Sys(kSysPutIn, fa, fb);
        screen_.NewLine();
        Sync();
        break;
      }
      case cmd::kTakeout: {  // takeout object container
        CHECK(obj_ok(in, fa) && obj_ok(in, fb));
        // Only an object at the container's inside location comes out, and only while fewer than
        // max_objects are carried; it comes out carried.
        if (st_.object_location[fa] != db_->Inside(fb)) { Sys(kSysNotInside, fa, fb); screen_.NewLine(); return leave(false); }
        if (Carried() >= st_.max_objects) { Sys(kSysTooMany, fa); screen_.NewLine(); return leave(false); }
        st_.object_location[fa] = kCarried;
        Sys(kSysTakenOut, fa, fb);
        screen_.NewLine();
        Sync();
        break;
      }
      case cmd::kDropall: {
        bool any = false;
        // Every carried object goes to the player's location; worn ones stay worn.
        for (auto& l : st_.object_location)
          if (l == kCarried) { l = f[kFlagLocation]; any = true; }
        if (!any) { Sys(kSysEmptyHands); screen_.NewLine(); }
        Sync();
        break;
      }
      // Counts objects whose location equals fa, which may also be a worn, carried or not-created
      // value.
      case cmd::kCountat: f[fb] = static_cast<uint8_t>(std::count(st_.object_location.begin(), st_.object_location.end(), fa)); break;
      case cmd::kWhato: {
        int o = ObjectOfNoun(f[kFlagNoun], true);
        f[kFlagObject] = o < 0 ? kAny : static_cast<uint8_t>(o);
        break;
      }
      // kAny leaves the verb or noun as it is; entries tried after this one see the new words.
      case cmd::kSynonym:
        if (fa != kAny) f[kFlagVerb] = fa;
        if (fb != kAny) f[kFlagNoun] = fb;
        break;
      case cmd::kOset: CHECK(obj_ok(in, fa)); st_.object_attributes[fa] = static_cast<uint16_t>(st_.object_attributes[fa] | 1u << (b & 15)); Sync(); break;
      case cmd::kOclr: CHECK(obj_ok(in, fa)); st_.object_attributes[fa] = static_cast<uint16_t>(st_.object_attributes[fa] & ~(1u << (b & 15))); Sync(); break;
      case cmd::kSetexit: {  // setexit location direction destination
        // Reuses an exit already leading in direction fb, else takes the first free slot
        // (direction 255); with every slot taken the instruction fails.
        CHECK(loc_ok(in, fa) && loc_ok(in, fc));
        auto& ex = st_.exits[fa];
        Exit* slot_for = nullptr;
        for (Exit& e : ex) if (e.direction == fb) { slot_for = &e; break; }
        if (!slot_for) for (Exit& e : ex) if (e.direction == 255) { slot_for = &e; break; }
        if (!slot_for) { Fail(p, in, "la localidad " + std::to_string(fa) + " ya tiene 8 salidas"); return leave(false); }
        *slot_for = {fb, fc};
        break;
      }
      case cmd::kClrexit: {
        CHECK(loc_ok(in, fa));
        // Clears every exit in direction fb, not just the first.
        for (Exit& e : st_.exits[fa]) if (e.direction == fb) e = Exit{};
        break;
      }
      case cmd::kGetexit: {
        CHECK(loc_ok(in, fa));
        // Flag fc keeps 255 when the location has no exit in direction fb.
        f[fc] = 255;
        for (const Exit& e : st_.exits[fa]) if (e.direction == fb) { f[fc] = e.destination; break; }
        break;
      }
      // The direction is the value of flag fa; with no such exit, or one leading outside the
      // location table, the condition fails and the player stays.
      case cmd::kMove: {
        uint8_t dir = f[fa], to = 255;
        if (f[kFlagLocation] < st_.exits.size())
          for (const Exit& e : st_.exits[f[kFlagLocation]]) if (e.direction == dir) { to = e.destination; break; }
        CHECK(to != 255 && to < st_.location_lit.size());
        f[kFlagLocation] = to;
        Sync();
        break;
      }
      case cmd::kNumcarr: f[fa] = static_cast<uint8_t>(std::min(Carried(), 255)); break;
      case cmd::kSetweight: CHECK(obj_ok(in, fa)); st_.object_weight[fa] = fb; break;
      case cmd::kFindobj: case cmd::kNextobj: {
        // findobj searches from object 0, nextobj from the one after the number already in flag
        // fb; either writes the first object found at location fa into fb, or 255 when none is
        // left.
        int from = in.code == cmd::kFindobj ? 0 : f[fb] + 1;
        f[fb] = 255;
        for (int o = from; o < static_cast<int>(st_.object_location.size()); ++o)
          if (st_.object_location[o] == fa) { f[fb] = static_cast<uint8_t>(o); break; }
        break;
      }
      // Puts every object's location, weight and attributes back as the database gives them.
      case cmd::kResetobj:
        for (size_t o = 0; o < st_.object_location.size(); ++o) {
          st_.object_location[o] = db_->objects[o].location;
          st_.object_weight[o] = db_->objects[o].weight;
          st_.object_attributes[o] = db_->objects[o].attributes;
        }
        Sync();
        break;
      case cmd::kPronoun: CHECK(obj_ok(in, fa)); parser_.pronoun = db_->objects[fa].noun; break;
      case cmd::kSetlight: CHECK(loc_ok(in, fa)); st_.location_lit[fa] = fb != 0; Sync(); break;

      // ---- Output: texts, windows and the cursor ----
      case cmd::kSaveat: { int s = slot(in, a); CHECK(s >= 0); saved_at_[s] = {screen_.Cur().row, screen_.Cur().col}; break; }
      case cmd::kBackat: { int s = slot(in, a); CHECK(s >= 0); screen_.At(saved_at_[s].first, saved_at_[s].second); break; }
      // cls 0 clears the current window rather than window 0.
      case cmd::kCls: screen_.Cls(fa == 0 ? screen_.current() : fa); break;
      case cmd::kMes: Msg(db_->messages, a, "mensaje"); break;
      case cmd::kMessage: Msg(db_->messages, a, "mensaje"); screen_.NewLine(); break;
      case cmd::kNewline: screen_.NewLine(); break;
      case cmd::kPrint: PrintNumber(f[fa]); break;
      case cmd::kDprint: PrintNumber(word(fa)); break;
      case cmd::kSysmess: Sys(fa); break;
      case cmd::kDesc: Describe(f[kFlagLocation]); break;
      case cmd::kListobj: ListObjects(f[kFlagLocation], true); break;
      case cmd::kListat: ListObjects(fa, false); break;
      case cmd::kInven: Inventory(); break;
      case cmd::kScore: SysWith(kSysScore, std::to_string(f[kFlagScore]), CountSubject(f[kFlagScore])); screen_.NewLine(); break;
      case cmd::kTurns: SysWith(kSysTurns, std::to_string(word(kFlagTurns)), CountSubject(word(kFlagTurns))); screen_.NewLine(); break;
      case cmd::kWindow:
        if (fa >= kWindows) { Fail(p, in, "la ventana " + std::to_string(fa) + " no existe"); return leave(false); }
        screen_.Select(fa);
        break;
      case cmd::kPaper: screen_.Cur().paper = fa & 15; break;
      case cmd::kInk: screen_.Cur().ink = fa & 15; break;
      case cmd::kPrintat: screen_.At(fa, fb); break;
      case cmd::kOk: Sys(kSysOk); screen_.NewLine(); break;
      case cmd::kPrompt: prompt_ = fa; break;
      // scroll 0 scrolls one line.
      case cmd::kScroll: screen_.Scroll(fa == 0 ? 1 : fa); break;
      case cmd::kCursor: media_.cursor = fa != 0; break;
      case cmd::kTab: screen_.At(screen_.Cur().row, fa); break;
      case cmd::kSpace: screen_.Space(); break;
      case cmd::kGetwin: f[fa] = static_cast<uint8_t>(screen_.current()); break;
      case cmd::kGetpos: f[fa] = static_cast<uint8_t>(screen_.Cur().row); f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(screen_.Cur().col); break;
      case cmd::kOname: CHECK(obj_ok(in, fa)); Print(db_->objects[fa].listing); break;
      case cmd::kClrscr: screen_.ClearAll(); break;
      case cmd::kInvert: screen_.Invert(); break;
      // Sizes are clamped so the window fits the text screen from its top-left corner; winat moves
      // the corner and shrinks the size to fit. The cursor is then pulled inside: row below the
      // height, column at most the width.
      case cmd::kWinsize: case cmd::kWinat: {
        if (fa >= kWindows) { Fail(p, in, "la ventana " + std::to_string(fa) + " no existe"); return leave(false); }
        TextWindow& w = screen_.Win(fa);
        if (in.code == cmd::kWinsize) {
          w.height = std::clamp<int>(fb, 1, pc::kTextRows - w.top);
          w.width = std::clamp<int>(fc, 1, pc::kTextColumns - w.left);
        } else {
          w.top = std::clamp<int>(fb, 0, pc::kTextRows - 1);
          w.left = std::clamp<int>(fc, 0, pc::kTextColumns - 1);
          w.height = std::min(w.height, pc::kTextRows - w.top);
          w.width = std::min(w.width, pc::kTextColumns - w.left);
        }
        w.row = std::min(w.row, w.height - 1);
        w.col = std::min(w.col, w.width);
        break;
      }
      // The pad is half the room the text leaves, counted in its stored bytes; the cursor moves
      // right to it but never back left. Example: width 80 and a 20-byte message give 30.
      case cmd::kCenter: {
        std::string text = a < db_->messages.size() ? db_->messages[a] : "";
        TextWindow& w = screen_.Cur();
        int pad = std::max(0, (w.width - static_cast<int>(text.size())) / 2);
        if (w.col < pad) screen_.At(w.row, pad);
        Msg(db_->messages, a, "mensaje");
        break;
      }
      case cmd::kCapital: screen_.Capital(); break;
      case cmd::kMore: screen_.SetMore(fa != 0); break;
      case cmd::kTranscr:
        // Turning the transcript on marks where it starts in the screen's transcript; turning it
        // off hands what came since to FlushTranscript.
        if (fa != 0 && !media_.transcript_on) transcript_from_ = screen_.transcript.size();
        if (fa == 0 && media_.transcript_on) FlushTranscript();
        media_.transcript_on = fa != 0;
        break;
      case cmd::kPrintloc: Describe(fa); break;
      case cmd::kMesat: screen_.At(fb, fc); Msg(db_->messages, a, "mensaje"); break;
      // The score as a percent of the maximum-score flag, capped at 100; with a maximum of 0 the
      // score itself is shown. Example: 30 of 120 gives 25.
      case cmd::kPscore: {
        int max = f[kFlagMaxScore];
        int pct = max == 0 ? f[kFlagScore] : std::min(100, f[kFlagScore] * 100 / max);
        SysWith(kSysPercent, std::to_string(pct), CountSubject(pct));
        screen_.NewLine();
        break;
      }
      case cmd::kInputwin:
        if (fa >= kWindows) { Fail(p, in, "la ventana " + std::to_string(fa) + " no existe"); return leave(false); }
        input_window_ = fa;
        break;
      case cmd::kSpeed: speed_ms_ = fa; break;
      // Prints the character fa, fb times.
      case cmd::kPutchar: for (int i = 0; i < fb; ++i) Print(std::string(1, static_cast<char>(fa))); break;
      case cmd::kClreol: screen_.ClrEol(); break;
      case cmd::kHome: screen_.Home(); break;
      case cmd::kOdesc: CHECK(obj_ok(in, fa)); Msg(db_->object_texts, fa, rt::Cp("descripción del objeto")); break;
      case cmd::kExits: Exits(); break;
      case cmd::kLines: for (int i = 0; i < fa; ++i) screen_.NewLine(); break;
      // Right-aligns the flag's value in fb columns; a longer number is not cut. Example: 7 in 3
      // columns prints two blanks and 7.
      case cmd::kPrintr: {
        std::string s = std::to_string(f[fa]);
        if (static_cast<int>(s.size()) < fb) s.insert(0, fb - s.size(), ' ');
        Print(s);
        break;
      }
      // The text is named by the first parameter's raw value, never by a flag, as an index into
      // this process's own texts.
      case cmd::kWrite: Print(p.texts[in.p[0].value]); break;

      // ---- The player: keys, order lines, the mouse and saved games ----
      case cmd::kPause:
        // pause 0 waits for a key; any other value calls pc::Delay with a times 10, only on a
        // machine outside headless and walkthrough runs.
        if (a == 0) WaitKey();
        else if (!headless_ && !walk_ && pc::HaveMachine()) pc::Delay(a * 10);
        KEY_WAITED();
        break;
      // Saving or loading asks the player, so the budget restarts; a stop during it leaves.
      case cmd::kSave: SaveGame(); WAITED(); if (stop_ != Stop::kNone) return leave(false); break;
      case cmd::kLoad: LoadGame(); WAITED(); if (stop_ != Stop::kNone) return leave(false); break;
      // A copy of the whole game state in memory; ramload without one prints a system message and
      // goes on.
      case cmd::kRamsave: ram_save_ = st_; have_ram_save_ = true; break;
      case cmd::kRamload:
        if (!have_ram_save_) { Sys(kSysNoRamSave); screen_.NewLine(); break; }
        st_ = ram_save_;
        Sync();
        break;
      case cmd::kQuit: {
        // The answer decides the condition, after the budget restarts for the wait.
        bool yes = AskYes(kSysSure);
        WAITED();
        if (stop_ != Stop::kNone) return leave(false);
        COND(yes);
      }
      // Takes the next order from the parser's pending text into the order flags; with none left
      // the entry fails.
      case cmd::kParse: {
        Order o;
        CHECK(parser_.Next(&o));
        SetOrderFlags(o);
        break;
      }
      case cmd::kNewtext: parser_.Clear(); break;
      case cmd::kTime: timeout_seconds_ = fa; timeout_options_ = fb; break;
      // The key is stored both in flag fa and in the key flag.
      case cmd::kGetkey: f[fa] = static_cast<uint8_t>(WaitKey()); f[kFlagKey] = f[fa]; KEY_WAITED(); break;
      case cmd::kInkey: {
        uint16_t key = 0;
        bool got = false;
        // Reads a key only if one is already waiting, and only on a machine outside headless and
        // walkthrough runs; the key flag takes its character, or its scan code when the character
        // is 0; with no key the condition fails.
        if (!headless_ && !walk_ && pc::HaveMachine() && pc::KeyWaiting(&key)) {
          pc::ReadKey();
          got = true;
        }
        KEY_WAITED();
        if (got) f[kFlagKey] = static_cast<uint8_t>((key & 0xFF) ? (key & 0xFF) : (key >> 8));
        COND(got);
      }
      case cmd::kDelay:
        if (!headless_ && !walk_ && pc::HaveMachine()) pc::Delay(a * 10);
        KEY_WAITED();
        break;
      case cmd::kMouseon: media_.mouse = true; if (pc::HaveMachine()) pc::MouseShow(); break;
      case cmd::kMouseoff: media_.mouse = false; if (pc::HaveMachine()) pc::MouseHide(); break;
      case cmd::kMouseat: {
        int x = 0, y = 0, buttons = 0;
        if (pc::HaveMachine()) pc::MouseState(&x, &y, &buttons);
        // The mouse's pixel position divided by 8 gives a text row into flag fa and a column into
        // fa + 1.
        f[fa] = static_cast<uint8_t>(y / 8);
        f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(x / 8);
        break;
      }
      case cmd::kClick: {
        int x = 0, y = 0, buttons = 0;
        // Walkthrough runs never read the mouse, so the condition fails there.
        if (pc::HaveMachine() && !walk_) pc::MouseState(&x, &y, &buttons);
        COND(buttons != 0);
      }
      case cmd::kAnykey: {
        // fa seconds are passed to WaitKey in ticks, or 0 when fa is 0; the key goes into the key
        // flag.
        uint16_t key = WaitKey(fa == 0 ? 0 : static_cast<int>(fa * pc::kTicksPerSecond));
        f[kFlagKey] = static_cast<uint8_t>(key);
        KEY_WAITED();
        break;
      }
      case cmd::kInput: ReadOrderLine(); WAITED(); if (stop_ != Stop::kNone) return leave(false); break;

      // ---- Media: pictures, fonts, animations, icons, songs and sounds ----
      case cmd::kLoadicon: { int s = slot(in, a); CHECK(s >= 0); LoadIconCommand(s, b); break; }
      case cmd::kBorder: BorderCommand(fa); break;
      case cmd::kBeep:
        // Sounds pc::Sound(b) for pc::Delay(a times 10), only when b is above 0 and on a machine
        // outside headless and walkthrough runs.
        if (!headless_ && !walk_ && pc::HaveMachine() && b > 0) {
          pc::Sound(b);
          pc::Delay(a * 10);
          pc::NoSound();
        }
        break;
      // Each picture, display, music, sound, animation and icon drawn is reported to MediaRan with
      // its parameters.
      case cmd::kPicture: PictureCommand(a); MediaRan(in.code, a); break;
      case cmd::kDisplay: DisplayCommand(fa != 0, 0, 0); MediaRan(in.code, fa); break;
      case cmd::kMusic: MusicCommand(a); MediaRan(in.code, a); break;
      case cmd::kStopmusic: StopMusic(); break;
      case cmd::kSound: SoundCommand(a); MediaRan(in.code, a); break;
      case cmd::kFont: FontCommand(fa); break;
      case cmd::kAnim: AnimCommand(a); MediaRan(in.code, a); break;
      case cmd::kMode: ModeCommand(fa); break;
      case cmd::kFade: if (!headless_ && !walk_) gfx_.Fade(screen_, fa); break;  // the text screen has no palette to fade
      case cmd::kStopsound: StopSound(); break;
      case cmd::kVolume: VolumeCommand(fa); break;
      case cmd::kTempo: TempoCommand(a); break;
      case cmd::kDrawicon: { int s = slot(in, a); CHECK(s >= 0); DrawIconCommand(s, b, c); MediaRan(in.code, s, b, c); break; }
      case cmd::kFreeicon: { int s = slot(in, a); CHECK(s >= 0); media_.icon_loaded[s] = false; icon_data_[s] = Icon{}; break; }
      case cmd::kExtern: break;  // extern: no outside routines on this machine
      case cmd::kPicat: PictureCommand(a); DisplayCommand(true, fb, fc); MediaRan(in.code, a, fb, fc); break;
      case cmd::kClrpic: DisplayCommand(false, 0, 0); break;
      case cmd::kWaitmusic: WaitMusic(); break;
      case cmd::kPlaying: COND(MusicPlaying());
      case cmd::kLoopmusic: LoopMusic(fa != 0); break;
      case cmd::kFlash: FlashCommand(fa); break;
      // Turning sounds off also stops any music and sound already playing.
      case cmd::kSounds: media_.sounds_on = fa != 0; if (!media_.sounds_on) { StopMusic(); StopSound(); } break;

      // ---- The test modes ----
      case cmd::kTrace: Trace(fa); break;
      case cmd::kShowflag: ShowFlag(fa); break;
      case cmd::kStop: break;  // the stepper halts before it (StepAt)

      // The compiler writes `alterna` only between an entry's headers, and the
      // loader refuses it, and any other unknown code, as an instruction.
      case cmd::kAlterna:
      default:
        Fail(p, in, rt::Cp("instrucción sin efecto definido"));
        return leave(false);
    }
  }
#undef COND
#undef CHECK
#undef SYNC
#undef WAITED
#undef KEY_WAITED
#undef CALLED
#undef leave
#undef jump
}
#pragma GCC diagnostic pop

}  // namespace rt
