// What the emulated chip plays: notes at their pitch and time in a WAV, and
// the waveforms an OPL2 allows.
#include <gtest/gtest.h>

#include <algorithm>

#include "../platform/test_dir.h"
#include "fake_clock.h"
#include "fm_access.h"
#include "wav_util.h"

namespace music {
namespace {

// An unmodulated sine: the modulator fully attenuated, the carrier at full
// level, sustained.
constexpr Instrument kSine = {0x21, 0x21, 0x3F, 0x00, 0xF0, 0xF0, 0x00, 0x00, 0, 0, 0x00, 0, 0, 0, 0, 0};
constexpr double kRate = 49716;

class Render : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    g_fake_us = 0;
    pc::audio::SetClock(FakeClock);
  }
  void TearDown() override {
    pc::audio::Close();
    TempDirTest::TearDown();
  }
};

TEST_F(Render, NoteSoundsAtItsFNumberPitchFromItsTime) {
  pc::audio::Open(pc::audio::Sink::kWav, dir_ + "/note.wav");
  FmInit();
  FmLoadInstrument(FmForm::kComposer, 1, kSine);
  g_fake_us = 100000;
  FmNoteOn(FmForm::kPlayer, 1, 4, 9);  // A: F-number 241h in block 4
  g_fake_us = 600000;
  FmNoteOff(FmForm::kComposer, 1);
  g_fake_us = 700000;
  pc::audio::Close();

  Wav wav;
  ASSERT_TRUE(ParseWav(ReadRaw(dir_ + "/note.wav"), &wav));
  EXPECT_EQ(wav.rate, 49716u);
  EXPECT_EQ(wav.channels, 1);
  EXPECT_EQ(wav.samples.size(), size_t(0.7 * kRate));
  double expected = 0x241 * kRate / (1 << (20 - 4));  // 437.7 Hz
  EXPECT_NEAR(MeasureHz(wav.samples, 10000, 29000, kRate), expected, expected * 0.002);
  EXPECT_GT(Rms(wav.samples, 10000, 29000), 2000) << "audible";
  EXPECT_LT(Rms(wav.samples, 0, 4900), 5) << "silent before the note's time";
  auto first = std::find_if(wav.samples.begin(), wav.samples.end(), [](int16_t v) { return std::abs(v) > 100; });
  EXPECT_NEAR(double(first - wav.samples.begin()), 0.1 * kRate, 60) << "starts at its time";
}

TEST_F(Render, OctavesDoubleThePitch) {
  pc::audio::Open(pc::audio::Sink::kMemory);
  FmLoadInstrument(FmForm::kComposer, 2, kSine);
  for (int block = 2; block <= 6; ++block) {
    FmNoteOn(FmForm::kComposer, 2, block, 4);  // E
    g_fake_us += 300000;
    pc::audio::Sync();
    std::vector<int16_t> s = pc::audio::TakeMemory();
    double expected = 0x1B0 * kRate / (1 << (20 - block));
    EXPECT_NEAR(MeasureHz(s, 2000, s.size(), kRate), expected, expected * 0.003) << block;
  }
}

// Waveform 1 (half sine) is silent in the negative half of each cycle. With
// waveform select disabled an OPL2 drops the waveform write and the full
// sine plays on.
TEST_F(Render, WaveformSelectBitDecidesTheSilentHalfWave) {
  for (bool enabled : {true, false}) {
    pc::audio::Open(pc::audio::Sink::kMemory);
    FmWriteRegister(0x01, enabled ? 0x20 : 0x00);
    Instrument half = kSine;
    half[9] = 0x01;
    FmLoadInstrument(FmForm::kComposer, 1, half);
    FmNoteOn(FmForm::kComposer, 1, 4, 9);
    g_fake_us += 300000;
    pc::audio::Sync();
    std::vector<int16_t> s = pc::audio::TakeMemory();
    ASSERT_GT(s.size(), 14000u);
    int16_t lowest = *std::min_element(s.begin() + 2000, s.end());
    int16_t highest = *std::max_element(s.begin() + 2000, s.end());
    EXPECT_GT(highest, 3000) << enabled;
    if (enabled) {
      EXPECT_GT(lowest, -highest / 50) << "negative half silent";
    } else {
      EXPECT_LT(lowest, -highest / 2) << "full sine";
    }
  }
}

// An OPL3 in its own mode (register 105h through port 38Ah) would play
// waveform 5 here, a sine at twice the pitch; an OPL2 has neither the port nor
// the waveform and plays the half sine (the two bits it has).
TEST_F(Render, Opl3OnlyRegistersAreNotThere) {
  pc::audio::Open(pc::audio::Sink::kMemory);
  pc::PortOut(0x38A, 0x05);
  pc::PortOut(0x38B, 0x01);
  FmWriteRegister(0x01, 0x20);
  Instrument opl3 = kSine;
  opl3[9] = 0x05;
  opl3[10] = 0x30;  // OPL3 output enables: no meaning on an OPL2
  FmLoadInstrument(FmForm::kComposer, 1, opl3);
  FmNoteOn(FmForm::kComposer, 1, 4, 9);
  g_fake_us += 300000;
  pc::audio::Sync();
  std::vector<int16_t> s = pc::audio::TakeMemory();
  int16_t lowest = *std::min_element(s.begin() + 2000, s.end());
  int16_t highest = *std::max_element(s.begin() + 2000, s.end());
  EXPECT_GT(highest, 3000);
  EXPECT_GT(lowest, -highest / 50) << "half sine, not an OPL3 waveform";
}

TEST_F(Render, SpeakerSquareWaveAtItsFrequency) {
  pc::audio::Open(pc::audio::Sink::kMemory);
  EXPECT_TRUE(pc::audio::SpeakerOn(1000));
  g_fake_us = 200000;
  pc::audio::SpeakerOff();
  g_fake_us = 300000;
  pc::audio::Sync();
  std::vector<int16_t> s = pc::audio::TakeMemory();
  ASSERT_EQ(s.size(), size_t(0.3 * kRate));
  EXPECT_NEAR(MeasureHz(s, 100, 9900, kRate), 1000, 2);
  EXPECT_EQ(Rms(s, 10000, s.size()), 0);
}

TEST_F(Render, ClockSetBackStopsTheStreamInsteadOfRunningAway) {
  g_fake_us = 500000;
  pc::audio::Open(pc::audio::Sink::kMemory);
  g_fake_us = 600000;
  pc::audio::Sync();
  g_fake_us = 0;  // a clock moved back
  FmNoteOn(FmForm::kPlayer, 1, 4, 9);
  g_fake_us = 50000;
  pc::audio::Sync();
  EXPECT_EQ(pc::audio::TakeMemory().size(), size_t(0.15 * kRate));
}

TEST_F(Render, NoOutputMeansNothingToHear) {
  pc::audio::Open(pc::audio::Sink::kNone);
  EXPECT_FALSE(pc::audio::SpeakerOn(440));
  EXPECT_FALSE(pc::audio::Audible());
}

}  // namespace
}  // namespace music
