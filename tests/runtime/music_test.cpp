// Songs from the adventure: `music` on the machine's FM chip with the kit's
// player and bank, heard in the WAV at the notes' pitch and length.
#include <stdlib.h>

#include <filesystem>

#include "pc/dos.h"
#include "pc/rig.h"
#include "runtime_fixture.h"
#include "song.h"
#include "wav_util.h"

namespace fs = std::filesystem;

namespace {

using music::Wav;
using music::ParseWav;
using music::MeasureHz;
using music::Rms;

constexpr double kRate = 49716;
constexpr double kTickS = 1 / 18.2065;

class MusicOnRig : public RuntimeTest {
 protected:
  void TearDown() override {
    unsetenv("KIT_AUDIO");
    RuntimeTest::TearDown();
  }
};

// A then E, 12 ticks each, then a rest: the notes at their pitch and length.
TEST_F(MusicOnRig, ASongPlaysAtItsPitch) {
  AddProcess(3, "music 1");
  Compile();
  music::Song song;
  song.tempo = 3;
  song.instruments[0] = 27;
  song.patterns[1]->Set(1, 1, {4, 9});
  song.patterns[1]->Set(1, 5, {4, 4});
  song.patterns[1]->Set(1, 9, {0, 14});
  ASSERT_EQ(music::WriteSbmFile(song, "ADV\\1.SBM"), pc::dos::kOk);
  std::string wav_path = (fs::current_path() / "out.wav").string();
  setenv("KIT_AUDIO", ("wav:" + wav_path).c_str(), 1);

  pc::rig::Rig rig;
  ASSERT_TRUE(StartAndAskForHelp(rig));
  rig.AdvanceTicks(120);
  ASSERT_TRUE(rig.WaitIdle());
  rig.Kill();

  Wav wav;
  ASSERT_TRUE(ParseWav(ReadRaw(wav_path), &wav));
  // The first note starts within a tick of the order; find it by its sound.
  size_t a0 = 0;
  while (a0 < wav.samples.size() && std::abs(wav.samples[a0]) < 200) ++a0;
  ASSERT_LT(a0, wav.samples.size());
  size_t seg = static_cast<size_t>(10 * kTickS * kRate);
  size_t e0 = a0 + static_cast<size_t>(12 * kTickS * kRate);
  EXPECT_NEAR(MeasureHz(wav.samples, a0 + 2000, a0 + seg, kRate), 0x241 * kRate / 65536, 1.5);
  EXPECT_NEAR(MeasureHz(wav.samples, e0 + 2000, e0 + seg, kRate), 0x1B0 * kRate / 65536, 1.5);
  // Quiet in the rest (E ends at 24 ticks, the release well over).
  size_t late = a0 + static_cast<size_t>(60 * kTickS * kRate);
  ASSERT_LT(late + 2000, wav.samples.size());
  EXPECT_LT(Rms(wav.samples, late, late + 2000), 100);
}

// An SFX square wave of 500 Hz (10000 samples a second, 0.2 s) is heard at
// its pitch for its length.
TEST_F(MusicOnRig, ASoundEffectPlaysAtItsRate) {
  AddProcess(3, "sound 2");
  Compile();
  std::string sfx = "SFX File - VX Soft.\r\n\x1a";
  sfx += std::string("\0\0", 2);
  sfx += std::string{static_cast<char>(2000 & 0xFF), static_cast<char>(2000 >> 8), static_cast<char>(156)};
  for (int i = 0; i < 2000; ++i) sfx += static_cast<char>(i % 20 < 10 ? 0xC0 : 0x40);
  WriteRaw("ADV/2.SFX", sfx);
  std::string wav_path = (fs::current_path() / "out.wav").string();
  setenv("KIT_AUDIO", ("wav:" + wav_path).c_str(), 1);
  pc::rig::Rig rig;
  ASSERT_TRUE(StartAndAskForHelp(rig));
  rig.AdvanceTicks(60);  // past the WAV's first flush
  ASSERT_TRUE(rig.WaitIdle());
  rig.Kill();
  Wav wav;
  ASSERT_TRUE(ParseWav(ReadRaw(wav_path), &wav));
  size_t a0 = 0;
  while (a0 < wav.samples.size() && std::abs(wav.samples[a0]) < 200) ++a0;
  ASSERT_LT(a0, wav.samples.size());
  size_t len = static_cast<size_t>(0.2 * kRate);
  EXPECT_NEAR(MeasureHz(wav.samples, a0 + 100, a0 + len - 100, kRate), 500, 2);
  EXPECT_GT(Rms(wav.samples, a0 + 100, a0 + len - 100), 1000);
  ASSERT_LT(a0 + len + 3000, wav.samples.size());
  EXPECT_LT(Rms(wav.samples, a0 + len + 500, a0 + len + 3000), 100);
}

}  // namespace
