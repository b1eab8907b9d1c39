#include <algorithm>

#include "editor/editor.h"

namespace edvxr {
namespace {

// BIOS scan codes of keys that give character 0.
enum Scan : uint8_t {
  kUp = 0x48, kDown = 0x50, kPgUp = 0x49, kPgDn = 0x51, kLeft = 0x4B, kRight = 0x4D,
  kHome = 0x47, kEnd = 0x4F, kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlHome = 0x77,
  kCtrlEnd = 0x75, kIns = 0x52, kDel = 0x53,
};
constexpr uint8_t kBackspace = 8, kEnter = 13, kCtrlBackspace = 127;
constexpr uint8_t kCtrlY = 25, kCtrlZ = 26;

uint16_t U16(int v) { return static_cast<uint16_t>(v); }

// Starts a step unless the change joins the open one: a key of a burst
// always joins; otherwise a change of the same run joins unless a pause came
// before it at a boundary (for typing, where a word starts or ends; for
// deleting, anywhere). Every line inserted or removed by a key is a step.
void BeginStep(Editor& e, Editor::Run run, bool boundary) {
  bool paused = e.key_tick - e.change_tick >= kPauseTicks;
  bool join = e.group != 0 && (e.burst || (run == e.run && run != Editor::Run::kLines && !(paused && boundary)));
  if (!join) e.group = ++e.groups;
  e.run = run;
  e.change_tick = e.key_tick;
}

bool InRange(const Change& c, int column) {
  return column >= c.column && column < c.column + static_cast<int>(c.after.size());
}

// Two cell changes of one line in one step become one, spanning both, so a
// typed run costs its line's changed cells once, not once per key.
void Merge(Change& into, const Change& c, const Line& now) {
  int first = std::min(into.column, c.column);
  int last = std::max(into.column + static_cast<int>(into.after.size()), c.column + static_cast<int>(c.after.size())) - 1;
  std::string before, after;
  for (int col = first; col <= last; ++col) {
    char b = static_cast<char>(now[col - 1]);  // unchanged by both
    if (InRange(into, col)) b = into.before[col - into.column];
    else if (InRange(c, col)) b = c.before[col - c.column];
    before.push_back(b);
    after.push_back(static_cast<char>(now[col - 1]));
  }
  into.column = U16(first);
  into.before = std::move(before);
  into.after = std::move(after);
  into.view_after = c.view_after;
}

void Record(Editor& e, Change change) {
  e.redo.clear();
  change.group = e.group;
  if (!e.undo.empty()) {
    Change& last = e.undo.back();
    if (last.group == change.group && last.kind == Change::kCells && change.kind == Change::kCells &&
        last.line == change.line) {
      Merge(last, change, e.lines[change.line - 1]);
      return;
    }
  }
  if (e.undo.size() >= kUndoLimit) {
    // The oldest tenth goes, and the rest of the step it cuts into.
    size_t cut = kUndoLimit / 10;
    while (cut < e.undo.size() && e.undo[cut].group == e.undo[cut - 1].group) ++cut;
    e.undo.erase(e.undo.begin(), e.undo.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  e.undo.push_back(std::move(change));
}

// Keeps only the columns that differ between the old and the new line.
void RecordCells(Editor& e, int line, const Line& before, const Position& view_before) {
  const Line& after = e.lines[line - 1];
  int first = 0;
  while (first < kLineWidth && before[first] == after[first]) ++first;
  if (first == kLineWidth) return;
  int last = kLineWidth - 1;
  while (before[last] == after[last]) --last;
  Change c;
  c.kind = Change::kCells;
  c.line = U16(line);
  c.column = U16(first + 1);
  c.before.assign(before.begin() + first, before.begin() + last + 1);
  c.after.assign(after.begin() + first, after.begin() + last + 1);
  c.view_before = view_before;
  c.view_after = e.view;
  Record(e, std::move(c));
}

void RecordInsertedLine(Editor& e, int line, const Position& view_before) {
  Change c;
  c.kind = Change::kInsertLine;
  c.line = U16(line);
  c.view_before = view_before;
  c.view_after = e.view;
  Record(e, std::move(c));
}

void ScrollRightToCursor(Position& v) {
  if (v.column - v.scroll >= kShownColumns) v.scroll = U16(v.column - kShownColumns + 1);
}

void CursorDownTo(Position& v, int line) {
  v.line = U16(line);
  v.column = 1;
  v.scroll = 1;
  if (v.line - (kShownRows - 1) > v.top) v.top = U16(v.line - (kShownRows - 1));
}

// A character that does not fit on its line goes on a new one, so nothing
// typed or pasted is lost: in insert mode the line is broken at the cursor
// and the text after it moves down with the typing (at column 1 the new line
// goes above instead); in overwrite mode a blank line opens below. Only a
// table full at 1500 lines refuses it, with a beep.
bool BreakForCharacter(Editor& e) {
  if (e.LineCount() >= kMaxLines) return false;
  Position& v = e.view;
  Position view_before = v;
  if (e.insert && v.column == 1) {
    e.lines.insert(e.lines.begin() + v.line - 1, BlankLine());
    CursorDownTo(v, v.line);
    RecordInsertedLine(e, v.line, view_before);
    return true;
  }
  Line tail = BlankLine();
  if (e.insert) {
    Line& line = e.CurrentLine();
    Line before = line;
    std::copy(line.begin() + v.column - 1, line.end(), tail.begin());
    std::fill(line.begin() + v.column - 1, line.end(), ' ');
    RecordCells(e, v.line, before, view_before);
  }
  e.lines.insert(e.lines.begin() + v.line, BlankLine());
  Position view_split = v;
  CursorDownTo(v, v.line + 1);
  RecordInsertedLine(e, v.line, view_split);
  Line blank = e.CurrentLine();
  e.CurrentLine() = tail;
  RecordCells(e, v.line, blank, v);
  return true;
}

KeyResult TypeCharacter(Editor& e, uint8_t ch) {
  Position& v = e.view;
  uint8_t before_cursor = v.column > 1 ? e.CurrentLine()[v.column - 2] : ' ';
  BeginStep(e, Editor::Run::kTyping, (ch == ' ') != (before_cursor == ' '));
  // Text in columns 268-269 would be pushed out of the line and lost, so a
  // line full to column 267 or beyond takes no more on this line.
  if (v.column == kLineWidth || (e.insert && LastNonBlank(e.CurrentLine()) >= kLoadedWidth)) {
    if (!BreakForCharacter(e)) return KeyResult::kBeep;
    e.modified = true;
  }
  Line& line = e.CurrentLine();
  Line before = line;
  Position view_before = v;
  if (e.insert) std::copy_backward(line.begin() + v.column - 1, line.begin() + kLineWidth - 1, line.end());
  line[v.column - 1] = ch;
  ++v.column;
  if (v.column - v.scroll == kShownColumns) ++v.scroll;
  e.modified = true;
  RecordCells(e, v.line, before, view_before);
  return KeyResult::kHandled;
}

KeyResult Backspace(Editor& e) {
  Position& v = e.view;
  if (v.column == 1) return KeyResult::kHandled;
  BeginStep(e, Editor::Run::kBackspace, true);
  Line& line = e.CurrentLine();
  Line before = line;
  Position view_before = v;
  std::copy(line.begin() + v.column - 1, line.end(), line.begin() + v.column - 2);
  line[kLineWidth - 1] = ' ';
  --v.column;
  if (v.column < v.scroll) --v.scroll;
  e.modified = true;
  RecordCells(e, v.line, before, view_before);
  return KeyResult::kHandled;
}

KeyResult Delete(Editor& e) {
  Position& v = e.view;
  if (v.column == kLineWidth) return KeyResult::kHandled;
  BeginStep(e, Editor::Run::kDelete, true);
  Line& line = e.CurrentLine();
  Line before = line;
  std::copy(line.begin() + v.column, line.end(), line.begin() + v.column - 1);
  line[kLineWidth - 1] = ' ';
  e.modified = true;
  RecordCells(e, v.line, before, v);
  return KeyResult::kHandled;
}

KeyResult NewLine(Editor& e) {
  Position& v = e.view;
  // The table never grows past its 1500 lines, wherever the cursor is.
  if (v.line >= kMaxLines - 1 || e.LineCount() >= kMaxLines) return KeyResult::kBeep;
  BeginStep(e, Editor::Run::kLines, true);
  Position view_before = v;
  e.lines.insert(e.lines.begin() + v.line, BlankLine());
  ++v.line;
  v.column = 1;
  v.scroll = 1;
  if (v.line - (kShownRows - 1) > v.top) ++v.top;
  e.modified = true;
  RecordInsertedLine(e, v.line, view_before);
  return KeyResult::kHandled;
}

KeyResult DeleteLine(Editor& e) {
  Position& v = e.view;
  e.modified = true;
  BeginStep(e, Editor::Run::kLines, true);
  if (e.LineCount() == 1) {
    Line before = e.lines[0];
    Position view_before = v;
    e.lines[0] = BlankLine();
    v.column = 1;
    if (v.scroll > 1) v.scroll = 1;  // keep the cursor inside the window
    RecordCells(e, 1, before, view_before);
    return KeyResult::kHandled;
  }
  Change c;
  c.kind = Change::kDeleteLine;
  c.line = v.line;
  c.before.assign(e.CurrentLine().begin(), e.CurrentLine().end());
  c.view_before = v;
  e.lines.erase(e.lines.begin() + v.line - 1);
  if (v.line > e.LineCount()) {
    v.line = U16(e.LineCount());
    if (v.line < v.top) v.top = v.line;
  }
  c.view_after = v;
  Record(e, std::move(c));
  return KeyResult::kHandled;
}

void WordLeft(Position& v, const Line& line) {
  auto at = [&](int c) { return line[c - 1]; };
  int c = std::max(1, v.column - 1);
  while (c > 1 && at(c) == ' ') --c;
  while (c > 1 && at(c) != ' ') --c;
  if (at(c) == ' ') ++c;
  v.column = U16(c);
  while (v.scroll > v.column) --v.scroll;
}

void WordRight(Position& v, const Line& line) {
  int c = v.column;
  while (c < kLineWidth && line[c - 1] != ' ') ++c;
  v.column = U16(std::min(c + 1, kLineWidth));
  while (v.column - v.scroll >= kShownColumns) ++v.scroll;
}

KeyResult Move(Editor& e, uint8_t scan) {
  if (scan == kDel) return Delete(e);
  EndStep(e);
  Position& v = e.view;
  int last = e.LineCount();
  switch (scan) {
    case kUp:
      if (v.line > 1) --v.line;
      if (v.line < v.top) v.top = v.line;
      break;
    case kDown:
      if (v.line < last) {
        ++v.line;
        if (v.line - (kShownRows - 1) > v.top) ++v.top;
      }
      break;
    case kPgUp:
      v.line = U16(std::max(1, v.line - 10));
      if (v.line < v.top) v.top = v.line;
      break;
    case kPgDn:
      v.line = U16(std::min(last, v.line + 10));
      while (v.line - (kShownRows - 1) > v.top) ++v.top;
      break;
    case kLeft:
      if (v.column > 1) --v.column;
      if (v.column < v.scroll) --v.scroll;
      break;
    case kRight:
      if (v.column < kLastShownColumn) ++v.column;
      ScrollRightToCursor(v);
      break;
    case kHome:
      v.column = 1;
      v.scroll = 1;
      break;
    case kEnd:
      // A character in column 269 would put the cursor past the line.
      v.column = U16(std::min(LastNonBlank(e.CurrentLine()) + 1, kLineWidth));
      v.scroll = U16(std::max(1, v.column - 60));
      break;
    case kCtrlLeft: WordLeft(v, e.CurrentLine()); break;
    case kCtrlRight: WordRight(v, e.CurrentLine()); break;
    case kCtrlHome: v = Position{}; break;
    case kCtrlEnd:
      v.line = U16(last);
      v.column = 1;
      v.top = v.line;
      v.scroll = 1;
      break;
    case kIns: e.insert = !e.insert; break;
    default: return KeyResult::kIgnored;
  }
  return KeyResult::kHandled;
}

void Apply(Editor& e, const Change& c, bool forwards) {
  switch (c.kind) {
    case Change::kCells: {
      const std::string& cells = forwards ? c.after : c.before;
      std::copy(cells.begin(), cells.end(), e.lines[c.line - 1].begin() + c.column - 1);
      break;
    }
    case Change::kInsertLine:
    case Change::kDeleteLine: {
      bool insert = (c.kind == Change::kInsertLine) == forwards;
      if (insert) {
        Line line = BlankLine();
        if (c.kind == Change::kDeleteLine) std::copy(c.before.begin(), c.before.end(), line.begin());
        e.lines.insert(e.lines.begin() + c.line - 1, line);
      } else {
        e.lines.erase(e.lines.begin() + c.line - 1);
      }
      break;
    }
  }
  e.view = forwards ? c.view_after : c.view_before;
  e.modified = true;
}

}  // namespace

void EndStep(Editor& e) {
  e.group = 0;
  e.run = Editor::Run::kNone;
}

bool Undo(Editor& e) {
  EndStep(e);
  if (e.undo.empty()) return false;
  const uint32_t group = e.undo.back().group;
  while (!e.undo.empty() && e.undo.back().group == group) {
    Apply(e, e.undo.back(), false);
    e.redo.push_back(std::move(e.undo.back()));
    e.undo.pop_back();
  }
  return true;
}

bool Redo(Editor& e) {
  EndStep(e);
  if (e.redo.empty()) return false;
  const uint32_t group = e.redo.back().group;
  while (!e.redo.empty() && e.redo.back().group == group) {
    Apply(e, e.redo.back(), true);
    e.undo.push_back(std::move(e.redo.back()));
    e.redo.pop_back();
  }
  return true;
}

KeyResult EditKey(Editor& e, uint16_t key) {
  uint8_t ch = static_cast<uint8_t>(key & 0xFF);
  uint8_t scan = static_cast<uint8_t>(key >> 8);
  if (ch == 0) return Move(e, scan);
  if ((ch >= 32 && ch <= 126) || (ch >= 128 && ch <= 253)) return TypeCharacter(e, ch);
  switch (ch) {
    case kBackspace: return Backspace(e);
    case kEnter: return NewLine(e);
    case kCtrlBackspace: return DeleteLine(e);
    case kCtrlZ: return Undo(e) ? KeyResult::kHandled : KeyResult::kBeep;
    case kCtrlY: return Redo(e) ? KeyResult::kHandled : KeyResult::kBeep;
    default: return KeyResult::kIgnored;
  }
}

namespace {
bool WordCharacter(uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == 0xA4 ||
         c == 0xA5;
}
}  // namespace

std::string WordAtCursor(const Editor& e) {
  constexpr size_t kTopicLength = 20;
  const Line& line = e.CurrentLine();
  int at = e.view.column;
  uint8_t c = line[at - 1];
  std::string topic(1, static_cast<char>(WordCharacter(c) ? c : 0xF5));
  for (int i = at + 1; i <= kLineWidth && topic.size() < kTopicLength && WordCharacter(line[i - 1]); ++i)
    topic.push_back(static_cast<char>(line[i - 1]));
  for (int i = at - 1; i >= 1 && topic.size() < kTopicLength && WordCharacter(line[i - 1]); --i)
    topic.insert(topic.begin(), static_cast<char>(line[i - 1]));
  return topic;
}

}  // namespace edvxr
