// Renders one bank instrument and measures its envelope and periodicity.
#pragma once
#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "fake_clock.h"
#include "fm_access.h"
#include "wav_util.h"

namespace music {

struct InstrumentShape {
  double peak_rms = 0;      // loudest 10 ms window
  double attack_ms = 0;     // to 70 % of that
  double held_level = 0;    // at 1.0 s, key still down, relative to the peak
  double early_level = 0;   // at 0.5 s
  double released_level = 0;  // 0.4 s after key off
  double periodicity = 0;   // normalised autocorrelation at the note's period
};

constexpr double kMeasureRate = 49716;

inline double WindowRms(const std::vector<int16_t>& s, double at_s) {
  size_t from = static_cast<size_t>(at_s * kMeasureRate);
  return Rms(s, from, from + static_cast<size_t>(0.01 * kMeasureRate));
}

// Plays A of block 4 (F-number 241h, 437.7 Hz) for 1.2 s, then releases.
inline InstrumentShape MeasureInstrument(const Instrument& record) {
  g_fake_us = 0;
  pc::audio::SetClock(FakeClock);
  pc::audio::Open(pc::audio::Sink::kMemory);
  FmInit();
  FmWriteRegister(0x01, 0x20);
  FmLoadInstrument(FmForm::kComposer, 1, record);
  FmNoteOn(FmForm::kComposer, 1, 4, 9);
  g_fake_us = 1200000;
  FmNoteOff(FmForm::kComposer, 1);
  g_fake_us = 1800000;
  pc::audio::Sync();
  std::vector<int16_t> s = pc::audio::TakeMemory();
  pc::audio::Close();

  InstrumentShape m;
  double peak_at = 0;
  for (double t = 0; t < 1.19; t += 0.005) {
    double r = WindowRms(s, t);
    if (r > m.peak_rms) {
      m.peak_rms = r;
      peak_at = t;
    }
  }
  for (double t = 0; t <= peak_at; t += 0.001) {
    if (WindowRms(s, t) >= 0.7 * m.peak_rms) {
      m.attack_ms = t * 1000;
      break;
    }
  }
  if (m.peak_rms > 0) {
    m.early_level = WindowRms(s, 0.5) / m.peak_rms;
    m.held_level = WindowRms(s, 1.0) / m.peak_rms;
    m.released_level = WindowRms(s, 1.6) / m.peak_rms;
  }
  // Over 100 ms where the sound is near its loudest.
  double period = kMeasureRate / (0x241 * kMeasureRate / 65536.0);
  size_t lag = static_cast<size_t>(std::lround(period));
  size_t from = static_cast<size_t>(std::max(peak_at, 0.02) * kMeasureRate);
  size_t to = std::min(s.size() - lag, from + static_cast<size_t>(0.1 * kMeasureRate));
  double xy = 0, xx = 0, yy = 0;
  for (size_t i = from; i < to; ++i) {
    // Interpolated one period later, the period not being a whole sample count.
    double frac = period - std::floor(period);
    size_t j = i + static_cast<size_t>(std::floor(period));
    double y = s[j] * (1 - frac) + s[j + 1] * frac;
    xy += s[i] * y;
    xx += double(s[i]) * s[i];
    yy += y * y;
  }
  (void)lag;
  m.periodicity = (xx > 0 && yy > 0) ? xy / std::sqrt(xx * yy) : 0;
  return m;
}

struct TableEntry {
  std::string name;
  char kind;
};

// Names and kinds from the readable table, in record order.
inline std::vector<TableEntry> ReadInstrumentTable(const std::string& path) {
  std::vector<TableEntry> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    size_t bar = line.find('|');
    size_t bar2 = line.find('|', bar + 1);
    if (bar == std::string::npos || bar2 == std::string::npos) continue;
    std::string name = line.substr(0, bar);
    name.erase(name.find_last_not_of(' ') + 1);
    std::string kind = line.substr(bar + 1, bar2 - bar - 1);
    kind.erase(std::remove(kind.begin(), kind.end(), ' '), kind.end());
    out.push_back({name, kind.empty() ? '?' : kind[0]});
  }
  return out;
}

}  // namespace music
