// Reading back a rendered WAV and measuring it.
#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bytes.h"

namespace music {

struct Wav {
  uint32_t rate = 0;
  uint16_t channels = 0, bits = 0;
  std::vector<int16_t> samples;
};

// Only a 44-byte header is accepted, with channels at offset 22, rate at 24, bits at 34 and a data
// size at 40 that must equal the rest of the file; samples are read as 16-bit little-endian words
// whatever bits or channels say.
inline bool ParseWav(const std::string& raw, Wav* wav) {
  if (raw.size() < 44 || raw.compare(0, 4, "RIFF") != 0 || raw.compare(8, 8, "WAVEfmt ") != 0) return false;
  pc::ByteReader r(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
  r.Skip(22);
  wav->channels = r.U16();
  wav->rate = r.U32();
  r.Skip(6);
  wav->bits = r.U16();
  r.Skip(4);
  uint32_t data = r.U32();
  if (data != raw.size() - 44) return false;
  for (uint32_t i = 0; i < data / 2; ++i) wav->samples.push_back(static_cast<int16_t>(r.U16()));
  return true;
}

// Frequency from the rising zero crossings between two sample positions,
// interpolated between samples.
inline double MeasureHz(const std::vector<int16_t>& s, size_t from, size_t to, double rate) {
  double first = -1, last = -1;
  // Starting at −1 makes N rising crossings count N − 1 whole periods between the first and the
  // last.
  int cycles = -1;
  for (size_t i = from + 1; i < to && i < s.size(); ++i) {
    if (s[i - 1] < 0 && s[i] >= 0) {
      // Linear interpolation between the two samples: −100 then 300 puts the crossing a quarter of
      // the way past i − 1.
      double at = (i - 1) + double(-s[i - 1]) / double(s[i] - s[i - 1]);
      if (first < 0) first = at;
      last = at;
      ++cycles;
    }
  }
  return cycles > 0 ? cycles * rate / (last - first) : 0;
}

inline double Rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < to && i < s.size(); ++i, ++n) sum += double(s[i]) * s[i];
  return n ? std::sqrt(sum / n) : 0;
}

}  // namespace music
