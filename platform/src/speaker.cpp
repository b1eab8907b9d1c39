#include "speaker.h"

#include <algorithm>

#include "pc/audio.h"

namespace pc::audio {

void Speaker::Mix(int16_t* out, size_t n) {
  if (!on || hz == 0) return;
  // Phase counts half-samples against the frequency so the wave keeps its
  // pitch exactly over long tones: one cycle is 2 * kSampleRate units.
  const uint64_t cycle = uint64_t{kSampleRate} * 2;
  for (size_t i = 0; i < n; ++i) {
    int v = out[i] + (phase < cycle / 2 ? kLevel : -kLevel);
    out[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    phase = (phase + 2 * uint64_t{hz}) % cycle;
  }
}

void Dsp::Mix(int16_t* out, size_t n) {
  for (size_t i = 0; i < n && Playing(); ++i, pos += rate) {
    int v = out[i] + ((samples[pos / kSampleRate] - 128) << kShift);
    out[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
  }
}

}  // namespace pc::audio
