/*
 * Gives the viewer raw access to the text screen and the keyboard. It copies the whole screen with
 * the cursor and puts both back, and it draws double-line frames. It sets shadow attributes
 * straight in text memory, waits for keys and sets the cursor shape.
 */
#include "screen.h"

#include <cstring>
#include <string>

#include "pc/console.h"

namespace help {

void SaveWholeScreen(ScreenCopy* copy) {
  // Copies character and attribute bytes alike. The cursor is taken as the console reports it,
  // relative to the current window.
  std::memcpy(copy->cells.data(), pc::TextMemory(), copy->cells.size());
  copy->column = pc::console::WhereX();
  copy->row = pc::console::WhereY();
}

void ShowWholeScreen(const ScreenCopy& copy) {
  std::memcpy(pc::TextMemory(), copy.cells.data(), copy.cells.size());
  pc::console::GotoXY(copy.column, copy.row);
}

namespace {
// Double lines, as the toolkit's frames start out.
constexpr char kTopLeft = '\xC9', kTopRight = '\xBB', kBottomLeft = '\xC8',
               kBottomRight = '\xBC', kHorizontal = '\xCD', kVertical = '\xBA';
}  // namespace

// A width under 2 leaves only corners. With a height of 1 the bottom line overwrites the top.
void DrawHelpFrame(int x, int y, int w, int h) {
  const std::string middle(std::max(w - 2, 0), kHorizontal);
  pc::console::GotoXY(x, y);
  pc::console::Write(std::string(1, kTopLeft) + middle + kTopRight);
  pc::console::GotoXY(x, y + h - 1);
  pc::console::Write(std::string(1, kBottomLeft) + middle + kBottomRight);
  for (int i = 1; i <= h - 2; ++i) {
    pc::console::GotoXY(x, y + i);
    pc::console::Write(std::string(1, kVertical));
    pc::console::GotoXY(x + w - 1, y + i);
    pc::console::Write(std::string(1, kVertical));
  }
}

void SetShadow(int column, int row, uint8_t attribute) {
  if (column < 1 || column > pc::kTextColumns || row < 1 || row > pc::kTextRows) return;
  // Each cell takes two bytes, the character and then the attribute. Column 1, row 2 is attribute
  // byte (80+0)*2+1 = 161.
  pc::TextMemory()[((row - 1) * pc::kTextColumns + (column - 1)) * 2 + 1] = attribute;
}

uint16_t WaitKey() { return pc::ReadKey(); }

void StampIdle() {}

void HideCursor() { pc::SetCursorType(0x2000); }

void ShowCursor() { pc::SetCursorType(pc::VideoMode() == 7 ? 0x0B0C : 0x0607); }

}  // namespace help
