// Running a process: entries are tried in order while their header fits the
// order's verb and noun; a failed condition or NOTDONE goes on to the next
// entry that fits, DONE ends the process. Instructions run on the decoded
// form of the compiled process (adventure.h); labels were resolved at load.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <random>

#include "game.h"
#include "pc/machine.h"
#include "sysmess.h"

namespace rt {

namespace {

enum class Result { kFail, kDone, kStop };

std::mt19937& Rng() {
  static std::mt19937 rng(12345);
  return rng;
}

int Chance100() { return static_cast<int>(Rng()() % 100); }

constexpr int kVersion = 1;  // what `version` answers: this runtime's language level

}  // namespace

bool Game::Fail(const Process& p, const Instr& in, const std::string& why) {
  error_ = rt::Cp("Error de ejecución en el proceso ") + p.file + ", entrada " + std::to_string(in.entry) +
           rt::Cp(", instrucción «") + kCommands[in.code].name + rt::Cp("» (byte ") + std::to_string(in.offset) +
           "): " + why;
  stop_ = Stop::kError;
  return false;
}

bool Game::RunEntries(int n) {
  const Process* p = db_->processes[n].get();
  if (!p || stop_ != Stop::kNone) return false;
  if (depth_ >= kCallDepth) {
    error_ = rt::Cp("Error de ejecución: demasiados procesos anidados (más de ") + std::to_string(kCallDepth) +
             ") al llamar al proceso " + std::to_string(n);
    stop_ = Stop::kError;
    return false;
  }
  ++depth_;
  const uint8_t verb = st_.flags[kFlagVerb], noun = st_.flags[kFlagNoun];
  bool done = false;
  int index = -1;
  for (const Entry& e : p->entries) {
    ++index;
    bool fits = false;
    for (const Header& h : e.headers)
      if ((h.verb == kAny || h.verb == verb) && (h.noun == kAny || h.noun == noun)) fits = true;
    if (!fits) continue;
    if (Exec(*p, e.first, depth_)) {
      done = true;
      if (n == kResponseProcess && depth_ == 1) answered_entry_ = index;
      break;
    }
    if (stop_ != Stop::kNone) break;
  }
  --depth_;
  return done;
}

// Answers true when the entry ended with DONE (or a DOALL finished); false
// when it failed, NOTDONE, or the game stopped (stop_ tells).
bool Game::Exec(const Process& p, uint32_t pc_start, int depth) {
  uint8_t* const f = st_.flags.data();
  uint32_t pc = pc_start;
  uint8_t macro_saved = 0;
  bool in_macro = false;
  const Instr* const code = p.code.data();
  // Counted locally: stores into the flags may alias any member, so a member
  // counter would be reloaded and stored on every instruction.
  uint64_t n = 0;
  auto room = [&] {
    uint64_t used = executed_ - budget_start_;
    return used >= stuck_limit_ ? 0 : stuck_limit_ - used;
  };
  uint64_t left = room();
  auto word = [f](uint8_t k) { return static_cast<uint16_t>(f[k] | f[static_cast<uint8_t>(k + 1)] << 8); };
  auto set_word = [f](uint8_t k, uint16_t v) {
    f[k] = static_cast<uint8_t>(v);
    f[static_cast<uint8_t>(k + 1)] = static_cast<uint8_t>(v >> 8);
  };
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
  auto slot = [this, &p](const Instr& at, int v) {  // stacks, queues, sets, memories, icon buffers: 1-4
    if (v >= 1 && v <= kStacks) return v - 1;
    Fail(p, at, rt::Cp("número de pila, cola o conjunto fuera de 1-4: ") + std::to_string(v));
    return -1;
  };
// Before anything that may run instructions or wait for the player.
#define SYNC() (executed_ += n, left -= std::min(left, n), n = 0)
#define WAITED() (SYNC(), budget_start_ = executed_, left = room())
// A key wait or a pause gives the player a turn only when it really waits;
// in a scripted run it returns at once, and a loop of them would never end.
// A wait that ended the game (plain-text input at its end) leaves at once.
#define KEY_WAITED()                                     \
  (ScriptedWaits() ? (void)SYNC() : (void)WAITED());     \
  if (stop_ != Stop::kNone) return leave(false)
#define CALLED() (left = room())
#define leave(r) (SYNC(), in_macro ? (void)(f[kFlagMacro] = macro_saved) : (void)0, (r))
#define jump() (pc = static_cast<uint32_t>(in.target))
  bool entry_start = code[pc_start].entry < p.entries.size() && p.entries[code[pc_start].entry].first == pc_start;
  for (;;) {
    const Instr& in = code[pc];
    if (stepper_) [[unlikely]] {
      SYNC();
      if (StepAt(p, in, entry_start)) WAITED();
      entry_start = false;
    }
    if (++n > left) {
      SYNC();
      Fail(p, in, "la aventura no ha pedido nada al jugador en " + std::to_string(stuck_limit_) +
                      rt::Cp(" instrucciones (¿un bucle o una macro que no termina?)"));
      return leave(false);
    }
    ++pc;
    // Parameter values: an indirect parameter is the contents of the flag.
    uint16_t a = in.p[0].value, b = in.p[1].value, c = in.p[2].value;
    if (in.indirect) [[unlikely]] {
      if (in.p[0].indirect) a = f[a & 0xFF];
      if (in.p[1].indirect) b = f[b & 0xFF];
      if (in.p[2].indirect) c = f[c & 0xFF];
    }
    const uint8_t fa = static_cast<uint8_t>(a), fb = static_cast<uint8_t>(b), fc = static_cast<uint8_t>(c);
#define COND(x) \
  if (!(x)) return leave(false); \
  break
#define CHECK(x) \
  if (!(x)) return leave(false)

    switch (in.code) {
      case 0: COND(st_.flags[kFlagLocation] == fa);
      case 1: COND(st_.flags[kFlagLocation] != fa);
      case 2: COND(st_.flags[kFlagLocation] > fa);
      case 3: COND(st_.flags[kFlagLocation] < fa);
      case 4: COND(Present(fa));
      case 5: COND(!Present(fa));
      case 6: COND(fa < st_.object_location.size() && st_.object_location[fa] == kWorn);
      case 7: COND(!(fa < st_.object_location.size() && st_.object_location[fa] == kWorn));
      case 8: COND(fa < st_.object_location.size() && st_.object_location[fa] == kCarried);
      case 9: COND(!(fa < st_.object_location.size() && st_.object_location[fa] == kCarried));
      case 10: COND(f[fa] == 0);
      case 11: COND(f[fa] != 0);
      case 12: COND(f[fa] == fb);
      case 13: COND(f[fa] != fb);
      case 14: COND(f[fa] > fb);
      case 15: COND(f[fa] < fb);
      case 16: COND(f[fa] == f[fb]);
      case 17: COND(f[fa] != f[fb]);
      case 18: COND(Chance100() < fa);
      case 19: CHECK(obj_ok(in, fa)); COND(st_.object_location[fa] == fb);
      case 20: CHECK(obj_ok(in, fa)); COND(st_.object_location[fa] != fb);
      case 21: COND(word(fa) >> (b & 15) & 1);
      case 22: COND(!(word(fa) >> (b & 15) & 1));
      case 23: set_word(fa, static_cast<uint16_t>(word(fa) | 1u << (b & 15))); break;
      case 24: set_word(fa, static_cast<uint16_t>(word(fa) & ~(1u << (b & 15)))); break;
      case 25: {  // push stack value
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.stacks[s].size() >= kStackDepth) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
        st_.stacks[s].push_back(fb);
        break;
      }
      case 26: case 27: {  // pop / peek stack flag
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.stacks[s].empty()) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
        f[fb] = st_.stacks[s].back();
        if (in.code == 26) st_.stacks[s].pop_back();
        break;
      }
      case 28: { int s = slot(in, a); CHECK(s >= 0); st_.stacks[s].clear(); break; }
      case 29: { int s = slot(in, a); CHECK(s >= 0); COND(st_.stacks[s].empty()); }
      case 30: { int s = slot(in, a); CHECK(s >= 0); COND(st_.stacks[s].size() >= kStackDepth); }
      case 31: { int s = slot(in, a); CHECK(s >= 0); f[fb] = static_cast<uint8_t>(st_.stacks[s].size()); break; }
      case 32: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.stacks[s].size() >= kStackDepth) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
        st_.stacks[s].push_back(f[kFlagLocation]);
        break;
      }
      case 33: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.stacks[s].empty()) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
        CHECK(loc_ok(in, st_.stacks[s].back()));
        f[kFlagLocation] = st_.stacks[s].back();
        st_.stacks[s].pop_back();
        Sync();
        break;
      }
      case 34: case 35: {
        int s = slot(in, a);
        CHECK(s >= 0);
        auto& st = st_.stacks[s];
        if (in.code == 34) {
          if (st.size() < 2) { Fail(p, in, "la pila " + std::to_string(a) + " tiene menos de dos valores"); return leave(false); }
          std::swap(st[st.size() - 1], st[st.size() - 2]);
        } else {
          if (st.empty()) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
          if (st.size() >= kStackDepth) { Fail(p, in, "la pila " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
          st.push_back(st.back());
        }
        break;
      }
      case 36: COND(DoGet(fa < st_.object_location.size() ? fa : -1));
      case 37: COND(DoDrop(fa < st_.object_location.size() ? fa : -1));
      case 38: COND(DoWear(fa < st_.object_location.size() ? fa : -1));
      case 39: COND(DoRemove(fa < st_.object_location.size() ? fa : -1));
      case 40: CHECK(obj_ok(in, fa)); st_.object_location[fa] = f[kFlagLocation]; Sync(); break;
      case 41: CHECK(obj_ok(in, fa)); st_.object_location[fa] = kNotCreated; Sync(); break;
      case 42: CHECK(obj_ok(in, fa) && obj_ok(in, fb)); std::swap(st_.object_location[fa], st_.object_location[fb]); Sync(); break;
      case 43: CHECK(obj_ok(in, fa)); st_.object_location[fa] = fb; Sync(); break;
      case 44: CHECK(loc_ok(in, fa)); f[kFlagLocation] = fa; Sync(); break;
      case 45: CHECK(obj_ok(in, fa)); f[fb] = static_cast<uint8_t>(WeightOf(fa)); break;
      case 46: f[fa] = 255; break;
      case 47: f[fa] = 0; break;
      case 48: f[fa] = static_cast<uint8_t>(std::min(255, f[fa] + fb)); break;
      case 49: f[fa] = static_cast<uint8_t>(std::max(0, f[fa] - fb)); break;
      case 50: f[fb] = static_cast<uint8_t>(std::min(255, f[fb] + f[fa])); break;
      case 51: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.queues[s].size() >= kQueueLength) { Fail(p, in, "la cola " + std::to_string(a) + rt::Cp(" está llena")); return leave(false); }
        st_.queues[s].push_back(fb);
        break;
      }
      case 52: {
        int s = slot(in, a);
        CHECK(s >= 0);
        if (st_.queues[s].empty()) { Fail(p, in, "la cola " + std::to_string(a) + rt::Cp(" está vacía")); return leave(false); }
        f[fb] = st_.queues[s].front();
        st_.queues[s].erase(st_.queues[s].begin());
        break;
      }
      case 53: { int s = slot(in, a); CHECK(s >= 0); st_.queues[s].clear(); break; }
      case 54: { int s = slot(in, a); CHECK(s >= 0); f[fb] = static_cast<uint8_t>(st_.queues[s].size()); break; }
      case 55: { int s = slot(in, a); CHECK(s >= 0); COND(st_.sets[s].test(fb)); }
      case 56: { int s = slot(in, a); CHECK(s >= 0); saved_at_[s] = {screen_.Cur().row, screen_.Cur().col}; break; }
      case 57: { int s = slot(in, a); CHECK(s >= 0); screen_.At(saved_at_[s].first, saved_at_[s].second); break; }
      case 58:
        if (a == 0) WaitKey();
        else if (!headless_ && !walk_ && pc::HaveMachine()) pc::Delay(a * 10);
        KEY_WAITED();
        break;
      case 59: screen_.Cls(fa == 0 ? screen_.current() : fa); break;
      case 60: { int s = slot(in, a); CHECK(s >= 0); st_.sets[s].set(fb); break; }
      case 61: { int s = slot(in, a); CHECK(s >= 0); st_.sets[s].reset(fb); break; }
      case 62: { int s = slot(in, a); CHECK(s >= 0); st_.sets[s].reset(); break; }
      case 63: { int s = slot(in, a); CHECK(s >= 0); COND(!st_.sets[s].test(fb)); }
      case 64: { int s = slot(in, a); CHECK(s >= 0); f[fb] = static_cast<uint8_t>(std::min<size_t>(255, st_.sets[s].count())); break; }
      case 65: { int s = slot(in, a); CHECK(s >= 0); COND(st_.sets[s].none()); }
      case 66: case 67: case 68: {
        int s = slot(in, a), t = slot(in, b);
        CHECK(s >= 0 && t >= 0);
        if (in.code == 66) st_.sets[t] = st_.sets[s];
        else if (in.code == 67) st_.sets[t] |= st_.sets[s];
        else st_.sets[t] &= st_.sets[s];
        break;
      }
      case 69: {
        int s = slot(in, a);
        CHECK(s >= 0);
        size_t n = st_.sets[s].count();
        if (n == 0) { f[fb] = 255; break; }
        size_t k = Rng()() % n;
        for (int v = 0; v < 256; ++v)
          if (st_.sets[s].test(v) && k-- == 0) { f[fb] = static_cast<uint8_t>(v); break; }
        break;
      }
      case 70: f[fb] = static_cast<uint8_t>(std::max(0, f[fb] - f[fa])); break;
      case 71: f[fb] = f[fa]; break;
      case 72: CHECK(obj_ok(in, fa)); f[fb] = st_.object_location[fa]; break;
      case 73: CHECK(obj_ok(in, fb)); st_.object_location[fb] = f[fa]; Sync(); break;
      case 74: f[fa] = fb == 0 ? 0 : static_cast<uint8_t>(1 + Rng()() % fb); break;
      case 75: Msg(db_->messages, a, "mensaje"); break;
      case 76: { int s = slot(in, a); CHECK(s >= 0); LoadIconCommand(s, b); break; }
      case 77: Msg(db_->messages, a, "mensaje"); screen_.NewLine(); break;
      case 78: screen_.NewLine(); break;
      case 79: PrintNumber(f[fa]); break;
      case 80: PrintNumber(word(fa)); break;
      case 81: Sys(fa); break;
      case 82: Describe(f[kFlagLocation]); break;
      case 83: ListObjects(f[kFlagLocation], true); break;
      case 84: ListObjects(fa, false); break;
      case 85: Inventory(); break;
      case 86: SysWith(kSysScore, std::to_string(f[kFlagScore])); screen_.NewLine(); break;
      case 87: SysWith(kSysTurns, std::to_string(word(kFlagTurns))); screen_.NewLine(); break;
      case 88:
        if (fa >= kWindows) { Fail(p, in, "la ventana " + std::to_string(fa) + " no existe"); return leave(false); }
        screen_.Select(fa);
        break;
      case 89: screen_.Cur().paper = fa & 15; break;
      case 90: screen_.Cur().ink = fa & 15; break;
      case 91: BorderCommand(fa); break;
      case 92: screen_.At(fa, fb); break;
      case 93: return leave(true);
      case 94: return leave(false);
      case 95: stop_ = Stop::kEnd; return leave(false);
      case 96: stop_ = Stop::kRestart; return leave(false);
      case 97: stop_ = Stop::kExit; return leave(false);
      case 98: SaveGame(); WAITED(); if (stop_ != Stop::kNone) return leave(false); break;
      case 99: LoadGame(); WAITED(); if (stop_ != Stop::kNone) return leave(false); break;
      case 100: ram_save_ = st_; have_ram_save_ = true; break;
      case 101:
        if (!have_ram_save_) { Sys(kSysNoRamSave); screen_.NewLine(); break; }
        st_ = ram_save_;
        Sync();
        break;
      case 102: {
        bool yes = AskYes(kSysSure);
        WAITED();
        if (stop_ != Stop::kNone) return leave(false);
        COND(yes);
      }
      case 103: {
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
      case 104: {
        Order o;
        CHECK(parser_.Next(&o));
        f[kFlagVerb] = o.verb;
        f[kFlagNoun] = o.noun;
        f[kFlagPrep] = o.prep;
        f[kFlagNoun2] = o.noun2;
        break;
      }
      case 105: parser_.Clear(); break;
      case 106:
        if (!headless_ && !walk_ && pc::HaveMachine() && b > 0) {
          pc::Sound(b);
          pc::Delay(a * 10);
          pc::NoSound();
        }
        break;
      case 107: jump(); break;
      case 108: break;
      case 109: f[fa] = static_cast<uint8_t>(std::min(CarriedWeight(), 255)); break;
      case 110: st_.max_objects = fa; st_.max_weight = fb; break;
      case 111: case 112: case 113: case 114: {
        int o = ObjectOfNoun(f[kFlagNoun], true);
        f[kFlagObject] = o < 0 ? kAny : static_cast<uint8_t>(o);
        bool ok = in.code == 111 ? DoGet(o) : in.code == 112 ? DoDrop(o) : in.code == 113 ? DoWear(o) : DoRemove(o);
        COND(ok);
      }
      case 115: {  // putin object container
        CHECK(obj_ok(in, fa) && obj_ok(in, fb));
        if (!(st_.object_attributes[fb] & kAttrContainer)) { Sys(kSysNotContainer, fb); screen_.NewLine(); return leave(false); }
        if (st_.object_location[fa] != kCarried || fa == fb) { Sys(kSysDontHave, fa); screen_.NewLine(); return leave(false); }
        st_.object_location[fa] = fb;
        Sys(kSysPutIn, fa);
        screen_.NewLine();
        Sync();
        break;
      }
      case 116: {  // takeout object container
        CHECK(obj_ok(in, fa) && obj_ok(in, fb));
        if (st_.object_location[fa] != fb) { Sys(kSysNotInside, fa); screen_.NewLine(); return leave(false); }
        if (Carried() >= st_.max_objects) { Sys(kSysTooMany, fa); screen_.NewLine(); return leave(false); }
        st_.object_location[fa] = kCarried;
        Sys(kSysTakenOut, fa);
        screen_.NewLine();
        Sync();
        break;
      }
      case 117: {
        bool any = false;
        for (auto& l : st_.object_location)
          if (l == kCarried) { l = f[kFlagLocation]; any = true; }
        if (!any) { Sys(kSysEmptyHands); screen_.NewLine(); }
        Sync();
        break;
      }
      case 118: Sys(kSysOk); screen_.NewLine(); break;
      case 119: prompt_ = fa; break;
      case 120: COND(timed_out_);
      case 121: timeout_seconds_ = fa; timeout_options_ = fb; break;
      case 122: PictureCommand(a); MediaRan(in.code, a); break;
      case 123: DisplayCommand(fa != 0, 0, 0); MediaRan(in.code, fa); break;
      case 124: MusicCommand(a); MediaRan(in.code, a); break;
      case 125: StopMusic(); break;
      case 126: SoundCommand(a); MediaRan(in.code, a); break;
      case 127: FontCommand(fa); break;
      case 128: AnimCommand(a); MediaRan(in.code, a); break;
      case 129: ModeCommand(fa); break;
      case 130: f[fa] = static_cast<uint8_t>(WaitKey()); f[kFlagKey] = f[fa]; KEY_WAITED(); break;
      case 131: {
        uint16_t key = 0;
        bool got = false;
        if (!headless_ && !walk_ && pc::HaveMachine() && pc::KeyWaiting(&key)) {
          pc::ReadKey();
          got = true;
        }
        KEY_WAITED();
        if (got) f[kFlagKey] = static_cast<uint8_t>((key & 0xFF) ? (key & 0xFF) : (key >> 8));
        COND(got);
      }
      case 132:
        if (!headless_ && !walk_ && pc::HaveMachine()) pc::Delay(a * 10);
        KEY_WAITED();
        break;
      case 133: if (f[fb] == 0) jump(); break;
      case 134: if (f[fb] != 0) jump(); break;
      case 135: if (f[fb] == fc) jump(); break;
      case 136: if (f[fb] != fc) jump(); break;
      case 137: if (f[fb] > fc) jump(); break;
      case 138: if (f[fb] < fc) jump(); break;
      case 139: if (f[fb] == f[fc]) jump(); break;
      case 140: if (f[fb] != f[fc]) jump(); break;
      case 141: if (f[kFlagLocation] == fb) jump(); break;
      case 142: if (f[kFlagLocation] != fb) jump(); break;
      case 143: if (Present(fb)) jump(); break;
      case 144: if (!Present(fb)) jump(); break;
      case 145: if (fb < st_.object_location.size() && st_.object_location[fb] == kCarried) jump(); break;
      case 146: if (!(fb < st_.object_location.size() && st_.object_location[fb] == kCarried)) jump(); break;
      case 147: if (fb < st_.object_location.size() && st_.object_location[fb] == kWorn) jump(); break;
      case 148: if (!(fb < st_.object_location.size() && st_.object_location[fb] == kWorn)) jump(); break;
      case 149: if (Chance100() < fb) jump(); break;
      case 150: if (word(fc) >> (b & 15) & 1) jump(); break;
      case 151: if (!(word(fc) >> (b & 15) & 1)) jump(); break;
      case 152: case 153: {
        int s = slot(in, b);
        CHECK(s >= 0);
        if (st_.sets[s].test(fc) == (in.code == 152)) jump();
        break;
      }
      case 154: if (f[kFlagKey] == fb) jump(); break;
      case 155: f[fa] = fb; break;
      case 156: set_word(fa, b); break;
      case 157: if (f[fa] < 255) ++f[fa]; break;
      case 158: if (f[fa] > 0) --f[fa]; break;
      case 159: f[fa] = static_cast<uint8_t>(f[fa] * fb); break;
      case 160: if (fb != 0) f[fa] = static_cast<uint8_t>(f[fa] / fb); break;
      case 161: if (fb != 0) f[fa] = static_cast<uint8_t>(f[fa] % fb); break;
      case 162: f[fa] &= fb; break;
      case 163: f[fa] |= fb; break;
      case 164: f[fa] ^= fb; break;
      case 165: f[fa] = static_cast<uint8_t>(~f[fa]); break;
      case 166: f[fa] = static_cast<uint8_t>(f[fa] << (fb & 15)); break;
      case 167: f[fa] = static_cast<uint8_t>(f[fa] >> (fb & 15)); break;
      case 168: f[fa] = std::min(f[fa], fb); break;
      case 169: f[fa] = std::max(f[fa], fb); break;
      case 170: f[fb] = static_cast<uint8_t>(std::count(st_.object_location.begin(), st_.object_location.end(), fa)); break;
      case 171: {
        int o = ObjectOfNoun(f[kFlagNoun], true);
        f[kFlagObject] = o < 0 ? kAny : static_cast<uint8_t>(o);
        break;
      }
      case 172: screen_.Scroll(fa == 0 ? 1 : fa); break;
      case 173: media_.cursor = fa != 0; break;
      case 174: if (!headless_ && !walk_) gfx_.Fade(screen_, fa); break;  // the text screen has no palette to fade
      case 175: StopSound(); break;
      case 176: VolumeCommand(fa); break;
      case 177: TempoCommand(a); break;
      case 178: st_.indicators = static_cast<uint16_t>(st_.indicators | 1u << (a & 15)); break;
      case 179: st_.indicators = static_cast<uint16_t>(st_.indicators & ~(1u << (a & 15))); break;
      case 180: COND(st_.indicators >> (a & 15) & 1);
      case 181: COND(!(st_.indicators >> (a & 15) & 1));
      case 182:
        if (b) st_.indicators = static_cast<uint16_t>(st_.indicators | 1u << (a & 15));
        else st_.indicators = static_cast<uint16_t>(st_.indicators & ~(1u << (a & 15)));
        break;
      case 183:
        macro_saved = f[kFlagMacro];
        in_macro = true;
        f[kFlagMacro] = fb;
        break;
      case 184:
        if (in_macro) f[kFlagMacro] = macro_saved;
        in_macro = false;
        break;
      case 185: COND(f[kFlagVerb] == fa);
      case 186: COND(f[kFlagNoun] == fa);
      case 187: COND(f[kFlagPrep] == fa);
      case 188: COND(f[kFlagNoun2] == fa);
      case 189:
        if (f[fb] > 0) --f[fb];
        if (f[fb] != 0) jump();
        break;
      case 190: if (timed_out_) jump(); break;
      case 191:
        if (fa != kAny) f[kFlagVerb] = fa;
        if (fb != kAny) f[kFlagNoun] = fb;
        break;
      case 192: CHECK(obj_ok(in, fa)); st_.object_attributes[fa] = static_cast<uint16_t>(st_.object_attributes[fa] | 1u << (b & 15)); Sync(); break;
      case 193: CHECK(obj_ok(in, fa)); st_.object_attributes[fa] = static_cast<uint16_t>(st_.object_attributes[fa] & ~(1u << (b & 15))); Sync(); break;
      case 194: CHECK(obj_ok(in, fa)); COND(!(st_.object_attributes[fa] >> (b & 15) & 1));
      case 195: CHECK(obj_ok(in, fa)); COND(st_.object_attributes[fa] >> (b & 15) & 1);
      case 196: {  // setexit location direction destination
        CHECK(loc_ok(in, fa) && loc_ok(in, fc));
        auto& ex = st_.exits[fa];
        Exit* slot_for = nullptr;
        for (Exit& e : ex) if (e.direction == fb) { slot_for = &e; break; }
        if (!slot_for) for (Exit& e : ex) if (e.direction == 255) { slot_for = &e; break; }
        if (!slot_for) { Fail(p, in, "la localidad " + std::to_string(fa) + " ya tiene 8 salidas"); return leave(false); }
        *slot_for = {fb, fc};
        break;
      }
      case 197: {
        CHECK(loc_ok(in, fa));
        for (Exit& e : st_.exits[fa]) if (e.direction == fb) e = Exit{};
        break;
      }
      case 198: {
        CHECK(loc_ok(in, fa));
        f[fc] = 255;
        for (const Exit& e : st_.exits[fa]) if (e.direction == fb) { f[fc] = e.destination; break; }
        break;
      }
      case 199: { int s = slot(in, a); CHECK(s >= 0); DrawIconCommand(s, b, c); MediaRan(in.code, s, b, c); break; }
      case 200: { int s = slot(in, a); CHECK(s >= 0); media_.icon_loaded[s] = false; icon_data_[s] = Icon{}; break; }
      case 201: {
        uint8_t dir = f[fa], to = 255;
        if (f[kFlagLocation] < st_.exits.size())
          for (const Exit& e : st_.exits[f[kFlagLocation]]) if (e.direction == dir) { to = e.destination; break; }
        CHECK(to != 255 && to < st_.location_lit.size());
        f[kFlagLocation] = to;
        Sync();
        break;
      }
      case 202: COND(!Dark());
      case 203: COND(Dark());
      case 204: screen_.At(screen_.Cur().row, fa); break;
      case 205: screen_.Space(); break;
      case 206: {
        uint32_t secs = static_cast<uint32_t>(pc::HaveMachine() ? pc::TickCount() / pc::kTicksPerSecond : 0);
        f[fa] = static_cast<uint8_t>(secs / 3600 % 24);
        f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(secs / 60 % 60);
        f[static_cast<uint8_t>(fa + 2)] = static_cast<uint8_t>(secs % 60);
        break;
      }
      case 207: {
        std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm tm{};
        localtime_r(&now, &tm);
        f[fa] = static_cast<uint8_t>(tm.tm_mday);
        f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(tm.tm_mon + 1);
        f[static_cast<uint8_t>(fa + 2)] = static_cast<uint8_t>(std::clamp(tm.tm_year + 1900 - 1980, 0, 255));
        break;
      }
      case 208: {
        uint32_t now = pc::HaveMachine() ? pc::TickCount() : 0;
        timer_end_ = now + static_cast<uint32_t>(a * pc::kTicksPerSecond / 100.0);
        timer_running_ = true;
        break;
      }
      case 209: {
        uint32_t now = pc::HaveMachine() ? pc::TickCount() : timer_end_;
        COND(!timer_running_ || now >= timer_end_);
      }
      case 210: f[fa] = static_cast<uint8_t>(screen_.current()); break;
      case 211: f[fa] = static_cast<uint8_t>(screen_.Cur().row); f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(screen_.Cur().col); break;
      case 213: CHECK(obj_ok(in, fa)); Print(db_->objects[fa].listing); break;
      case 214: f[fa] = static_cast<uint8_t>(std::min(Carried(), 255)); break;
      case 215: COND(doall_);
      case 216: {  // doall location: the rest of the entry once per object there
        if (doall_) { Fail(p, in, "DOALL dentro de otro DOALL"); return leave(false); }
        std::vector<int> objs;
        for (size_t o = 0; o < st_.object_location.size(); ++o)
          if (st_.object_location[o] == fa && db_->objects[o].noun != kAny) objs.push_back(static_cast<int>(o));
        CHECK(!objs.empty());
        doall_ = true;
        uint8_t noun = f[kFlagNoun];
        for (int o : objs) {
          if (st_.object_location[o] != fa) continue;  // moved by an earlier round
          f[kFlagNoun] = db_->objects[o].noun;
          f[kFlagObject] = static_cast<uint8_t>(o);
          SYNC();
          Exec(p, pc, depth);
          CALLED();
          if (stop_ != Stop::kNone) break;
        }
        doall_ = false;
        f[kFlagNoun] = noun;
        if (stop_ != Stop::kNone) return leave(false);
        return leave(true);
      }
      case 217: screen_.ClearAll(); break;
      case 218: screen_.Invert(); break;
      case 219: case 220: {
        if (fa >= kWindows) { Fail(p, in, "la ventana " + std::to_string(fa) + " no existe"); return leave(false); }
        TextWindow& w = screen_.Win(fa);
        if (in.code == 219) {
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
      case 221: {
        std::string text = a < db_->messages.size() ? db_->messages[a] : "";
        TextWindow& w = screen_.Cur();
        int pad = std::max(0, (w.width - static_cast<int>(text.size())) / 2);
        if (w.col < pad) screen_.At(w.row, pad);
        Msg(db_->messages, a, "mensaje");
        break;
      }
      case 222: screen_.Capital(); break;
      case 223: screen_.SetMore(fa != 0); break;
      case 224:
        if (fa != 0 && !media_.transcript_on) transcript_from_ = screen_.transcript.size();
        if (fa == 0 && media_.transcript_on) FlushTranscript();
        media_.transcript_on = fa != 0;
        break;
      case 225: break;  // extern: no outside routines on this machine
      case 226: media_.mouse = true; if (pc::HaveMachine()) pc::MouseShow(); break;
      case 227: media_.mouse = false; if (pc::HaveMachine()) pc::MouseHide(); break;
      case 228: {
        int x = 0, y = 0, buttons = 0;
        if (pc::HaveMachine()) pc::MouseState(&x, &y, &buttons);
        f[fa] = static_cast<uint8_t>(y / 8);
        f[static_cast<uint8_t>(fa + 1)] = static_cast<uint8_t>(x / 8);
        break;
      }
      case 229: {
        int x = 0, y = 0, buttons = 0;
        if (pc::HaveMachine() && !walk_) pc::MouseState(&x, &y, &buttons);
        COND(buttons != 0);
      }
      case 230: CHECK(obj_ok(in, fa)); st_.object_weight[fa] = fb; break;
      case 231: CHECK(obj_ok(in, fa)); COND(st_.object_attributes[fa] & kAttrContainer);
      case 232: CHECK(obj_ok(in, fa)); COND(st_.object_attributes[fa] & kAttrWearable);
      case 233: {
        uint16_t key = WaitKey(fa == 0 ? 0 : static_cast<int>(fa * pc::kTicksPerSecond));
        f[kFlagKey] = static_cast<uint8_t>(key);
        KEY_WAITED();
        break;
      }
      case 234: case 235: {
        int from = in.code == 234 ? 0 : f[fb] + 1;
        f[fb] = 255;
        for (int o = from; o < static_cast<int>(st_.object_location.size()); ++o)
          if (st_.object_location[o] == fa) { f[fb] = static_cast<uint8_t>(o); break; }
        break;
      }
      case 236: set_word(fa, static_cast<uint16_t>(std::min<int>(65535, word(fa) + b))); break;
      case 237: set_word(fa, static_cast<uint16_t>(std::max<int>(0, word(fa) - b))); break;
      case 238: COND(word(fa) == b);
      case 239: COND(word(fa) > b);
      case 240: COND(word(fa) < b);
      case 241: Describe(fa); break;
      case 242: screen_.At(fb, fc); Msg(db_->messages, a, "mensaje"); break;
      case 243: PictureCommand(a); DisplayCommand(true, fb, fc); MediaRan(in.code, a, fb, fc); break;
      case 244: DisplayCommand(false, 0, 0); break;
      case 245: WaitMusic(); break;
      case 246: COND(MusicPlaying());
      case 247: LoopMusic(fa != 0); break;
      case 248:
        for (size_t o = 0; o < st_.object_location.size(); ++o) {
          st_.object_location[o] = db_->objects[o].location;
          st_.object_weight[o] = db_->objects[o].weight;
          st_.object_attributes[o] = db_->objects[o].attributes;
        }
        Sync();
        break;
      case 249: std::fill(st_.flags.begin() + 64, st_.flags.begin() + 255, 0); break;
      case 250: f[kFlagScore] = static_cast<uint8_t>(std::min(255, f[kFlagScore] + fa)); break;
      case 251: f[kFlagScore] = static_cast<uint8_t>(std::max(0, f[kFlagScore] - fa)); break;
      case 252: {
        int max = f[kFlagMaxScore];
        int pct = max == 0 ? f[kFlagScore] : std::min(100, f[kFlagScore] * 100 / max);
        SysWith(kSysPercent, std::to_string(pct));
        screen_.NewLine();
        break;
      }
      case 253: {
        CHECK(loc_ok(in, fa));
        bool has = false;
        for (const Exit& e : st_.exits[fa]) if (e.direction == fb) has = true;
        COND(has);
      }
      case 254: CHECK(obj_ok(in, fa)); parser_.pronoun = db_->objects[fa].noun; break;
      case 255:
        if (fa >= kWindows) { Fail(p, in, "la ventana " + std::to_string(fa) + " no existe"); return leave(false); }
        input_window_ = fa;
        break;
      case 256: ReadOrderLine(); WAITED(); if (stop_ != Stop::kNone) return leave(false); break;
      case 257: speed_ms_ = fa; break;
      case 258: FlashCommand(fa); break;
      case 259: media_.sounds_on = fa != 0; if (!media_.sounds_on) { StopMusic(); StopSound(); } break;
      case 260: for (int i = 0; i < fb; ++i) Print(std::string(1, static_cast<char>(fa))); break;
      case 261: screen_.ClrEol(); break;
      case 262: screen_.Home(); break;
      case 263: CHECK(obj_ok(in, fa)); Msg(db_->object_texts, fa, rt::Cp("descripción del objeto")); break;
      case 264: Exits(); break;
      case 265: CHECK(loc_ok(in, fa)); st_.location_lit[fa] = fb != 0; Sync(); break;
      case 266: Trace(fa); break;
      case 267: ShowFlag(fa); break;
      case 268: break;  // stop: the stepper halts before it (StepAt)
      case 269: f[fa] = kVersion; break;
      case 270: set_word(fb, word(fa)); break;
      case 271: set_word(fa, 0); break;
      case 272: {
        CHECK(obj_ok(in, fa));
        COND(Carried() < st_.max_objects && CarriedWeight() + WeightOf(fa) <= st_.max_weight);
      }
      case 273: COND(f[kFlagNoun] == kAny);
      case 274: for (int i = 0; i < fa; ++i) screen_.NewLine(); break;
      case 275: {
        std::string s = std::to_string(f[fa]);
        if (static_cast<int>(s.size()) < fb) s.insert(0, fb - s.size(), ' ');
        Print(s);
        break;
      }
      case 276: Print(p.texts[in.p[0].value]); break;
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

}  // namespace rt
