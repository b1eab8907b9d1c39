// Screen copies, frames, cell attributes, the cursor, key polling and the idle
// timer. Text goes through the machine's console at its current attribute
// and window; copies and cell attributes address video memory directly.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tk {

struct SavedScreen {
  uint16_t columns = 80;
  uint16_t rows = 25;
  uint16_t cursor_column = 1;  // window-relative, as the console reports it
  uint16_t cursor_row = 1;
  uint16_t video_segment = 0xB800;
  uint16_t byte_count = 0;
  std::vector<uint8_t> copy;  // empty until saved, and after RestoreScreen
};

void SetSavedSize(int columns, int rows, SavedScreen& saved);
void SaveScreen(SavedScreen& saved);
// Puts the copy back and releases it; the screen must be saved again before
// the next restore.
void RestoreScreen(SavedScreen& saved);
// Puts the copy back and keeps it.
void ShowSavedScreen(const SavedScreen& saved);

// B800h, or B000h when the equipment list reports a monochrome start mode.
uint16_t VideoSegment();

void CursorOn();
void CursorOff();

// The caller keeps one of these per reading loop: the extended flag is
// computed from the character even when no key came, so it sticks after an
// extended key until the next key arrives.
struct PolledKey {
  uint8_t character = 0;
  bool extended = false;
  uint8_t scan = 0;
  uint8_t shift = 0;
};
bool PollKey(PolledKey& key);
void FlushKeys();
// Waits for one key through the machine's blocking read (no idle test).
PolledKey WaitKey();

void SetCellAttribute(int column, int row, uint8_t attribute);

// Box-drawing characters in code page 850, in this order: top-left,
// top-right, bottom-left, bottom-right, horizontal, vertical, cross, T down,
// T up, T left, T right. Only the first six are drawn.
struct FrameStyle {
  std::array<std::string, 11> pieces;
};
enum FramePiece { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kHorizontal, kVertical };
extern const FrameStyle DoubleFrame;
extern const FrameStyle SingleFrame;
// Starts double; the first pop-up menu of a run makes it single for good.
extern FrameStyle CurrentFrameStyle;

// A negative column centres the frame on the 80-column screen. The inside
// keeps what was there.
void DrawFrame(int x, int y, int width, int height, const FrameStyle& style);

// ---- idle timer ----
constexpr uint32_t kIdleTicks = 540;
using IdleProc = void (*)();
extern uint32_t IdleStamp;
void SetIdleHook(IdleProc hook);
IdleProc CurrentIdleHook();
// Calls the hook when IdleStamp + 540 is below the tick count, compared as
// signed 32-bit numbers: after midnight the count is small again and the
// hook stays quiet until a key moves IdleStamp.
void IdleTest();
void ResetIdle();  // IdleStamp := now

// Program start: the menu's screen copy is 80x25, the idle hook does
// nothing and the frames are double.
void StartToolkit();

}  // namespace tk
