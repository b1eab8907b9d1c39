// The turn loop, the world's rules (objects, light, weights) and output.
#include "game.h"

#include <algorithm>

#include "pc/machine.h"
#include "sysmess.h"

namespace rt {

Game::Game(const Database* db, const std::string& save_dir)
    : db_(db), save_dir_(save_dir), parser_(db) {
  // Runs when the window fills: writes the "more" system message over the current row, clipped to
  // the window width, waits for a key, then blanks that row and restores the column.
  screen_.on_more = [this] {
    if (plain_) return;  // lines are read at the reader's pace: nothing scrolls away
    TextWindow& w = screen_.Cur();
    int row = w.row, col = w.col;
    std::string more = SysText(kSysMore);
    for (size_t i = 0; i < more.size() && static_cast<int>(i) < w.width; ++i)
      screen_.Put(w.top + w.row, w.left + static_cast<int>(i), static_cast<uint8_t>(more[i]), w.Attr());
    WaitKey();
    for (int c = 0; c < w.width; ++c) screen_.Put(w.top + row, w.left + c, ' ', w.Attr());
    w.col = col;
  };
  // Slows output to one character per speed_ms_ milliseconds, only with a real machine; headless
  // runs and walkthroughs never wait.
  screen_.on_char = [this](int) {
    if (speed_ms_ > 0 && !headless_ && !walk_ && pc::HaveMachine()) pc::Delay(speed_ms_);
  };
}

// Back to the opening state. The object and location vectors are copied from the database, so they
// always have one entry per object and per location, the sizes that the index checks below test
// against.
void Game::Reset() {
  st_ = State{};
  stop_ = Stop::kNone;
  error_.clear();
  const size_t no = db_->objects.size(), nl = db_->locations.size();
  st_.object_location.resize(no);
  st_.object_weight.resize(no);
  st_.object_attributes.resize(no);
  for (size_t i = 0; i < no; ++i) {
    st_.object_location[i] = db_->objects[i].location;
    st_.object_weight[i] = db_->objects[i].weight;
    st_.object_attributes[i] = db_->objects[i].attributes;
  }
  st_.location_lit.resize(nl);
  st_.exits.resize(nl);
  for (size_t i = 0; i < nl; ++i) {
    st_.location_lit[i] = db_->locations[i].lit();
    st_.exits[i] = db_->locations[i].exits;
  }
  // Word flags start as kAny. The adjective flags do so only in an adventure with adjectives, so
  // an older one finds flags 42 and 43 at 0.
  for (uint8_t f : {kFlagVerb, kFlagNoun, kFlagPrep, kFlagNoun2, kFlagObject}) st_.flags[f] = kAny;
  if (!db_->adjectives.empty()) st_.flags[kFlagAdjective] = st_.flags[kFlagAdjective2] = kAny;
  media_ = Media{};
  screen_.Setup(db_->windows, 320, 200);
  // A game started again is in mode 0 again, as its windows are.
  if (gfx_.active()) {
    gfx_.Choose(nullptr);
    EnterGraphicsCells();
  }
  screen_.SetMore(true);
  input_window_ = 0;
  prompt_ = kSysPrompt;
  timeout_seconds_ = timeout_options_ = 0;
  timed_out_ = timer_running_ = doall_ = false;
  parser_.Clear();
  parser_.pronoun = parser_.pronoun_adjective = kAny;
  speed_ms_ = 0;
  // Sync runs last, so flags 0 and 1 match the copied objects before any process runs.
  Sync();
}

// ---- world ----

bool Game::Present(int o) const {
  if (o < 0 || o >= static_cast<int>(st_.object_location.size())) return false;
  uint8_t at = st_.object_location[o];
  // Carried and worn objects are present wherever the player is.
  return at == kCarried || at == kWorn || at == Loc();
}

// A location lit in the database is never dark; otherwise any present object with the light
// attribute lights it, whether carried, worn or lying here.
bool Game::Dark() const {
  if (Loc() < st_.location_lit.size() && st_.location_lit[Loc()]) return false;
  for (size_t o = 0; o < st_.object_location.size(); ++o)
    if ((st_.object_attributes[o] & kAttrLight) && Present(static_cast<int>(o))) return false;
  return true;
}

int Game::Carried() const {
  return static_cast<int>(std::count(st_.object_location.begin(), st_.object_location.end(), kCarried));
}

// Containers hold their contents at their inside (Database::Inside).
int Game::WeightOf(int obj, int depth) const {
  if (obj < 0 || obj >= static_cast<int>(st_.object_weight.size())) return 0;
  int w = st_.object_weight[obj];
  // Depth stops at 8, so containers nested in a cycle cannot recurse forever, and an object is
  // never counted inside itself.
  if ((st_.object_attributes[obj] & kAttrContainer) && depth < 8)
    for (size_t o = 0; o < st_.object_location.size(); ++o)
      if (st_.object_location[o] == db_->Inside(obj) && static_cast<int>(o) != obj)
        w += WeightOf(static_cast<int>(o), depth + 1);
  // Capped per object: a container of 10 holding objects of 200 and 100 weighs 255, not 310.
  return std::min(w, 255);
}

int Game::CarriedWeight() const {
  int w = 0;
  // Worn objects count toward weight, although Carried counts only objects in the hands.
  for (size_t o = 0; o < st_.object_location.size(); ++o)
    if (st_.object_location[o] == kCarried || st_.object_location[o] == kWorn)
      w += WeightOf(static_cast<int>(o));
  return w;
}

// With adjectives, flag 42 chooses among the objects of the noun that have
// one: an adjective none of them has finds nothing. Where no object of the
// noun has an adjective, the player's adjective only describes.
int Game::ObjectOfNoun(uint8_t noun, bool prefer_present) const {
  // Returns the first object with the noun, or with prefer_present the first one present, falling
  // back to the first match anywhere. E.g. if objects 3 and 7 share the noun and only 7 is here,
  // the result is 7 with prefer_present and 3 without it. It is -1 for kAny or for no match.
  if (noun == kAny) return -1;
  uint8_t adjective = db_->adjectives.empty() ? kAny : st_.flags[kFlagAdjective];
  // The adjective is dropped when no object of this noun has one, so it cannot rule everything
  // out.
  if (adjective != kAny) {
    bool any = false;
    for (size_t o = 0; o < db_->objects.size(); ++o)
      any = any || (db_->objects[o].noun == noun && AdjectiveOf(static_cast<int>(o)) != defs::kNoAdjective);
    if (!any) adjective = kAny;
  }
  int first = -1;
  for (size_t o = 0; o < db_->objects.size(); ++o) {
    if (db_->objects[o].noun != noun) continue;
    if (adjective != kAny && AdjectiveOf(static_cast<int>(o)) != adjective) continue;
    if (!prefer_present || Present(static_cast<int>(o))) return static_cast<int>(o);
    if (first < 0) first = static_cast<int>(o);
  }
  return first;
}

uint8_t Game::AdjectiveOf(int o) const {
  return o >= 0 && o < static_cast<int>(db_->grammar.size()) ? db_->grammar[o].adjective : defs::kNoAdjective;
}

void Game::SetOrderFlags(const Order& o) {
  st_.flags[kFlagVerb] = o.verb;
  st_.flags[kFlagNoun] = o.noun;
  st_.flags[kFlagPrep] = o.prep;
  st_.flags[kFlagNoun2] = o.noun2;
  if (db_->adjectives.empty()) return;
  st_.flags[kFlagAdjective] = o.adjective;
  st_.flags[kFlagAdjective2] = o.adjective2;
}

void Game::Sync() {
  st_.flags[kFlagDark] = Dark() ? 1 : 0;
  st_.flags[kFlagCarried] = static_cast<uint8_t>(std::min(Carried(), 255));
}

std::string Game::WordFor(const std::vector<Word>& list, uint8_t code) const {
  for (const Word& w : list)
    if (w.code == code) return w.text;
  // An unknown code comes back as its number, so a listing never shows an empty name.
  return std::to_string(code);
}

// ---- output ----

std::string Game::SysText(int n) const {
  return n >= 0 && n < static_cast<int>(db_->system_messages.size()) ? db_->system_messages[n]
                                                                     : DefaultSystemMessage(n);
}

void Game::SysWith(int n, const std::string& fill, const Subject& subject) {
  Print(AgreeText(SysText(n), fill, subject));
}

Subject Game::SubjectOf(int o) const {
  if (o < 0 || o >= static_cast<int>(db_->objects.size())) return {};
  return ObjectSubject(db_->objects[o].listing,
                       o < static_cast<int>(db_->grammar.size()) ? db_->grammar[o] : defs::ObjectGrammar{});
}

void Game::Sys(int n, int object, int object2) {
  Subject first = SubjectOf(object);
  // The first object's listing fills the message, and both objects are passed on for agreement.
  Print(AgreeText(SysText(n), first.listing, first, SubjectOf(object2)));
}

void Game::Msg(const std::vector<std::string>& table, int n, const std::string& what) {
  if (n < static_cast<int>(table.size())) {
    Print(table[n]);
  } else {
    // An author's slip, shown where the text should be so it is noticed.
    Print(std::string("[") + what + " " + std::to_string(n) + " inexistente]");
  }
}

void Game::Describe(int loc) {
  if (loc < 0 || loc >= static_cast<int>(db_->locations.size())) {
    Print("[localidad " + std::to_string(loc) + " inexistente]");
  } else if (loc == Loc() && Dark()) {
    Sys(kSysDark);
  } else {
    Print(db_->locations[loc].description);
  }
  screen_.NewLine();
}

// {a, b, c} gives "a, b y c", one item gives itself, and none gives "".
std::string Game::JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " y " : ", ";
    out += items[i];
  }
  return out;
}

void Game::ListObjects(int where, bool lead) {
  std::vector<std::string> items;
  for (size_t o = 0; o < st_.object_location.size(); ++o)
    if (st_.object_location[o] == where) items.push_back(db_->objects[o].listing);
  // With lead, an empty place prints nothing; without it, the "nothing" message is shown.
  if (items.empty()) {
    if (!lead) {
      Sys(kSysNothing);
      screen_.NewLine();
    }
    return;
  }
  if (lead) {
    // The count subject lets the message agree in number with the list.
    SysWith(kSysYouSee, JoinList(items), CountSubject(static_cast<long>(items.size())));
  } else {
    std::string text = JoinList(items) + ".";
    Print(text);
  }
  screen_.NewLine();
}

void Game::Inventory() {
  std::vector<std::string> items;
  for (size_t o = 0; o < st_.object_location.size(); ++o) {
    if (st_.object_location[o] == kCarried) items.push_back(db_->objects[o].listing);
    if (st_.object_location[o] == kWorn) {
      Subject worn = SubjectOf(static_cast<int>(o));
      // Worn objects go through the worn-mark message, filled with the object's listing and
      // agreeing with it.
      items.push_back(AgreeText(SysText(kSysWornMark), worn.listing, worn));
    }
  }
  if (items.empty()) {
    Sys(kSysCarryNothing);
  } else {
    SysWith(kSysCarrying, JoinList(items), CountSubject(static_cast<long>(items.size())));
  }
  screen_.NewLine();
}

void Game::Exits() {
  std::vector<std::string> names;
  if (Loc() < st_.exits.size())
    for (const Exit& e : st_.exits[Loc()])
      if (e.direction != 255) names.push_back(WordFor(db_->verbs, e.direction));
  if (names.empty()) {
    Sys(kSysNoExits);
  } else {
    SysWith(kSysExits, JoinList(names), CountSubject(static_cast<long>(names.size())));
  }
  screen_.NewLine();
}

// ---- player actions ----

bool Game::DoGet(int o) {
  if (o < 0 || o >= static_cast<int>(st_.object_location.size())) {
    Sys(kSysNotHere);
  } else if (st_.object_location[o] == kCarried || st_.object_location[o] == kWorn) {
    Sys(kSysAlreadyHave, o);
  } else if (st_.object_location[o] != Loc()) {
    Sys(kSysNotHere, o);
  } else if (Carried() >= st_.max_objects) {
    Sys(kSysTooMany, o);
  } else if (CarriedWeight() + WeightOf(o) > st_.max_weight) {
    Sys(kSysTooHeavy, o);
  } else {
    st_.object_location[o] = kCarried;
    Sys(kSysTaken, o);
    screen_.NewLine();
    // Sync keeps flag 1, the objects in the hands, current after the move.
    Sync();
    return true;
  }
  screen_.NewLine();
  return false;
}

bool Game::DoDrop(int o) {
  if (o < 0 || o >= static_cast<int>(st_.object_location.size()) ||
      (st_.object_location[o] != kCarried && st_.object_location[o] != kWorn)) {
    Sys(kSysDontHave, o);
  } else if (st_.object_location[o] == kWorn) {
    // A worn object must be removed before it can be dropped.
    Sys(kSysTakeOffFirst, o);
  } else {
    st_.object_location[o] = Loc();
    Sys(kSysDropped, o);
    screen_.NewLine();
    Sync();
    return true;
  }
  screen_.NewLine();
  return false;
}

bool Game::DoWear(int o) {
  if (o < 0 || o >= static_cast<int>(st_.object_location.size())) {
    Sys(kSysDontHave);
  } else if (st_.object_location[o] == kWorn) {
    Sys(kSysAlreadyWorn, o);
  } else if (st_.object_location[o] != kCarried) {
    Sys(kSysDontHave, o);
  } else if (!(st_.object_attributes[o] & kAttrWearable)) {
    Sys(kSysCantWear, o);
  } else {
    st_.object_location[o] = kWorn;
    Sys(kSysWorn, o);
    screen_.NewLine();
    Sync();
    return true;
  }
  screen_.NewLine();
  return false;
}

bool Game::DoRemove(int o) {
  if (o < 0 || o >= static_cast<int>(st_.object_location.size()) || st_.object_location[o] != kWorn) {
    Sys(kSysNotWorn, o);
  } else if (Carried() >= st_.max_objects) {
    Sys(kSysTooMany, o);
  } else {
    st_.object_location[o] = kCarried;
    Sys(kSysRemoved, o);
    screen_.NewLine();
    Sync();
    return true;
  }
  screen_.NewLine();
  return false;
}

// ---- the turn loop ----

void Game::RunProcess(int n) {
  // Restarts the instruction count that the stuck limit is measured from, as the turn loop does
  // before each process.
  budget_start_ = executed_;
  RunEntries(n);
}

int Game::Play() {
  Reset();
  if (pc::HaveMachine()) {
    pc::SetCursorType(0x0607);
  }
  screen_.ClearAll();
  bool started = false;
  for (;;) {
    // The start process runs once per game, and again after each restart.
    if (!started) {
      started = true;
      budget_start_ = executed_;
      RunEntries(kStartProcess);
    }
    // An ended game asks whether to play again: no means exit, yes means restart, but a stop that
    // AskYes set itself wins.
    if (stop_ == Stop::kEnd) {
      stop_ = Stop::kNone;
      if (!AskYes(kSysAgain) && stop_ == Stop::kNone) stop_ = Stop::kExit;
      if (stop_ == Stop::kNone) stop_ = Stop::kRestart;
    }
    if (stop_ == Stop::kRestart) {
      stop_ = Stop::kNone;
      Reset();
      screen_.ClearAll();
      started = false;
      continue;
    }
    if (stop_ == Stop::kExit || stop_ == Stop::kError) break;

    // Input runs only when the parser has no order left over from an earlier line.
    if (!parser_.Pending()) {
      line_read_ = false;
      timed_out_ = false;
      budget_start_ = executed_;
      RunEntries(kInputProcess);
      if (stop_ != Stop::kNone) continue;
      // The input process may read the line itself; otherwise the loop reads it here.
      if (!line_read_) ReadOrderLine();
      if (stop_ != Stop::kNone) continue;
    }
    Order o;
    if (!parser_.Next(&o)) continue;
    SetOrderFlags(o);
    st_.flags[kFlagObject] = kAny;
    // A line with no known word that is blank once folded gets "pardon". After a timeout the empty
    // order still runs the response process, so the adventure can react.
    if (!o.any_word && !timed_out_ && FoldWord(line_).find_first_not_of(" ") == std::string::npos) {
      Sys(kSysPardon);
      screen_.NewLine();
      continue;
    }
    Sync();
    budget_start_ = executed_;
    order_ = o;
    have_order_ = true;
    order_media_ = 0;
    answered_entry_ = -1;
    // The trace lists each order, ahead of the media lines it brings; its
    // parse and answering entry are filled in once it has run.
    const size_t order_trace = history_added_;
    if (diagnostics_ || stepper_) AddHistory(OrderTraceLine());
    bool done = RunEntries(kResponseProcess);
    if (stop_ != Stop::kNone) continue;
    // No response entry ended with done: a line with known words cannot be done, and one with none
    // is not understood.
    if (!done) {
      Sys(o.any_word ? kSysCantDo : kSysDontUnderstand);
      screen_.NewLine();
    }
    Sync();
    budget_start_ = executed_;
    RunEntries(kAfterOrderProcess);
    if (stop_ != Stop::kNone) continue;
    // Turns are 16 bits in flags 38 (low) and 39 (high), held at 65535 rather than wrapping:
    // 38=255, 39=0 becomes 38=0, 39=1. A turn counts only when no stop came first.
    uint16_t turns = static_cast<uint16_t>(st_.flags[kFlagTurns] | st_.flags[kFlagTurns + 1] << 8);
    if (turns < 65535) ++turns;
    st_.flags[kFlagTurns] = static_cast<uint8_t>(turns);
    st_.flags[kFlagTurns + 1] = static_cast<uint8_t>(turns >> 8);
    if (diagnostics_ || stepper_) SetHistory(order_trace, OrderTraceLine());
    if (diagnostics_ && headless_) status_log_.push_back(StatusRow());
  }
  if (media_.transcript_on) FlushTranscript();
  // A walkthrough that exits with orders still unplayed fails, naming the first one and its line.
  if (stop_ == Stop::kExit && walk_ && failure_.empty()) {
    CheckExpectations();
    for (size_t i = walk_->next; failure_.empty() && i < walk_->lines.size(); ++i)
      if (walk_->lines[i].kind == 'o')
        failure_ = walk_->file + rt::Cp(", línea ") + std::to_string(walk_->lines[i].number) +
                   rt::Cp(": la aventura terminó antes de la orden «") + walk_->lines[i].text + rt::Cp("»");
  }
  gfx_.Leave();
  // The program that started the runtime gets its border back.
  if (CanShowGraphics() && media_.border != 0) pc::SetBorderColour(0);
  if (!error_.empty() || !failure_.empty()) return 1;
  return 0;
}

}  // namespace rt
