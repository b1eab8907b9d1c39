/*
 * Holds the toolkit's shared screen state and low-level helpers: copies of text memory, cursor
 * shape, key polling, single-cell attributes, frames, and an idle timer that calls a hook once 540
 * ticks have passed since IdleStamp. SaveScreen fills a SavedScreen and RestoreScreen empties it,
 * so every restore needs a fresh save; ShowSavedScreen does nothing with an empty copy. The frame
 * style and the idle hook are globals that StartToolkit resets, along with the size of the menu's
 * copy.
 */
#include "toolkit/screen.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace tk {
namespace {

constexpr int kHeapOverflow = 203;  // the run-time error of an exhausted heap

void DoNothing() {}

// SetIdleHook replaces a null hook with DoNothing, so IdleTest can call this pointer without
// checking it.
IdleProc g_idle_hook = DoNothing;

}  // namespace

const FrameStyle DoubleFrame{{"\xC9", "\xBB", "\xC8", "\xBC", "\xCD", "\xBA", "\xCE", "\xCB",
                              "\xCA", "\xB9", "\xCC"}};
const FrameStyle SingleFrame{{"\xDA", "\xBF", "\xC0", "\xD9", "\xC4", "\xB3", "\xC5", "\xC2",
                              "\xC1", "\xB4", "\xC3"}};
FrameStyle CurrentFrameStyle = DoubleFrame;
uint32_t IdleStamp = 0;

uint16_t VideoSegment() {
  return (pc::EquipmentList() & 0x30) == 0x30 ? 0xB000 : 0xB800;
}

void SetSavedSize(int columns, int rows, SavedScreen& saved) {
  saved.columns = static_cast<uint16_t>(columns);
  saved.rows = static_cast<uint16_t>(rows);
}

void SaveScreen(SavedScreen& saved) {
  saved.cursor_column = static_cast<uint16_t>(pc::console::WhereX());
  saved.cursor_row = static_cast<uint16_t>(pc::console::WhereY());
  saved.video_segment = VideoSegment();
  // Never more than the text memory holds, whatever size was set.
  int bytes = std::min(saved.columns * saved.rows * 2, pc::kTextBytes);
  saved.byte_count = static_cast<uint16_t>(bytes);
  try {
    saved.copy.assign(pc::TextMemory(), pc::TextMemory() + bytes);
  } catch (const std::bad_alloc&) {
    pc::dos::RunError(kHeapOverflow);
  }
}

void ShowSavedScreen(const SavedScreen& saved) {
  if (saved.copy.empty()) return;
  // Only as many bytes as were saved are copied back, and the cursor returns to where it stood at
  // save time.
  std::memcpy(pc::TextMemory(), saved.copy.data(), saved.copy.size());
  pc::console::GotoXY(saved.cursor_column, saved.cursor_row);
}

void RestoreScreen(SavedScreen& saved) {
  ShowSavedScreen(saved);
  saved.copy.clear();
  // shrink_to_fit releases the memory, and the empty copy makes a second restore do nothing.
  saved.copy.shrink_to_fit();
}

void CursorOn() { pc::SetCursorType(pc::VideoMode() == 7 ? 0x0B0C : 0x0607); }
void CursorOff() { pc::SetCursorType(0x2000); }

bool PollKey(PolledKey& key) {
  key.extended = false;
  key.scan = 0;
  bool got = pc::KeyWaiting();
  if (got) {
    uint16_t k = pc::ReadKey();
    // The low byte of the key word is the character and the high byte is the scan code.
    key.character = static_cast<uint8_t>(k & 0xFF);
    key.scan = static_cast<uint8_t>(k >> 8);
  }
  key.extended = key.character == 0;
  key.shift = pc::ShiftFlags();
  return got;
}

void FlushKeys() {
  while (pc::KeyWaiting()) pc::ReadKey();
}

PolledKey WaitKey() {
  uint16_t k = pc::ReadKey();
  PolledKey key;
  key.character = static_cast<uint8_t>(k & 0xFF);
  key.scan = static_cast<uint8_t>(k >> 8);
  key.extended = key.character == 0;
  key.shift = pc::ShiftFlags();
  return key;
}

void SetCellAttribute(int column, int row, uint8_t attribute) {
  // Cells off the 80x25 text screen are ignored, so callers such as DrawShadow may reach past the
  // edge.
  if (column < 1 || column > pc::kTextColumns || row < 1 || row > pc::kTextRows) return;
  pc::TextMemory()[((row - 1) * pc::kTextColumns + (column - 1)) * 2 + 1] = attribute;
}

void DrawFrame(int x, int y, int width, int height, const FrameStyle& style) {
  namespace con = pc::console;
  // Centring example: width 24 gives x = (80 - 24) / 2 = 28.
  if (x < 0) x = (80 - width) / 2;
  std::string horizontal;
  // A width below 3 draws only corners, and a height below 3 draws no sides.
  for (int i = 0; i < width - 2; ++i) horizontal += style.pieces[kHorizontal];
  con::GotoXY(x, y);
  con::Write(style.pieces[kTopLeft] + horizontal + style.pieces[kTopRight]);
  con::GotoXY(x, y + height - 1);
  con::Write(style.pieces[kBottomLeft] + horizontal + style.pieces[kBottomRight]);
  for (int i = 1; i <= height - 2; ++i) {
    con::GotoXY(x, y + i);
    con::Write(style.pieces[kVertical]);
    con::GotoXY(x + width - 1, y + i);
    con::Write(style.pieces[kVertical]);
  }
}

void SetIdleHook(IdleProc hook) {
  ResetIdle();
  g_idle_hook = hook != nullptr ? hook : DoNothing;
}

IdleProc CurrentIdleHook() { return g_idle_hook; }

void IdleTest() {
  // IdleStamp + 540 is computed unsigned and then compared as signed. With IdleStamp 100, the
  // deadline 640 is passed at tick 641.
  auto deadline = static_cast<int32_t>(IdleStamp + kIdleTicks);
  if (deadline < static_cast<int32_t>(pc::TickCount())) g_idle_hook();
}

void ResetIdle() { IdleStamp = pc::TickCount(); }

SavedScreen& MenuScreen();  // menu.cpp

void StartToolkit() {
  SetSavedSize(80, 25, MenuScreen());
  g_idle_hook = DoNothing;
  CurrentFrameStyle = DoubleFrame;
}

}  // namespace tk
