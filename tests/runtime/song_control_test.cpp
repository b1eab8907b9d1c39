// `tempo` and `volume` on a playing song: heard in the WAV as the notes'
// length and the sound's level.
#include <stdlib.h>

#include <algorithm>
#include <filesystem>

#include "pc/dos.h"
#include "pc/rig.h"
#include "runtime_fixture.h"
#include "song.h"
#include "wav_util.h"

namespace fs = std::filesystem;

namespace {

constexpr double kRate = 49716;
constexpr double kTickS = 1 / 18.2065;
const double kHzA = 0x241 * kRate / 65536, kHzE = 0x1B0 * kRate / 65536;

class SongControl : public RuntimeTest {
 protected:
  void TearDown() override {
    unsetenv("KIT_AUDIO");
    RuntimeTest::TearDown();
  }

  // A for 12 ticks, E for 12, then a rest, played by process 3 after `before`.
  std::vector<int16_t> Play(const std::string& before, uint32_t ticks) {
    AddProcess(3, before + "\nmusic 1");
    Compile();
    music::Song song;
    song.tempo = 3;
    song.instruments[0] = 27;
    song.patterns[1]->Set(1, 1, {4, 9});
    song.patterns[1]->Set(1, 5, {4, 4});
    song.patterns[1]->Set(1, 9, {0, 14});
    EXPECT_EQ(music::WriteSbmFile(song, "ADV\\1.SBM"), pc::dos::kOk);
    std::string wav_path = (fs::current_path() / "out.wav").string();
    setenv("KIT_AUDIO", ("wav:" + wav_path).c_str(), 1);
    pc::rig::Rig rig;
    EXPECT_TRUE(StartAndAskForHelp(rig));
    rig.AdvanceTicks(ticks);
    EXPECT_TRUE(rig.WaitIdle());
    rig.Kill();
    music::Wav wav;
    EXPECT_TRUE(music::ParseWav(ReadRaw(wav_path), &wav));
    return wav.samples;
  }

  static size_t Onset(const std::vector<int16_t>& s) {
    size_t i = 0;
    while (i < s.size() && std::abs(s[i]) < 200) ++i;
    return i;
  }
};

// Each note lasts 12 ticks x 100 / tempo: A over its whole length, then E.
TEST_F(SongControl, TempoScalesTheNotes) {
  struct Case {
    const char* command;
    double note_ticks;
  } cases[] = {{"tempo 0", 12}, {"tempo 100", 12}, {"tempo 200", 6}, {"tempo 50", 24}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    std::vector<int16_t> s = Play(c.command, 140);
    TearDown();
    SetUp();
    size_t a0 = Onset(s);
    ASSERT_LT(a0, s.size());
    size_t len = static_cast<size_t>(c.note_ticks * kTickS * kRate), margin = len / 10;
    ASSERT_LT(a0 + 2 * len, s.size());
    EXPECT_NEAR(music::MeasureHz(s, a0 + margin, a0 + len - margin, kRate), kHzA, 1.5);
    EXPECT_NEAR(music::MeasureHz(s, a0 + len + margin, a0 + 2 * len - margin, kRate), kHzE, 1.5);
  }
}

// The level of the first note goes as volume / 99 (the chip's steps are
// 0.75 dB); volume 0 sounds nothing.
TEST_F(SongControl, VolumeScalesTheLevel) {
  std::vector<int16_t> full = Play("volume 99", 40);
  TearDown();
  SetUp();
  size_t a0 = Onset(full);
  ASSERT_LT(a0, full.size());
  size_t seg = static_cast<size_t>(10 * kTickS * kRate);
  double level = music::Rms(full, a0 + 2000, a0 + seg);
  ASSERT_GT(level, 1000);
  for (int v : {50, 25}) {
    SCOPED_TRACE(v);
    std::vector<int16_t> s = Play("volume " + std::to_string(v), 40);
    TearDown();
    SetUp();
    size_t b0 = 0;
    while (b0 < s.size() && std::abs(s[b0]) < 20) ++b0;
    ASSERT_LT(b0 + seg, s.size());
    // The onsets are found at different levels: compare the same stretch.
    b0 = std::min(b0, a0);
    EXPECT_NEAR(music::Rms(s, b0 + 2000, b0 + seg) / level, v / 99.0, 0.06);
  }
  std::vector<int16_t> none = Play("volume 0", 40);
  ASSERT_GT(none.size(), seg);
  int16_t peak = 0;
  for (int16_t x : none) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(x)));
  EXPECT_LT(peak, 20);
}

}  // namespace
