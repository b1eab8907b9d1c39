// What the three screen savers share: a text screen of their own, a small
// generator, and the end at the first key.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace saver {

inline uint32_t g_seed = 1;
inline int Random(int n) {
  g_seed = g_seed * 1103515245u + 12345u;
  return static_cast<int>((g_seed >> 16) % static_cast<uint32_t>(n));
}

inline void Put(int column, int row, uint8_t character, uint8_t attribute) {
  if (column < 1 || column > pc::kTextColumns || row < 1 || row > pc::kTextRows) return;
  uint8_t* cell = pc::TextMemory() + ((row - 1) * pc::kTextColumns + (column - 1)) * 2;
  cell[0] = character;
  cell[1] = attribute;
}

inline void Blank() {
  for (int row = 1; row <= pc::kTextRows; ++row)
    for (int column = 1; column <= pc::kTextColumns; ++column) Put(column, row, ' ', 0x07);
}

// Runs `frame` once per timer tick (18.2 a second) until a key comes; the key
// is taken. Polling sleeps until a key or the next tick, so a saver uses no
// processor time between frames.
template <typename Frame>
int Run(Frame frame) {
  if (!pc::StartMachine()) return 1;
  g_seed = pc::TickCount() | 1u;
  pc::SetVideoMode(3);
  pc::SetCursorType(0x2000);
  Blank();
  uint32_t last = pc::TickCount();
  frame();
  while (!pc::KeyWaiting()) {
    uint32_t now = pc::TickCount();
    if (now != last) {
      last = now;
      frame();
    }
  }
  pc::ReadKey();
  pc::StopMachine();
  return 0;
}

}  // namespace saver
