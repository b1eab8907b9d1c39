// A virtual clock for the audio stream and a fresh chip per test.
#pragma once
#include <gtest/gtest.h>

#include "pc/audio.h"
#include "pc/fm.h"

namespace music {

inline uint64_t g_fake_us = 0;
inline uint64_t FakeClock() { return g_fake_us; }
constexpr double kTickUs = 1e6 / 18.2065;

class ChipTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_fake_us = 0;
    pc::audio::SetClock(FakeClock);
    pc::audio::Open(pc::audio::Sink::kNone);
    pc::fm::StartLog();
    pc::fm::TakeLog();
  }
  void TearDown() override { pc::audio::Close(); }
  // (reg, value) pairs of the writes since the last call.
  static std::vector<std::pair<int, int>> Writes() {
    std::vector<std::pair<int, int>> out;
    for (const pc::fm::RegisterWrite& w : pc::fm::TakeLog()) out.push_back({w.reg, w.value});
    return out;
  }
};

}  // namespace music
