// What the viewer needs of the text screen besides the console: the whole
// screen copied and put back, frames, shadow cells, keys, the idle timer and
// the cursor shape.
#pragma once
#include <array>
#include <cstdint>

#include "pc/machine.h"

namespace help {

// The editor's text window, set again after every page it shows.
constexpr int kEditorLeft = 3;
constexpr int kEditorTop = 4;
constexpr int kEditorRight = 78;
constexpr int kEditorBottom = 21;

struct ScreenCopy {
  std::array<uint8_t, pc::kTextBytes> cells{};
  int column = 1;  // console cursor, window-relative, as saved
  int row = 1;
};
void SaveWholeScreen(ScreenCopy* copy);
void ShowWholeScreen(const ScreenCopy& copy);

// An outline in the current frame style and text attribute.
void DrawHelpFrame(int column, int row, int width, int height);
// The attribute of one cell; the character stays. Cells off the screen are left alone.
void SetShadow(int column, int row, uint8_t attribute);
// Waits for a key: scan code << 8 | character.
uint16_t WaitKey();
// The idle timer starts again from now.
void StampIdle();
void HideCursor();
void ShowCursor();

}  // namespace help
