// The DOS console on the machine's text screen.
#include "pc/console.h"

#include <algorithm>

#include "machine_state.h"
#include "pc/cp850.h"
#include "pc/machine.h"

namespace pc::console {
namespace {

// A program's console settings: its own, not the machine's (the cursor is).
int g_left = 1, g_top = 1, g_right = kTextColumns, g_bottom = kTextRows;
// Attribute byte stored with every character PutCell writes, so scrolled-in blanks and cleared
// cells take the attribute set last by TextAttr.
uint8_t g_attr = 0x07;
// -1 when empty. ReadChar fills it from the high byte of a key whose low byte is 0 and returns it
// on the next call.
int g_pending_scan = -1;  // second half of an extended key for ReadChar

// Takes 1-based screen coordinates. Each cell is two bytes, character then attribute, so column 1
// of row 2 starts at byte kTextColumns * 2.
void PutCell(int column, int row, uint8_t c) {
  uint8_t* cell = TextMemory() + ((row - 1) * kTextColumns + (column - 1)) * 2;
  cell[0] = c;
  cell[1] = g_attr;
}

// Moves each window row below the top up by one, copying only the window's columns (width counts
// both character and attribute bytes), then blanks the bottom window row.
void ScrollUp() {
  uint8_t* text = TextMemory();
  int width = (g_right - g_left + 1) * 2;
  for (int row = g_top; row < g_bottom; ++row)
    std::copy_n(text + (row * kTextColumns + g_left - 1) * 2, width,
                text + ((row - 1) * kTextColumns + g_left - 1) * 2);
  for (int column = g_left; column <= g_right; ++column) PutCell(column, g_bottom, ' ');
}

// Absolute 1-based cursor, kept inside the window.
void Cursor(int* column, int* row) {
  int r = 0, c = 0;
  // CursorPosition yields a 0-based row first. A cursor outside the window, left there by other
  // output, is reported at the nearest window edge.
  CursorPosition(&r, &c);
  *column = std::clamp(c + 1, g_left, g_right);
  *row = std::clamp(r + 1, g_top, g_bottom);
}

void MoveTo(int column, int row) { SetCursorPosition(row - 1, column - 1); }

void Bell() {
  Sound(800);
  Delay(200);
  NoSound();
}

}  // namespace

void Window(int left, int top, int right, int bottom) {
  if (left < 1 || top < 1 || right > kTextColumns || bottom > kTextRows || left > right || top > bottom)
    return;  // as the CRT unit: an impossible window is ignored
  g_left = left;
  g_top = top;
  g_right = right;
  g_bottom = bottom;
  MoveTo(left, top);
  internal::ConsolePlaced();
}

void WindowBounds(int* left, int* top, int* right, int* bottom) {
  *left = g_left;
  *top = g_top;
  *right = g_right;
  *bottom = g_bottom;
}

void TextAttr(uint8_t attribute) { g_attr = attribute; }
uint8_t TextAttr() { return g_attr; }

void GotoXY(int x, int y) {
  // x and y are relative to the window: in a window whose left edge is column 10, x = 3 is screen
  // column 12.
  int column = g_left + x - 1, row = g_top + y - 1;
  if (x < 1 || y < 1 || column > g_right || row > g_bottom) return;  // outside: ignored
  MoveTo(column, row);
  internal::ConsolePlaced();
}

int WhereX() {
  int column, row;
  Cursor(&column, &row);
  return column - g_left + 1;
}

int WhereY() {
  int column, row;
  Cursor(&column, &row);
  return row - g_top + 1;
}

// Works on a local cursor and moves the machine's cursor only before a bell and at the end.
// Backspace steps back without erasing. Any other byte, other control codes included, is stored as
// a character, and passing the right edge wraps to the next line.
void Write(std::string_view text) {
  int column, row;
  Cursor(&column, &row);
  auto line_feed = [&] {
    // On the bottom row, a line feed scrolls the window and the row stays the same.
    if (row < g_bottom) ++row;
    else ScrollUp();
  };
  for (char ch : text) {
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case '\r': column = g_left; break;
      case '\n': line_feed(); break;
      case 8: if (column > g_left) --column; break;
      case 7: MoveTo(column, row); Bell(); break;
      default:
        PutCell(column, row, c);
        if (++column > g_right) {
          column = g_left;
          line_feed();
        }
    }
  }
  MoveTo(column, row);
  internal::ConsoleWrote(text);
}

void WriteLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

void ClrScr() {
  for (int row = g_top; row <= g_bottom; ++row)
    for (int column = g_left; column <= g_right; ++column) PutCell(column, row, ' ');
  MoveTo(g_left, g_top);
  internal::ConsolePlaced();
}

void ClrEol() {
  int column, row;
  Cursor(&column, &row);
  // Blanks from the cursor to the window's right edge with the current attribute; the cursor does
  // not move.
  for (int c = column; c <= g_right; ++c) PutCell(c, row, ' ');
  internal::ConsolePlaced();
}

namespace {
// Line input with echo and Backspace until Enter, or Esc when it may end it.
bool ReadTypedLine(std::string* out, int max_length, bool escape_ends) {
  std::string& line = *out;
  line.clear();
  for (;;) {
    uint16_t key = ReadKey();
    auto c = static_cast<uint8_t>(key & 0xFF);
    if (c == '\r') break;
    if (c == 27 && escape_ends) {
      Write("\r\n");
      line.clear();
      return false;
    }
    if (c == 8) {
      if (!line.empty()) {
        line.pop_back();
        Write("\b \b");
      }
    } else if (c >= 32 && static_cast<int>(line.size()) < max_length) {
      line.push_back(static_cast<char>(c));
      Write(std::string_view(&line.back(), 1));
    }
  }
  Write("\r\n");
  return true;
}
}  // namespace

std::string ReadLine(int max_length) {
  std::string line;
  ReadTypedLine(&line, max_length, false);
  return line;
}

bool ReadLineOrEscape(std::string* line, int max_length) { return ReadTypedLine(line, max_length, true); }

char ReadChar() {
  if (g_pending_scan >= 0) {
    char c = static_cast<char>(g_pending_scan);
    g_pending_scan = -1;
    return c;
  }
  uint16_t key = ReadKey();
  // An extended key returns 0 now and its scan code on the next call.
  if ((key & 0xFF) == 0) g_pending_scan = key >> 8;
  return static_cast<char>(key & 0xFF);
}

bool KeyPressed() { return g_pending_scan >= 0 || KeyWaiting(); }

}  // namespace pc::console

namespace pc::internal {

void ResetConsole() {
  console::g_left = 1;
  console::g_top = 1;
  console::g_right = kTextColumns;
  console::g_bottom = kTextRows;
  console::g_attr = 0x07;
  console::g_pending_scan = -1;
}

void ConsoleOut(std::string_view cp850) { console::Write(cp850); }

// Covers the whole screen rather than the window, and drops the trailing spaces of each row.
std::string DescribeScreen() {
  MachineState* m = State();
  if (m == nullptr) return "(no machine)\n";
  std::string out;
  for (int row = 0; row < kTextRows; ++row) {
    std::string line;
    for (int column = 0; column < kTextColumns; ++column)
      line += cp850::ToUtf8(m->text[(row * kTextColumns + column) * 2]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  return out;
}

}  // namespace pc::internal
