// The PC speaker as the timer's channel 2 drives it: a square wave.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/audio.h"

namespace pc::audio {

struct Speaker {
  static constexpr int16_t kLevel = 6000;
  bool on = false;
  uint32_t hz = 0;
  uint64_t phase = 0;  // in units of 1 / (kSampleRate * 2) cycles
  // Adds the wave to n samples (saturating).
  void Mix(int16_t* out, size_t n);
};

// The Sound Blaster's DSP playing 8-bit unsigned mono samples by direct
// memory access, each held for its share of the stream's samples.
struct Dsp {
  static constexpr int kShift = 5;  // 8-bit centred samples to about a fifth of full scale
  std::vector<uint8_t> samples;
  uint64_t pos = 0;   // in units of 1 / kSampleRate of a DSP sample
  uint32_t rate = 0;  // DSP samples per second
  bool Playing() const { return pos / kSampleRate < samples.size(); }
  void Mix(int16_t* out, size_t n);
};

}  // namespace pc::audio
