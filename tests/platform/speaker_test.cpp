// The machine's speaker sounds through the audio stream, timed by the
// machine's clock (the virtual one under the rig).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/rig.h"

namespace {

// Rising edges of the square wave per second of samples.
double Frequency(const std::vector<int16_t>& s) {
  int edges = 0;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] <= 0 && s[i] > 0) ++edges;
  return edges * static_cast<double>(pc::audio::kSampleRate) / static_cast<double>(s.size());
}

TEST(Speaker, BeepLastsItsVirtualTimeAtItsPitch) {
  pc::rig::StartHeadless();
  pc::audio::Open(pc::audio::Sink::kMemory);
  pc::audio::TakeMemory();
  pc::Sound(1000);
  pc::Delay(400);  // completes at once in virtual time
  pc::NoSound();
  std::vector<int16_t> tone = pc::audio::TakeMemory();
  // 400 ms of samples, give or take the clock's tick rounding.
  EXPECT_NEAR(static_cast<double>(tone.size()), 0.4 * pc::audio::kSampleRate,
              0.06 * pc::audio::kSampleRate);
  EXPECT_NEAR(Frequency(tone), 1000.0, 15.0);
  // Quiet after NoSound.
  pc::Delay(100);
  pc::audio::Sync();
  std::vector<int16_t> after = pc::audio::TakeMemory();
  ASSERT_FALSE(after.empty());
  for (int16_t v : after) ASSERT_EQ(v, 0);
  EXPECT_GE(pc::rig::SoundCount(), 1);
  pc::audio::Close();
}

}  // namespace
