/*
 * Draws the editor by writing character and attribute bytes straight into text memory: the status
 * row, the title, the text rows with per-character colouring, and a modal notice box. NextState is
 * a small state machine whose state indexes kStateColours, so a cell's colour depends on the
 * characters before it in the shown part of its row. NoticeBox saves the screen, window and
 * attribute, waits for one key, then restores all three.
 */
#include <algorithm>
#include <string>

#include "editor/editor.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace edvxr {
namespace con = pc::console;

// This holds one attribute per colouring state; NextState returns only 0 to 7, so every state has
// an entry.
const std::array<uint8_t, 8> kStateColours = {0x1F, 0x1C, 0x1E, 0x1A, 0x17, 0x1D, 0x12, 0x15};

namespace {

constexpr uint8_t kPlain = 0x1F;
constexpr int kStatusRow = 23;

// Columns and rows count from 1, and each cell is two bytes, character then attribute. With 80
// columns, column 1 of row 2 is at byte 160.
uint8_t* Cell(int column, int row) {
  return pc::TextMemory() + ((row - 1) * pc::kTextColumns + (column - 1)) * 2;
}

void PutText(int column, int row, std::string_view text, uint8_t attr) {
  uint8_t* cell = Cell(column, row);
  for (char c : text) {
    *cell++ = static_cast<uint8_t>(c);
    *cell++ = attr;
  }
}

// Colouring restarts in state 0 at the first shown column, so it depends only on the visible part.
// Rows past the text and cells past the shown columns are blanked in kPlain.
void DrawRow(const Editor& e, int row, int n) {
  uint8_t* cell = Cell(kWindowLeft, row);
  int shown = 0;
  if (n <= e.LineCount()) {
    const Line& line = e.lines[n - 1];
    int state = 0;
    int first = e.view.scroll;
    // The last shown column is capped at kLastShownColumn even when the view is scrolled near the
    // line's end.
    int last = std::min(first + kShownColumns - 1, kLastShownColumn);
    for (int c = first; c <= last; ++c, ++shown) {
      uint8_t ch = line[c - 1];
      state = NextState(e.colouring, state, ch);
      *cell++ = ch;
      *cell++ = kStateColours[state];
    }
  }
  for (int c = shown; c < kWindowRight - kWindowLeft + 1; ++c) {
    *cell++ = ' ';
    *cell++ = kPlain;
  }
}

}  // namespace

// In processes mode a ';' holds state 4 for the rest of the row. A space keeps states 3, 5 and 7
// and resets the others. Digits give 2 except after '@' or '#', so "@12" stays 1 throughout while
// "x 12" gives 0, 0, 2, 2. In definitions mode only the braces themselves get state 6.
int NextState(Colouring mode, int state, uint8_t c) {
  switch (mode) {
    case Colouring::kProcesses:
      if (c == ';') return 4;
      if (state == 4) return 4;
      switch (c) {
        case '\\': return 5;
        case '-': return 3;
        case '#': return 7;
        case '@': return 1;
        case ' ': return (state == 3 || state == 5 || state == 7) ? state : 0;
        default: break;
      }
      if (c >= '0' && c <= '9' && state != 1 && state != 7) return 2;
      return state;
    case Colouring::kConstants: return c == ';' ? 4 : state;
    case Colouring::kDefinitions: return (c == '{' || c == '}') ? 6 : 0;
    case Colouring::kNone: break;
  }
  return 0;
}

void DrawTitle(std::string_view title) {
  int length = static_cast<int>(title.size());
  // The title is centred on column 40 with a blank on each side; a 10-character title covers 12
  // cells from column 34.
  PutText(40 - (length + 2) / 2, 2, " " + std::string(title) + " ", kPlain);
}

void DrawScreen(const Editor& e) {
  const Position& v = e.view;
  if (e.modified) PutText(4, kStatusRow, "\x0F", kPlain);
  std::string place = " " + std::to_string(v.line) + ":" + std::to_string(v.column) + " \xCD\xCD\xCD\xCD\xCD";
  PutText(6, kStatusRow, place, kPlain);
  PutText(25, kStatusRow, e.insert ? " Insertar " : std::string(10, '\xCD'), kPlain);
  for (int i = 0; i < kShownRows; ++i) DrawRow(e, kWindowTop + i, v.top + i);
  // The cursor's coordinates are zero-based: the row comes from line minus top, the column from
  // column minus scroll.
  pc::SetCursorPosition(kWindowTop - 1 + v.line - v.top, kWindowLeft - 1 + v.column - v.scroll);
  tk::CursorOn();
}

void EditorBeep() {
  pc::Sound(100);
  pc::Delay(150);
  pc::NoSound();
}

// The box is as wide as the longest line plus four and is centred near column 41, row 12. The key
// that dismissed it is returned, so callers can read it as an answer.
uint16_t NoticeBox(const std::vector<std::string>& lines) {
  size_t width = 0;
  for (const std::string& l : lines) width = std::max(width, l.size());
  int w = static_cast<int>(width) + 4;
  int h = static_cast<int>(lines.size()) + 2;
  int x = 41 - w / 2;
  int y = 12 - h / 2;
  tk::SavedScreen saved;
  tk::SetSavedSize(pc::kTextColumns, pc::kTextRows, saved);
  tk::SaveScreen(saved);
  int left, top, right, bottom;
  con::WindowBounds(&left, &top, &right, &bottom);
  uint8_t attr = con::TextAttr();
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x4E);
  tk::DrawFrame(x, y, w, h, tk::DoubleFrame);
  for (size_t i = 0; i < lines.size(); ++i)
    PutText(x + 1, y + 1 + static_cast<int>(i), " " + tk::PadRight(lines[i], width) + " ", 0x4E);
  tk::CursorOff();
  uint16_t key = pc::ReadKey();
  tk::RestoreScreen(saved);
  con::Window(left, top, right, bottom);
  con::TextAttr(attr);
  return key;
}

}  // namespace edvxr
