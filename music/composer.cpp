/*
 * Keyboard, mouse and screen handling for a pattern editor working on an Editor and its
 * music::Song. HandleKey splits a key into a character (piano keys, row edits, tempo, octave and
 * step) or an extended scan code (dialogs, cursor, pages, blocks), and HandleClick turns clicks on
 * the menu, grid and status line into the same changes or into a scan code for HandleKey. Handlers
 * change shared Editor state: cursor row and channel, first visible row, block marks and the
 * unsaved flag. Each page names a pattern through song.pages; a page naming 0 gets a pattern on
 * its first write. DrawTitleAndMenu and DrawEditor write straight into text memory through Put.
 */
#include "composer.h"

#include <algorithm>
#include <cstring>

#include "fm_access.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "toolkit/dialog.h"

namespace pautas {
namespace {

using music::Cell;
using music::kBreakMark;
using music::kNoteEmpty;
using music::kNoteSilence;
using music::kRows;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kCtrlBackspace = 127;
constexpr uint8_t kOrdinal = 0xA7;  // º, left of the digit row on a Spanish keyboard
constexpr uint8_t kLowerEnye = 0xA4;
constexpr uint8_t kUpperEnye = 0xA5;
constexpr uint8_t kLeftArrow = 27;
constexpr uint8_t kSquare = 0xFE;
constexpr uint8_t kDownArrow = 31;
constexpr uint8_t kUpArrow = 30;
constexpr size_t kStatusLeftWidth = 41;  // up to the page field, which starts at column 42

// Scan codes arrive in the high byte of a key whose low byte is 0.
enum Scan : uint8_t {
  kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41,
  kF9 = 0x43, kF10 = 0x44, kAltF4 = 0x6B, kAltI = 0x17, kAltX = 0x2D, kAltB = 0x30,
  kAltU = 0x16, kAltC = 0x2E, kAltD = 0x20, kDel = 0x53, kIns = 0x52, kRight = 0x4D,
  kLeft = 0x4B, kEnd = 0x4F, kHome = 0x47, kDown = 0x50, kUp = 0x48, kPgDn = 0x51,
  kPgUp = 0x49, kCtrlPgDn = 0x76, kCtrlPgUp = 0x84,
};

// Builds a key with the scan code in the high byte and 0 in the low one, the form HandleKey sends
// to HandleExtended.
constexpr Key Extended(uint8_t scan) { return static_cast<Key>(scan << 8); }

// note is the code stored in a cell (1 to 12, as NoteName names them) and offset the octaves added
// to the song's default octave.
struct PianoEntry {
  uint8_t character;
  uint8_t note;
  int8_t offset;
};
// Lower letter row: the default octave's white keys, the row above them its
// black keys; the upper letter row and the digits: one octave higher.
constexpr PianoEntry kPiano[] = {
    {'Z', 12, -1}, {'X', 2, 0},  {'C', 4, 0},  {'V', 5, 0},  {'B', 7, 0},  {'N', 9, 0},
    {'M', 11, 0},  {',', 12, 0}, {'.', 2, 1},  {'S', 1, 0},  {'D', 3, 0},  {'G', 6, 0},
    {'H', 8, 0},   {'J', 10, 0}, {'L', 1, 1},  {kUpperEnye, 3, 1},         {'Q', 12, 0},
    {'W', 2, 1},   {'E', 4, 1},  {'R', 5, 1},  {'T', 7, 1},  {'Y', 9, 1},  {'U', 11, 1},
    {'I', 12, 1},  {'O', 2, 2},  {'P', 4, 2},  {'2', 1, 1},  {'3', 3, 1},  {'5', 6, 1},
    {'6', 8, 1},   {'7', 10, 1}, {'9', 1, 2},  {'0', 3, 2},
};

// Patterns stay 1..N without gaps, as a project file numbers them.
void EnsurePattern(music::Song& s, int number) {
  for (int i = 1; i <= number; ++i)
    if (!s.patterns[i]) s.patterns[i] = std::make_unique<music::Pattern>();
}

// The pattern to edit. A page of a foreign file that names no pattern gets
// a new one as soon as something is written on it.
music::Pattern& CurrentPattern(Editor& ed) {
  // Writes go to the pattern the current page names, created on demand. When all pattern numbers
  // are used, a static scratch pattern, reset on each call, takes the write and the page stays at
  // 0.
  music::Song& s = ed.song;
  uint8_t& number = s.pages[s.current_page];
  if (number == 0) {
    int n = s.PatternCount() + 1;
    static music::Pattern scratch;
    if (n > music::kMaxPatterns) return scratch = music::Pattern{};
    number = static_cast<uint8_t>(n);
  }
  EnsurePattern(s, number);
  return *s.patterns[number];
}

// Drawing uses this so that it never creates a pattern; a page without one shows the static empty
// pattern.
const music::Pattern& ShownPattern(const Editor& ed) {
  static const music::Pattern empty;
  const music::Pattern* p = ed.song.PagePattern(ed.song.current_page);
  return p ? *p : empty;
}

int CurrentPatternNumber(const Editor& ed) { return ed.song.pages[ed.song.current_page]; }

// Instruments are indexed by channel - 1; notes and silences are entered only on channels that
// have one.
bool HasInstrument(const Editor& ed) { return ed.song.instruments[ed.cursor_channel - 1] != 0; }

// Moves down by song.increment, never past kRows, and scrolls so the cursor is at most on the last
// visible line.
void Advance(Editor& ed) {
  ed.cursor_row = std::min(kRows, ed.cursor_row + ed.song.increment);
  if (ed.cursor_row - ed.first_row >= kGridLines) ed.first_row = ed.cursor_row - (kGridLines - 1);
}

// Previews the note on the FM chip, stopping the channel's previous note first. A kNoteC is stored
// one octave higher, and a cell carrying the break mark keeps it by adding kBreakMark to the new
// code.
void EnterNote(Editor& ed, uint8_t note, int offset) {
  auto octave = static_cast<uint8_t>(ed.song.default_octave + offset);  // -1 wraps to 255
  if (ed.fm_present) {
    music::FmNoteOff(music::FmForm::kComposer, ed.cursor_channel);
    music::FmNoteOn(music::FmForm::kComposer, ed.cursor_channel, octave, note);
  }
  if (note == music::kNoteC) ++octave;
  music::Pattern& p = CurrentPattern(ed);
  Cell cell = p.Get(ed.cursor_channel, ed.cursor_row);
  if (cell.note >= kBreakMark) note = static_cast<uint8_t>(note + kBreakMark);
  p.Set(ed.cursor_channel, ed.cursor_row, {octave, note});
  ed.unsaved = true;
  Advance(ed);
}

// Silence and clear keep the break mark and the octave byte.
void SetNoteCode(Editor& ed, uint8_t code) {
  music::Pattern& p = CurrentPattern(ed);
  Cell cell = p.Get(ed.cursor_channel, ed.cursor_row);
  cell.note = cell.note >= kBreakMark ? static_cast<uint8_t>(code + kBreakMark) : code;
  p.Set(ed.cursor_channel, ed.cursor_row, cell);
  // The note being previewed on this channel stops with it.
  if (ed.fm_present) music::FmNoteOff(music::FmForm::kComposer, ed.cursor_channel);
  ed.unsaved = true;
  Advance(ed);
}

// Shifts one channel's rows below row up by one and clears the last row; rows run from 1 to kRows.
void DeleteRow(music::Pattern& p, int channel, int row) {
  for (int r = row; r < kRows; ++r) p.Set(channel, r, p.Get(channel, r + 1));
  p.Set(channel, kRows, Cell{});
}

// Shifts rows from row down by one; the cell at kRows is lost and row becomes empty.
void InsertRow(music::Pattern& p, int channel, int row) {
  for (int r = kRows; r > row; --r) p.Set(channel, r, p.Get(channel, r - 1));
  p.Set(channel, row, Cell{});
}

// The break mark lives only in channel 1, as kBreakMark added to the note code, so toggling keeps
// the note itself.
void ToggleBreak(Editor& ed) {
  music::Pattern& p = CurrentPattern(ed);
  Cell cell = p.Get(1, ed.cursor_row);
  cell.note = cell.note < kBreakMark ? static_cast<uint8_t>(cell.note + kBreakMark)
                                     : static_cast<uint8_t>(cell.note - kBreakMark);
  p.Set(1, ed.cursor_row, cell);
  ed.unsaved = true;
}

void ToRowOne(Editor& ed) {
  ed.cursor_channel = 1;
  ed.cursor_row = 1;
}

// Page 255 is the last. A new page naming no pattern takes the previous page's pattern number, and
// last_page grows to include it.
void NextPage(Editor& ed) {
  music::Song& s = ed.song;
  if (s.current_page == 255) return;
  ++s.current_page;
  if (s.pages[s.current_page] == 0) {
    s.pages[s.current_page] = s.pages[s.current_page - 1];
    ed.unsaved = true;
  }
  if (s.last_page < s.current_page) {
    s.last_page = s.current_page;
    ed.unsaved = true;
  }
}

void PreviousPage(Editor& ed) {
  if (ed.song.current_page != 0) --ed.song.current_page;
}

// block_start 0 means no block, since rows start at 1. The first press anchors start, channel and
// pattern; later presses on the same channel set the end, swapped so start <= end, and presses on
// another channel are ignored.
void MarkBlock(Editor& ed) {
  if (ed.block_start == 0) {
    ed.block_start = ed.cursor_row;
    ed.block_channel = ed.cursor_channel;
    ed.block_pattern = CurrentPatternNumber(ed);
  } else if (ed.cursor_channel == ed.block_channel) {
    ed.block_end = ed.cursor_row;
    if (ed.block_end < ed.block_start) std::swap(ed.block_start, ed.block_end);
  }
}

// Needs a finished block and room for all its rows below the cursor. Cells are copied out first
// because source and target can be the same pattern and channel.
void CopyBlock(Editor& ed) {
  if (ed.block_end == 0) return;
  int n = ed.block_end - ed.block_start + 1;
  if (ed.cursor_row + n - 1 > kRows) return;
  const music::Pattern* from = ed.song.patterns[ed.block_pattern].get();
  if (from == nullptr) return;
  std::array<Cell, kRows> cells;  // the block may overlap its target
  for (int i = 0; i < n; ++i) cells[i] = from->Get(ed.block_channel, ed.block_start + i);
  music::Pattern& to = CurrentPattern(ed);
  for (int i = 0; i < n; ++i) to.Set(ed.cursor_channel, ed.cursor_row + i, cells[i]);
  ed.unsaved = true;
}

// Clears the block's rows on its channel in the pattern being edited, then drops the marks.
void EraseBlock(Editor& ed) {
  if (ed.block_end == 0) return;
  int n = ed.block_end - ed.block_start + 1;
  music::Pattern& p = CurrentPattern(ed);
  for (int i = 0; i < n; ++i) p.Set(ed.block_channel, ed.block_start + i, Cell{});
  ed.block_start = ed.block_end = 0;
  ed.unsaved = true;
}

// Piano keys are tried first, so their letters never reach the switch; false means the character
// has no use. Tempo stays in 1 to 99, default octave 0 to 5, increment 1 to 12, and only increment
// changes leave unsaved alone.
bool HandleCharacter(Editor& ed, uint8_t c) {
  music::Song& s = ed.song;
  uint8_t note = 0;
  int offset = 0;
  if (PianoKey(c, &note, &offset)) {
    if (HasInstrument(ed)) EnterNote(ed, note, offset);
    return true;
  }
  switch (c) {
    case kEsc:
      if (ExitDialog(ed)) ed.quit = true;
      return true;
    case ' ':
      if (HasInstrument(ed)) SetNoteCode(ed, kNoteSilence);
      return true;
    case kBackspace:
      DeleteRow(CurrentPattern(ed), ed.cursor_channel, ed.cursor_row);
      ed.unsaved = true;
      return true;
    case kCtrlBackspace:
      for (int ch = 1; ch <= music::kChannels; ++ch) DeleteRow(CurrentPattern(ed), ch, ed.cursor_row);
      ed.unsaved = true;
      return true;
    case kOrdinal:
      ToggleBreak(ed);
      return true;
    case '[':
      if (s.tempo > 1) --s.tempo, ed.unsaved = true;
      return true;
    case ']':
      if (s.tempo < 99) ++s.tempo, ed.unsaved = true;
      return true;
    case '+':
      if (s.default_octave < 5) ++s.default_octave, ed.unsaved = true;
      return true;
    case '-':
      if (s.default_octave > 0) --s.default_octave, ed.unsaved = true;
      return true;
    case '*':
      if (s.increment < 12) ++s.increment;
      return true;
    case '/':
      if (s.increment > 1) --s.increment;
      return true;
  }
  return false;
}

// Ins advances the cursor after inserting; F10 inserts on every channel and leaves the cursor
// where it is.
void HandleExtended(Editor& ed, uint8_t scan) {
  switch (scan) {
    case kF1: HelpDialog(ed); break;
    case kF2: SaveProjectDialog(ed); break;
    case kF3: LoadProjectDialog(ed); break;
    case kF4: PlaySbm(ed, music::PlayMode::kFromCurrentPage); break;
    case kF5: SaveExportDialog(ed, Export::kSbm); break;
    case kF6: SaveExportDialog(ed, Export::kSnd); break;
    case kF7: ExportWavDialog(ed); break;
    case kF9: PlaySnd(ed); break;
    case kAltF4:
      if (ed.fm_present) PlaySbm(ed, music::PlayMode::kCurrentPage);
      else tk::Beep();
      break;
    case kAltI: InstrumentDialog(ed); break;
    case kDel: SetNoteCode(ed, kNoteEmpty); break;
    case kIns:
      InsertRow(CurrentPattern(ed), ed.cursor_channel, ed.cursor_row);
      ed.unsaved = true;
      Advance(ed);
      break;
    case kF10:
      for (int ch = 1; ch <= music::kChannels; ++ch) InsertRow(CurrentPattern(ed), ch, ed.cursor_row);
      ed.unsaved = true;
      break;
    case kAltX:
      if (ed.cursor_channel == 1) ToggleBreak(ed);
      break;
    case kRight: ed.cursor_channel = std::min(music::kChannels, ed.cursor_channel + 1); break;
    case kLeft: ed.cursor_channel = std::max(1, ed.cursor_channel - 1); break;
    case kEnd: ed.cursor_channel = music::kChannels; break;
    case kHome: ed.cursor_channel = 1; break;
    case kDown:
      if (ed.cursor_row < kRows) {
        ++ed.cursor_row;
        // Scrolls one line when the cursor passes the last visible line.
        if (ed.cursor_row > ed.first_row + kGridLines - 1) ++ed.first_row;
      }
      break;
    case kUp:
      if (ed.cursor_row > 1) {
        --ed.cursor_row;
        if (ed.cursor_row < ed.first_row) ed.first_row = ed.cursor_row;
      }
      break;
    case kPgDn:
      ed.cursor_row = std::min(kRows, ed.cursor_row + kGridLines);
      if (ed.cursor_row - ed.first_row > kGridLines - 1) ed.first_row = ed.cursor_row - (kGridLines - 1);
      break;
    case kPgUp:
      // Moves up a page, or to row 1 when that would go below it.
      ed.cursor_row = ed.cursor_row <= kGridLines ? 1 : ed.cursor_row - kGridLines;
      if (ed.cursor_row < ed.first_row) ed.first_row = ed.cursor_row;
      break;
    case kCtrlPgDn: NextPage(ed); break;
    case kCtrlPgUp: PreviousPage(ed); break;
    case kAltB: MarkBlock(ed); break;
    case kAltU: ed.block_channel = ed.block_start = ed.block_end = ed.block_pattern = 0; break;
    case kAltC: CopyBlock(ed); break;
    case kAltD: EraseBlock(ed); break;
  }
}

// ---- screen ----

void Put(int column, int row, std::string_view text, uint8_t attr) {
  uint8_t* mem = pc::TextMemory();
  for (size_t i = 0; i < text.size() && column + static_cast<int>(i) <= pc::kTextColumns; ++i) {
    int o = ((row - 1) * pc::kTextColumns + column - 1 + static_cast<int>(i)) * 2;
    mem[o] = static_cast<uint8_t>(text[i]);
    mem[o + 1] = attr;
  }
}

// Fills from column to the right edge with spaces in attr.
void ClearFrom(int column, int row, uint8_t attr) {
  if (column > pc::kTextColumns) return;
  Put(column, row, std::string(pc::kTextColumns - column + 1, ' '), attr);
}

// Never cuts: (5, 3) gives "  5" and (1234, 3) gives "1234".
std::string RightAligned(int value, int width) {
  std::string s = std::to_string(value);
  return s.size() >= static_cast<size_t>(width) ? s : std::string(width - s.size(), ' ') + s;
}

std::string NoteName(uint8_t code) {
  static const char* const kNames[] = {"C#", "D ", "D#", "E ", "F ", "F#", "G ", "G#", "A ", "A#", "B ", "C "};
  if (code >= 1 && code <= 12) return kNames[code - 1];
  if (code == kNoteEmpty) return "--";
  if (code == kNoteSilence) return {static_cast<char>(kSquare), static_cast<char>(kSquare)};
  if (code == music::kNoteShownX) return "XX";
  return "??";  // a code no composer writes, from a foreign file
}

// Octave 255, the wrapped -1, gives "255" and is cut to "25".
std::string OctaveText(uint8_t code, uint8_t octave) {
  if (code == kNoteEmpty) return "--";
  if (code == kNoteSilence) return {static_cast<char>(kSquare), static_cast<char>(kSquare)};
  if (code == music::kNoteShownX) return "XX";
  // Two columns: octaves of 10 and more (only from foreign files) fill both.
  return octave < 10 ? " " + std::to_string(octave) : RightAligned(octave, 2).substr(0, 2);
}

// Marks show only on the block's channel and while the shown page names block_pattern; with only a
// start marked, just that row.
bool InBlock(const Editor& ed, int channel, int row) {
  if (ed.block_start == 0 || channel != ed.block_channel) return false;
  if (CurrentPatternNumber(ed) != ed.block_pattern) return false;
  int last = ed.block_end == 0 ? ed.block_start : ed.block_end;
  return row >= ed.block_start && row <= last;
}

// Each channel's field is "  N-II  " cut to kFieldWidth, so it stands over its channel in the
// grid.
void DrawHeader(const Editor& ed) {
  std::string line = "    ";
  // An instrument of 100 or more (only from a foreign file) takes one of
  // the field's trailing spaces, so the fields stay over their channels.
  for (int ch = 1; ch <= music::kChannels; ++ch)
    line += ("  " + std::to_string(ch) + "-" + RightAligned(ed.song.instruments[ch - 1], 2) + "  ").substr(0, kFieldWidth);
  Put(1, 3, line, kAttrGrid);
  ClearFrom(static_cast<int>(line.size()) + 1, 3, kAttrGrid);
}

// The header's fields have no room for names: they stand on the line below
// the grid, each under its channel.
void DrawInstrumentNames(const Editor& ed) {
  ClearFrom(1, kGridTop + kGridLines, kAttrGrid);
  for (int ch = 1; ch <= music::kChannels; ++ch) {
    uint8_t n = ed.song.instruments[ch - 1];
    if (n == 0) continue;
    // Cut to kFieldWidth - 1 so a space stays between neighbouring names.
    std::string name = ed.instrument_names[n].substr(0, kFieldWidth - 1);
    Put(kFieldColumn + kFieldWidth * (ch - 1), kGridTop + kGridLines, name, kAttrGrid);
  }
}

// For each visible line: the row number in 4 columns, then per channel the note and octave in the
// cell's attribute and a 4-column tail whose first column shows kLeftArrow on a break mark. A
// block cell under the cursor gets kAttrBlockCursor, ahead of kAttrCursor.
void DrawGrid(const Editor& ed) {
  const music::Pattern& p = ShownPattern(ed);
  for (int line = 0; line < kGridLines; ++line) {
    int row = ed.first_row + line;
    int y = kGridTop + line;
    Put(1, y, " " + RightAligned(row, 4) + " ", kAttrGrid);
    for (int ch = 1; ch <= music::kChannels; ++ch) {
      int x = kFieldColumn + kFieldWidth * (ch - 1);
      std::string tail = "    ";
      Cell cell = p.Get(ch, row);
      uint8_t code = cell.note;
      if (code >= kBreakMark) {
        code = static_cast<uint8_t>(code - kBreakMark);
        tail[0] = static_cast<char>(kLeftArrow);
      }
      bool cursor = ch == ed.cursor_channel && row == ed.cursor_row;
      uint8_t attr = kAttrGrid;
      if (InBlock(ed, ch, row)) attr = cursor ? kAttrBlockCursor : kAttrBlock;
      else if (cursor) attr = kAttrCursor;
      Put(x, y, NoteName(code) + OctaveText(code, cell.octave), attr);
      Put(x + 4, y, tail, kAttrGrid);
    }
    ClearFrom(kFieldColumn + kFieldWidth * music::kChannels, y, kAttrGrid);
  }
}

void DrawStatus(const Editor& ed) {
  const music::Song& s = ed.song;
  // Normally left is exactly 41 bytes: 12 up to the octave, one digit, 9 + 2 for tempo and 15 + 2
  // for increment.
  std::string left = " \xB3 Escala : " + std::to_string(s.default_octave) + "\xB3 Tempo :" +
                     RightAligned(s.tempo, 2) + "\xB3 Incremento : " + RightAligned(s.increment, 2);
  // The page and pattern arrows must stay in their columns for the mouse: an
  // octave or tempo wider than its field (only from a foreign file) takes
  // the spaces after the labels' colons.
  struct Squeeze {
    std::string_view label;
    size_t space;  // position of the space to drop within the label
  } static constexpr kSqueezes[] = {{"Escala : ", 8}, {"Tempo :", 5}, {"Escala :", 6}};
  // Removes at most one space per label, in order, until left fits: an octave of 12 makes left 42,
  // and the first squeeze drops the space after "Escala :"; the third label matches only once that
  // space is gone.
  for (const Squeeze& q : kSqueezes) {
    if (left.size() <= kStatusLeftWidth) break;
    size_t at = left.find(q.label);
    if (at != std::string::npos) left.erase(at + q.space, 1);
  }
  // HandleClick's columns 55, 56, 70, 71 and 75 to 77 are places in this line.
  std::string line = left + " \xB3 P\xA0gina:" + RightAligned(s.current_page, 3) + " " +
                     static_cast<char>(kDownArrow) + static_cast<char>(kUpArrow) + "\xB3Pattern:" +
                     RightAligned(CurrentPatternNumber(ed), 3) + " " + static_cast<char>(kDownArrow) +
                     static_cast<char>(kUpArrow) + " \xB3[" + RightAligned(s.last_page, 3) + "]";
  Put(1, kStatusRow, line, kAttrStatus);
  ClearFrom(static_cast<int>(line.size()) + 1, kStatusRow, kAttrStatus);
}

// ---- mouse and the last page ----

void WaitRelease() {
  for (;;) {
    int x, y, b;
    pc::MouseState(&x, &y, &b);
    if ((b & 3) == 0) return;
  }
}

// The line editor of the last-page field: always inserting, no idle test.
std::string EditShortLine(int maximum) {
  std::string text;
  size_t pos = 0;
  int col0 = pc::console::WhereX(), row0 = pc::console::WhereY();
  bool first = true;
  for (;;) {
    pc::console::GotoXY(col0, row0);
    pc::console::Write(text + std::string(maximum - text.size(), ' '));
    pc::console::GotoXY(col0 + static_cast<int>(pos), row0);
    uint16_t k = pc::ReadKey();
    auto c = static_cast<uint8_t>(k & 0xFF);
    auto scan = static_cast<uint8_t>(k >> 8);
    bool was_first = first;
    first = false;
    if (c == 9 || c == 13 || c == 27 || (c == 0 && scan == 0x0F)) return text;
    if (c == 0) {
      if (scan == kDel) {
        if (was_first) text.clear(), pos = 0;
        else if (pos < text.size()) text.erase(pos, 1);
      } else if (scan == kLeft) {
        if (pos > 0) --pos; else tk::Beep();
      } else if (scan == kRight) {
        if (pos < text.size()) ++pos; else tk::Beep();
      } else if (scan == kHome) {
        pos = 0;
      } else if (scan == kEnd) {
        pos = text.size();
      }
    } else if (c == kBackspace) {
      if (pos > 0) text.erase(--pos, 1);
    } else if (c >= 32) {
      if (static_cast<int>(text.size()) < maximum) {
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
        text.insert(pos++, 1, static_cast<char>(c));
      } else {
        tk::Beep();
      }
    }
  }
}

// The field starts at screen column 76 of the status row. Only digits count, taken modulo 256, so
// "300" gives page 44, and it is accepted only when that page names a pattern; otherwise beep and
// keep last_page.
void EditLastPage(Editor& ed) {
  if (ed.mouse) pc::MouseHide();
  pc::console::Window(1, 1, 80, 25);
  pc::console::TextAttr(kAttrStatus);
  pc::console::GotoXY(76, kStatusRow);
  tk::CursorOn();
  std::string text = EditShortLine(3);
  tk::CursorOff();
  bool digits = !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
  int page = digits ? std::stoi(text) % 256 : -1;
  if (page >= 0 && ed.song.pages[page] != 0) {
    if (ed.song.last_page != page) ed.unsaved = true;
    ed.song.last_page = static_cast<uint8_t>(page);
  } else {
    tk::Beep();
  }
  pc::console::TextAttr(kAttrGrid);
  if (ed.mouse) pc::MouseShow();
}

}  // namespace

// Folds a-z and ñ to upper case, then searches kPiano; note and offset are set only on a match.
bool PianoKey(uint8_t character, uint8_t* note, int* offset) {
  if (character >= 'a' && character <= 'z') character = static_cast<uint8_t>(character - 'a' + 'A');
  if (character == kLowerEnye) character = kUpperEnye;
  for (const PianoEntry& e : kPiano) {
    if (e.character == character) {
      *note = e.note;
      *offset = e.offset;
      return true;
    }
  }
  return false;
}

// A nonzero low byte is a character; otherwise the high byte is a scan code.
void HandleKey(Editor& ed, Key key) {
  auto c = static_cast<uint8_t>(key & 0xFF);
  if (c != 0) HandleCharacter(ed, c);
  else HandleExtended(ed, static_cast<uint8_t>(key >> 8));
}

// Mouse x and y are one less than the 1-based columns and rows Put uses: the menu on row 2 is y ==
// 1. Returns a key for the caller to handle, or 0 when the click was handled here or ignored.
Key HandleClick(Editor& ed, int x, int y, bool* wait_release) {
  *wait_release = false;
  if (y == 1) {
    struct Area {
      int from, to;
      uint8_t scan;
    } static constexpr kMenu[] = {{0, 6, kF1},   {8, 15, kF2},  {17, 24, kF3},    {26, 32, kF4},
                                  {34, 46, kAltF4}, {48, 56, kF5}, {58, 66, kF6}, {68, 78, kF9}};
    // kMenu's ranges are the items' spans as DrawTitleAndMenu lays them out: "F1Ayuda" covers
    // columns 1 to 7, that is x 0 to 6.
    for (const Area& a : kMenu) {
      if (x >= a.from && x <= a.to) {
        // A dialog opened by a click must not open again while the button
        // is still down when it closes.
        *wait_release = true;
        return Extended(a.scan);
      }
    }
    return 0;
  }
  if (y >= kGridTop - 1 && y <= kGridTop + kGridLines - 2) {
    // Row = first_row + y - (kGridTop - 1), at most kRows; x below 6 is channel 1, then one
    // channel per kFieldWidth columns.
    ed.cursor_row = std::min(kRows, ed.first_row + y - (kGridTop - 1));
    ed.cursor_channel = x < 6 ? 1 : std::min(music::kChannels, (x - 6) / kFieldWidth + 1);
    return 0;
  }
  if (y != kStatusRow - 1) return 0;
  music::Song& s = ed.song;
  if (x == 55 || x == 56) {
    // The cursor goes to row 1 before the page changes; waiting for release makes one click move
    // one page.
    ToRowOne(ed);
    WaitRelease();
    if (x == 55) NextPage(ed);
    else PreviousPage(ed);
  } else if (x == 70) {
    // Pattern numbers go up to 255; EnsurePattern fills the gap below the new number so numbering
    // has no holes.
    uint8_t& number = s.pages[s.current_page];
    if (number != 255) {
      ++number;
      EnsurePattern(s, number);
      ed.unsaved = true;
      ToRowOne(ed);
      WaitRelease();
    }
  } else if (x == 71) {
    uint8_t& number = s.pages[s.current_page];
    // A page without pattern (0) has none below it either.
    if (number > 1) {
      --number;
      EnsurePattern(s, number);
      ed.unsaved = true;
      ToRowOne(ed);
      WaitRelease();
    }
  } else if (x >= 75 && x <= 77) {
    EditLastPage(ed);
  }
  return 0;
}

void DrawTitleAndMenu() {
  // Row 1 holds the title, cleared to the right edge.
  Put(1, 1, std::string(23, ' ') + "COMPOSITOR DE FICHEROS SBM   v2.0", kAttrTitle);
  ClearFrom(57, 1, kAttrTitle);
  struct Item {
    const char* key;
    const char* text;
  } static constexpr kItems[] = {{"1", "Ayuda"},  {"2", "Grabar"},   {"3", "Cargar"},   {"4", "Tocar"},
                                 {"Alt-F4", "Pattern"}, {"5", "Gr. SBM"}, {"6", "Gr. SND"}, {"9", "Tocar SND "}};
  int x = 1;
  bool first = true;
  for (const Item& it : kItems) {
    // Each item after the first starts with a separator, and single-character keys get an "F"
    // prefix.
    if (!first) Put(x++, 2, "\xB3", 0x4F);
    first = false;
    std::string key = it.key;
    if (key.size() == 1) key = "F" + key;
    Put(x, 2, key, 0x4E);
    x += static_cast<int>(key.size());
    Put(x, 2, it.text, 0x4F);
    x += static_cast<int>(std::strlen(it.text));
  }
}

// Title and menu are drawn separately by DrawTitleAndMenu.
void DrawEditor(const Editor& ed) {
  DrawHeader(ed);
  DrawGrid(ed);
  DrawInstrumentNames(ed);
  DrawStatus(ed);
}

}  // namespace pautas
