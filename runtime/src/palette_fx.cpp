/*
 * Turns the whole 256-entry DAC to its complement and back, `times` times, holding each state
 * kFlashHalfMs; nothing happens without a machine or for a count of zero or below.
 */
#include "palette_fx.h"

#include <cstdint>

#include "pc/machine.h"

namespace rt {

void FlashScreen(int times) {
  if (times <= 0 || !pc::HaveMachine()) return;
  uint8_t saved[256][3];
  for (int i = 0; i < 256; ++i) pc::GetDac(static_cast<uint8_t>(i), &saved[i][0], &saved[i][1], &saved[i][2]);
  for (int t = 0; t < times; ++t) {
    // Subtracting each 6-bit component from 63 inverts it; the saved copy then restores each entry
    // exactly.
    for (int i = 0; i < 256; ++i)
      pc::SetDac(static_cast<uint8_t>(i), static_cast<uint8_t>(63 - saved[i][0]), static_cast<uint8_t>(63 - saved[i][1]),
                 static_cast<uint8_t>(63 - saved[i][2]));
    pc::Delay(kFlashHalfMs);
    for (int i = 0; i < 256; ++i) pc::SetDac(static_cast<uint8_t>(i), saved[i][0], saved[i][1], saved[i][2]);
    pc::Delay(kFlashHalfMs);
  }
}

}  // namespace rt
