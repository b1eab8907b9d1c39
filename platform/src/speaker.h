// The PC speaker as the timer's channel 2 drives it: a square wave.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc::audio {

struct Speaker {
  static constexpr int16_t kLevel = 6000;
  bool on = false;
  uint32_t hz = 0;
  uint64_t phase = 0;  // in units of 1 / (kSampleRate * 2) cycles
  // Adds the wave to n samples (saturating).
  void Mix(int16_t* out, size_t n);
};

}  // namespace pc::audio
