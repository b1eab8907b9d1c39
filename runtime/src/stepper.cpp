// The step-by-step mode: before an instruction runs, a panel over the lower
// rows of the screen shows it as VXR.CON names it, where it stands, the flags,
// objects or stacks and the order, and waits for a key that says how far to go.
//
// Rows of the panel (0-based): 15 title, 16 instruction, 17-18 a write text or
// a media line, 19-22 the chosen panel, 23 the order, 24 the keys.
#include <algorithm>

#include "game.h"
#include "pc/machine.h"
#include "stepkeys.h"

namespace rt {

namespace {

// The panel takes the rows from 15 to the bottom of the screen, and StepAt saves and restores
// exactly those rows. The other rows are placed from this one: the chosen panel at +4, the order
// at +8 and the keys at +9.
constexpr int kPanelTop = 15;
constexpr int kPanelRows = 4;  // rows 19-22
constexpr int kFlagsPerRow = 10;
constexpr int kFlagsPerPage = kFlagsPerRow * kPanelRows;
// 256 flags at 40 a page make 7 pages. The last page starts at flag 240, and its drawing stops
// after 255.
constexpr int kFlagPages = (256 + kFlagsPerPage - 1) / kFlagsPerPage;
// Three cells of 26 columns starting at column 1 end at column 78, so a page of 12 objects fills
// the four panel rows.
constexpr int kObjectsPerRow = 3, kObjectWidth = 26;
constexpr int kObjectsPerPage = kObjectsPerRow * kPanelRows;
constexpr int kStackPages = 3;  // stacks, queues, sets
// kChangedAttr marks a flag, object or media line that differs since the last halt. The title and
// keys rows use kTitleAttr.
constexpr uint8_t kPanelAttr = 0x1F, kTitleAttr = 0x30, kChangedAttr = 0x1E;

// The keys row names what the help page explains in full.
constexpr char kKeysRow[] = " Intro paso P sobre E entrada C hasta STOP F/O/S panel RePág/AvPág F1 ayuda";

}  // namespace

// StepActionOf and the help page tests both read this one table. An entry with ch 0 is matched by
// its scan code alone.
std::span<const StepKey> StepperKeys() {
  static constexpr StepKey kKeys[] = {
      {"Intro", 13, 0, StepAction::kStep},
      {"Espacio", ' ', 0, StepAction::kStep},
      {"P", 'p', 0, StepAction::kOver},
      {"E", 'e', 0, StepAction::kEntry},
      {"C", 'c', 0, StepAction::kRun},
      {"F", 'f', 0, StepAction::kFlags},
      {"O", 'o', 0, StepAction::kObjects},
      {"S", 's', 0, StepAction::kStacks},
      {"RePág", 0, 0x49, StepAction::kPageUp},
      {"AvPág", 0, 0x51, StepAction::kPageDown},
      {"F1", 0, 0x3B, StepAction::kHelp},
      {"F2", 0, 0x3C, StepAction::kHistory},
  };
  return kKeys;
}

// Letters are folded to lower case, so 'P' and 'p' both step over. Scan-code entries match only
// when the character byte is 0 or 0xE0, as the BIOS gives extended keys. 'I' arrives as 0x1749,
// and its character 0x49 equals PgUp's scan code, yet it is not taken for PgUp. A key not in the
// table gives kNone, and StepAt only draws the panel again.
StepAction StepActionOf(uint16_t key) {
  const uint8_t ch = key & 0xFF, scan = key >> 8;
  const uint8_t lower = ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
  for (const StepKey& k : StepperKeys()) {
    if (k.ch != 0 && lower == k.ch) return k.action;
    if (k.ch == 0 && (ch == 0 || ch == 0xE0) && scan == k.scan) return k.action;
  }
  return StepAction::kNone;
}

// A code beyond kCommands shows "?". At most three parameters are shown, and the signature gives
// the kind of only the first two; the rest, and every parameter of a command with an empty
// signature, show as plain numbers. Kind '4' is an index into the process's names and shows "?"
// past their end.
std::string Game::InstrText(const Process& p, const Instr& in) const {
  std::string s = in.code < kCommandCount ? kCommands[in.code].name : "?";
  if (in.code == cmd::kWrite) return s;  // its text has rows of its own
  const char* sig = in.code < kCommandCount ? kCommands[in.code].signature : "0";
  for (int i = 0; i < in.count && i < 3; ++i) {
    const Param& q = in.p[i];
    const char kind = i < 2 && sig[0] && sig[1 + i] ? sig[1 + i] : '1';
    s += ' ';
    if (kind == '4') {
      s += q.value < p.names.size() ? p.names[q.value] : "?";
    } else if (q.indirect) {
      // The value the flag holds now is what the instruction will use.
      s += "@" + std::to_string(q.value & 0xFF) + "(=" + std::to_string(st_.flags[q.value & 0xFF]) + ")";
    } else {
      s += std::to_string(q.value);
    }
  }
  return s;
}

// Where an object is, as an author thinks of it.
std::string Game::WhereText(uint8_t where) const {
  // The special codes are checked first, then any value below the count of locations reads as a
  // location. Failing that, the first container object o whose db_->Inside(o) equals the value is
  // named. A value below the object count is taken as an object number itself, and anything else
  // is shown bare.
  if (where == kNotCreated) return "no creado";
  if (where == kWorn) return "puesto";
  if (where == kCarried) return "llevado";
  if (where < st_.location_lit.size()) return "localidad " + std::to_string(where);
  for (size_t o = 0; o < st_.object_location.size(); ++o)
    if ((st_.object_attributes[o] & kAttrContainer) && db_->Inside(o) == where) return "dentro de " + std::to_string(o);
  if (where < st_.object_location.size()) return "dentro de " + std::to_string(where);
  return "en " + std::to_string(where);
}

namespace {

// text is a copy, padded or cut to width. Cells past the screen's right edge are dropped, so an
// empty text with the full width blanks a row.
void PutText(Screen& screen, int r, int c0, std::string text, int width, uint8_t attr) {
  text.resize(static_cast<size_t>(width), ' ');
  for (int c = 0; c < width && c0 + c < pc::kTextColumns; ++c)
    screen.Put(r, c0 + c, static_cast<uint8_t>(text[c]), attr);
}

// A row of numbers cut to the screen's width: the first ones, then "...".
std::string Bounded(std::string head, const std::vector<int>& values) {
  // Four columns are kept for " ..." while more values follow, and only the last value may use
  // them. A value that would fit only by taking that room ends the row with " ..." instead.
  constexpr size_t kRoom = pc::kTextColumns;
  for (size_t i = 0; i < values.size(); ++i) {
    std::string v = " " + std::to_string(values[i]);
    const bool last = i + 1 == values.size();
    if (head.size() + v.size() + (last ? 0 : 4) > kRoom) return head + " ...";
    head += v;
  }
  return head;
}

}  // namespace

// Each row is blanked first, so a short last page keeps no cells from the page before. A cell is 8
// columns: the number right-aligned to 3, "=" and up to three digits, as in "  7=12". On page 6,
// row 1, cell 5 is flag 240+10+5 = 255; cell 6 would be 256 and ends the row.
void Game::DrawFlagsPanel() {
  for (int r = 0; r < kPanelRows; ++r) {
    PutText(screen_, kPanelTop + 4 + r, 0, "", pc::kTextColumns, kPanelAttr);
    for (int k = 0; k < kFlagsPerRow; ++k) {
      int flag = flag_page_ * kFlagsPerPage + r * kFlagsPerRow + k;
      if (flag > 255) break;
      std::string number = std::to_string(flag), value = std::to_string(st_.flags[flag]);
      std::string cell = std::string(3 - number.size(), ' ') + number + "=" + value;
      // step_flags_ is the snapshot StepAt took at the previous halt.
      uint8_t attr = st_.flags[flag] != step_flags_[flag] ? kChangedAttr : kPanelAttr;
      PutText(screen_, kPanelTop + 4 + r, k * 8, cell, 8, attr);
    }
  }
}

// The count comes from the game state. The noun word is shown only when db_ has a record for the
// object, and it is cut or padded to 5 columns so the place text starts in the same column in
// every cell.
void Game::DrawObjectsPanel() {
  const int count = static_cast<int>(st_.object_location.size());
  for (int r = 0; r < kPanelRows; ++r) {
    PutText(screen_, kPanelTop + 4 + r, 0, "", pc::kTextColumns, kPanelAttr);
    for (int k = 0; k < kObjectsPerRow; ++k) {
      int obj = object_page_ * kObjectsPerPage + r * kObjectsPerRow + k;
      if (obj >= count) break;
      std::string number = std::to_string(obj);
      std::string word = obj < static_cast<int>(db_->objects.size()) ? WordFor(db_->nouns, db_->objects[obj].noun) : "";
      word.resize(5, ' ');
      const uint8_t at = st_.object_location[obj];
      std::string cell = std::string(3 - number.size(), ' ') + number + " " + word + " " + WhereText(at);
      // Objects past the snapshot's size are not marked; StepAt resizes the snapshot before any
      // drawing.
      const bool changed = obj < static_cast<int>(step_objects_.size()) && step_objects_[obj] != at;
      PutText(screen_, kPanelTop + 4 + r, 1 + k * kObjectWidth, cell, kObjectWidth, changed ? kChangedAttr : kPanelAttr);
    }
  }
  // The message is written over the cleared first row, so an empty list does not look like a blank
  // panel.
  if (count == 0) PutText(screen_, kPanelTop + 4, 0, " No hay objetos.", pc::kTextColumns, kPanelAttr);
}

// Stacks from the top (the next value out), queues from the front, sets in
// order; a full one is cut at the row's end.
void Game::DrawStacksPanel() {
  for (int i = 0; i < kStacks; ++i) {
    std::vector<int> values;
    std::string head;
    if (stack_page_ == 0) {
      // Stacks are listed in reverse, so the value that comes out next is first.
      values.assign(st_.stacks[i].rbegin(), st_.stacks[i].rend());
      head = " Pila " + std::to_string(i + 1) + " (" + std::to_string(values.size()) + "):";
    } else if (stack_page_ == 1) {
      values.assign(st_.queues[i].begin(), st_.queues[i].end());
      head = " Cola " + std::to_string(i + 1) + " (" + std::to_string(values.size()) + "):";
    } else {
      // Each of the 256 bits is tested in turn, so a set's members come out in increasing order.
      for (int v = 0; v < 256; ++v)
        if (st_.sets[i].test(static_cast<size_t>(v))) values.push_back(v);
      head = " Conjunto " + std::to_string(i + 1) + " (" + std::to_string(values.size()) + "):";
    }
    PutText(screen_, kPanelTop + 4 + i, 0, Bounded(head, values), pc::kTextColumns, kPanelAttr);
  }
}

void Game::TracePanelPage(int delta) {
  // The page wraps both ways. From page 0 with delta -1 and 7 pages, (-1 % 7 + 7) % 7 = 6.
  auto turn = [delta](int page, int pages) { return ((page + delta) % pages + pages) % pages; };
  const int objects = static_cast<int>(st_.object_location.size());
  switch (step_panel_) {
    case StepPanel::kFlags: flag_page_ = turn(flag_page_, kFlagPages); break;
    case StepPanel::kObjects:
      // There is at least one page, so the modulo never divides by zero when there are no objects.
      object_page_ = turn(object_page_, std::max(1, (objects + kObjectsPerPage - 1) / kObjectsPerPage));
      break;
    case StepPanel::kStacks: stack_page_ = turn(stack_page_, kStackPages); break;
  }
}

// All ten rows are drawn again for every key read, so a change of panel or page needs no other
// redraw.
void Game::DrawStepPanel(const Process& p, const Instr& in) {
  auto row = [&](int r, const std::string& text, uint8_t attr) { PutText(screen_, r, 0, text, pc::kTextColumns, attr); };
  std::string where;
  switch (step_panel_) {
    // On the last flag page 240 + 39 would be 279, so the label is capped: "flags 240-255".
    case StepPanel::kFlags:
      where = "flags " + std::to_string(flag_page_ * kFlagsPerPage) + "-" +
              std::to_string(std::min(255, flag_page_ * kFlagsPerPage + kFlagsPerPage - 1));
      break;
    case StepPanel::kObjects: {
      const int count = static_cast<int>(st_.object_location.size());
      // For page 1 of 20 objects, first is 12 and the last is min(20, 24) - 1 = 19, giving
      // "objetos 12-19 de 20".
      const int first = object_page_ * kObjectsPerPage;
      where = count == 0 ? "objetos"
                         : "objetos " + std::to_string(first) + "-" +
                               std::to_string(std::min(count, first + kObjectsPerPage) - 1) + " de " +
                               std::to_string(count);
      break;
    }
    case StepPanel::kStacks: where = stack_page_ == 0 ? "pilas" : stack_page_ == 1 ? "colas" : "conjuntos"; break;
  }
  // The byte offset is shown only when the process has no line points to place the instruction by.
  std::string title = " Paso a paso: " + WhereInstr(p, in) +
                      (p.lines.points.empty() ? " byte " + std::to_string(in.offset) : std::string()) +
                      " nivel " + std::to_string(depth_) + " semilla " + std::to_string(seed_);
  // The title is padded so the label ends one column short of the right edge. A title too long for
  // that still gets one space before the label, and PutText cuts the rest.
  title.resize(std::max<size_t>(title.size() + 1, pc::kTextColumns - where.size() - 1), ' ');
  row(kPanelTop, title + where, kTitleAttr);
  row(kPanelTop + 1, " " + InstrText(p, in), kPanelAttr);
  // A write text may run to thousands of characters: two rows of it, or one
  // when a media line waits to be seen.
  std::string text;
  const bool media = !step_media_.empty();
  // A write whose text number is out of range leaves text empty, so both text rows are blank.
  if (in.code == cmd::kWrite && in.p[0].value < p.texts.size()) {
    const std::string& t = p.texts[in.p[0].value];
    // Control characters become spaces, so line breaks cannot shift the rows.
    for (char ch : t) text += static_cast<unsigned char>(ch) < 32 ? ' ' : ch;
    // With C columns, room is 2C-4, or C-4 when a media line is waiting. A cut text is room-3
    // characters plus "...", and the leading space and braces add 3, so the whole is at most 2C-1
    // or C-1 and fits its rows.
    const size_t room = (media ? 1 : 2) * pc::kTextColumns - 4;
    if (text.size() > room) text = text.substr(0, room - 3) + "...";
    text = " {" + text + "}";
  }
  row(kPanelTop + 2, text.substr(0, std::min<size_t>(text.size(), pc::kTextColumns)), kPanelAttr);
  if (media) {
    std::string line = " " + step_media_.back();
    // Earlier media lines of this halt are only counted here; F2 shows them.
    if (step_media_.size() > 1) line += " (+" + std::to_string(step_media_.size() - 1) + ", F2)";
    row(kPanelTop + 3, line, kChangedAttr);
  } else {
    // The second row gets whatever went past the first row's width.
    row(kPanelTop + 3, text.size() > pc::kTextColumns ? text.substr(pc::kTextColumns) : "", kPanelAttr);
  }
  switch (step_panel_) {
    case StepPanel::kFlags: DrawFlagsPanel(); break;
    case StepPanel::kObjects: DrawObjectsPanel(); break;
    case StepPanel::kStacks: DrawStacksPanel(); break;
  }
  auto word = [&](const std::vector<Word>& list, uint8_t code) {
    // kAny shows as "-", and any other code as its number and word.
    return code == kAny ? std::string("-") : std::to_string(code) + " " + WordFor(list, code);
  };
  std::string order = " Orden: V " + word(db_->verbs, st_.flags[kFlagVerb]) + " N " +
                      word(db_->nouns, st_.flags[kFlagNoun]) + " P " + word(db_->preps, st_.flags[kFlagPrep]) +
                      " N2 " + word(db_->nouns, st_.flags[kFlagNoun2]) + " L " +
                      std::to_string(st_.flags[kFlagLocation]);
  order += ShownFlagsText();
  row(kPanelTop + 8, order, kPanelAttr);
  // kKeysRow is written in UTF-8 ("RePág"), so Cp turns it into code page 850 for the screen.
  row(kPanelTop + 9, Cp(kKeysRow), kTitleAttr);
}

// `trace` turns the stepper on and off; in diagnostics mode `trace 1` starts
// it too. The runtime's normal mode ignores it.
void Game::Trace(uint8_t on) {
  media_.trace = on != 0;
  // Only diagnostics mode can start the stepper here. Once it is on, trace 0 stops all halting,
  // and any other value halts at the next instruction.
  if (!stepper_ && diagnostics_ && on) stepper_ = true;
  if (stepper_) step_mode_ = on ? StepMode::kStep : StepMode::kOff;
}

// Answers whether the player was asked for a key.
bool Game::StepAt(const Process& p, const Instr& in, bool entry_start) {
  // A stop instruction halts in every mode except kOff.
  bool halt = in.code == cmd::kStop;
  switch (step_mode_) {
    case StepMode::kStep: halt = true; break;
    // kOver halts once execution is back at the depth where P was pressed, or shallower, so the
    // calls made below it run through.
    case StepMode::kOver: halt = halt || depth_ <= step_depth_; break;
    case StepMode::kEntry: halt = halt || entry_start; break;
    case StepMode::kRun: break;
    case StepMode::kOff: halt = false; break;
  }
  // No panel is shown without a machine, in headless play, or while a walk still has lines to
  // replay; the instruction then runs without asking.
  if (!halt || headless_ || !pc::HaveMachine() || (walk_ && walk_->next < walk_->lines.size())) return false;
  // Each halt falls back to single steps unless the key read below picks another mode.
  step_mode_ = StepMode::kStep;
  // The first halt is where changes are counted from.
  if (!halted_) {
    halted_ = true;
    step_flags_ = st_.flags;
    step_objects_ = st_.object_location;
  }
  // Objects that appeared since the snapshot get kNotCreated as their earlier place. This keeps
  // the comparisons below in range and shows a newly placed object as changed.
  step_objects_.resize(st_.object_location.size(), kNotCreated);
  // Open on the page of the first flag or object that changed since the last halt.
  for (int flag = 0; flag < 256; ++flag)
    if (st_.flags[flag] != step_flags_[flag]) {
      // If flag 45 changed first, the panel opens on page 45 / 40 = 1. With no change, the page
      // stays as it was.
      flag_page_ = flag / kFlagsPerPage;
      break;
    }
  for (size_t obj = 0; obj < st_.object_location.size(); ++obj)
    if (st_.object_location[obj] != step_objects_[obj]) {
      object_page_ = static_cast<int>(obj) / kObjectsPerPage;
      break;
    }
  // The text screen is taken first, so the saved cells are the ones lent over a graphics mode.
  TextOverGraphics(true);
  const int rows = pc::kTextRows - kPanelTop;
  // Rows kPanelTop to the bottom are saved, so the game's text comes back when the panel closes.
  std::vector<std::pair<uint8_t, uint8_t>> under(static_cast<size_t>(rows) * pc::kTextColumns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < pc::kTextColumns; ++c)
      under[r * pc::kTextColumns + c] = {screen_.Char(kPanelTop + r, c), screen_.Attr(kPanelTop + r, c)};
  // Panel, page, help and history keys keep asking; only step, over, entry and run end the loop.
  for (bool asking = true; asking;) {
    DrawStepPanel(p, in);
    switch (StepActionOf(ReadStepKey())) {
      case StepAction::kStep: asking = false; break;
      // The current depth is remembered for kOver in later calls of StepAt.
      case StepAction::kOver: step_mode_ = StepMode::kOver; step_depth_ = depth_; asking = false; break;
      case StepAction::kEntry: step_mode_ = StepMode::kEntry; asking = false; break;
      case StepAction::kRun: step_mode_ = StepMode::kRun; asking = false; break;
      case StepAction::kFlags: step_panel_ = StepPanel::kFlags; break;
      case StepAction::kObjects: step_panel_ = StepPanel::kObjects; break;
      case StepAction::kStacks: step_panel_ = StepPanel::kStacks; break;
      case StepAction::kPageUp: TracePanelPage(-1); break;
      case StepAction::kPageDown: TracePanelPage(1); break;
      case StepAction::kHelp: ShowRuntimeHelp(); break;
      case StepAction::kHistory: ShowTraceHistory(); break;
      case StepAction::kNone: break;
    }
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < pc::kTextColumns; ++c) {
      auto [ch, attr] = under[r * pc::kTextColumns + c];
      screen_.Put(kPanelTop + r, c, ch, attr);
    }
  // The cells are restored before the text screen is given back.
  TextOverGraphics(false);
  // The new snapshot makes the next halt mark only what changed on the way to it.
  step_flags_ = st_.flags;
  step_objects_ = st_.object_location;
  // Media lines belong to the halt that follows them; the F2 history keeps them.
  step_media_.clear();
  // The result is true even for a plain step: the caller learns that a key was read.
  return true;
}

}  // namespace rt
