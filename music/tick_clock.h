// The audio stream's clock taken from the BIOS tick count, for programs
// whose sounds change only on timer ticks (the player) or wait in ticks:
// it follows the machine's clock, virtual under the rig, so a WAV written
// there keeps the song's timing exactly. Midnight's wrap is carried over.
#pragma once
#include <cstdint>

#include "pc/audio.h"
#include "pc/machine.h"

namespace music {

inline uint64_t TickClockUs() {
  static bool started = false;
  static uint32_t last = 0;
  static uint64_t ticks = 0;
  if (pc::HaveMachine()) {
    uint32_t now = pc::TickCount();
    if (!started) last = now;
    started = true;
    ticks += now >= last ? now - last : now + pc::kTicksPerDay - last;
    last = now;
  }
  return static_cast<uint64_t>(static_cast<double>(ticks) * 1e6 / pc::kTicksPerSecond);
}


}  // namespace music
