// SONARA and PLAY as whole programs on the headless machine: what they
// print, and what they play into a WAV on the virtual clock.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <sstream>

#include "../platform/test_dir.h"
#include "pc/dos.h"
#include "pc/rig.h"
#include "song.h"
#include "wav_util.h"

namespace music {
namespace {

constexpr double kRate = 49716;
constexpr double kTickS = 1 / 18.2065;

// The screen's rows without their trailing blanks, one per line.
std::string Lines(pc::rig::Rig& rig) {
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    std::string row = rig.Row(r);
    row.erase(row.find_last_not_of(' ') + 1);
    out += row + "\n";
  }
  return out;
}

class Programs : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(dir_ + "/ADV");
    std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/ADV/SBLASTER.DRV", dir_ + "/ADV/SBLASTER.DRV");
    setenv("KIT_AUDIO", ("wav:" + dir_ + "/out.wav").c_str(), 1);
    setenv("KIT_FM_LOG", (dir_ + "/fm.log").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KIT_AUDIO");
    unsetenv("KIT_FM_LOG");
    TempDirTest::TearDown();
  }
  // Key-on writes (register B0h..B8h with bit 5) as (time in s, channel, value).
  std::vector<std::tuple<double, int, int>> KeyOns() {
    std::vector<std::tuple<double, int, int>> out;
    std::istringstream log(ReadRaw(dir_ + "/fm.log"));
    for (std::string line; std::getline(log, line);) {
      std::istringstream in(line);
      unsigned long long us;
      std::string reg, value;
      in >> us >> reg >> value;
      int r = std::stoi(reg, nullptr, 16), v = std::stoi(value, nullptr, 16);
      if (r >= 0xB0 && r <= 0xB8 && (v & 0x20)) out.push_back({us / 1e6, r - 0xB0 + 1, v});
    }
    return out;
  }
};

TEST_F(Programs, SonaraPlaysAnSbmIntoAWavOnItsTicks) {
  Song song;
  song.tempo = 3;
  song.instruments[0] = 27;  // flute: sustained, its fundamental strongest
  song.patterns[1]->Set(1, 1, {4, 9});   // A, 4 rows = 12 ticks
  song.patterns[1]->Set(1, 5, {4, 4});   // E, 4 rows
  song.patterns[1]->Set(1, 9, {0, 14});  // silence to the end
  ASSERT_EQ(WriteSbmFile(song, "ADV\\TEMA.SBM"), pc::dos::kOk);

  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("sonara", {"tema"}, dir_));
  ASSERT_TRUE(rig.WaitIdle());
  std::string screen = Lines(rig);
  EXPECT_NE(screen.find("Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib\nCargando...\nSonando"),
            std::string::npos) << rig.Dump();
  rig.AdvanceTicks(30);
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Esc");
  EXPECT_EQ(rig.ExitCode(), 0);

  auto ons = KeyOns();
  // The default instrument goes in first with no key-on; then A, E.
  ASSERT_GE(ons.size(), 2u);
  auto [t_a, ch_a, v_a] = ons[0];
  auto [t_e, ch_e, v_e] = ons[1];
  EXPECT_EQ(v_a, 0x32);
  EXPECT_EQ(v_e, 0x31);
  EXPECT_NEAR(t_e - t_a, 12 * kTickS, 0.0005);

  Wav wav;
  ASSERT_TRUE(ParseWav(ReadRaw(dir_ + "/out.wav"), &wav));
  size_t a0 = static_cast<size_t>(t_a * kRate), e0 = static_cast<size_t>(t_e * kRate);
  size_t seg = static_cast<size_t>(10 * kTickS * kRate);
  EXPECT_NEAR(MeasureHz(wav.samples, a0 + 2000, a0 + seg, kRate), 0x241 * kRate / 65536, 1.5);
  EXPECT_NEAR(MeasureHz(wav.samples, e0 + 2000, e0 + seg, kRate), 0x1B0 * kRate / 65536, 1.5);
  EXPECT_GT(Rms(wav.samples, a0 + 2000, a0 + seg), 1000);
  // Keyed off at the silence: quiet once the release is over.
  size_t s0 = e0 + static_cast<size_t>(12 * kTickS * kRate);
  EXPECT_LT(Rms(wav.samples, s0 + static_cast<size_t>(0.25 * kRate), s0 + static_cast<size_t>(0.3 * kRate)), 100);
}

// In a script (no terminal): a song renders once through to the WAV and the
// run ends; a program that needs the terminal says so.
TEST_F(Programs, WithoutATerminalSonaraRendersAndPautasSaysWhy) {
  Song song;
  song.tempo = 3;
  song.instruments[0] = 27;
  song.patterns[1]->Set(1, 1, {4, 9});  // A, 12 ticks
  song.patterns[1]->Set(1, 5, {0, 14});  // silence to the end
  ASSERT_EQ(WriteSbmFile(song, "ADV\\TEMA.SBM"), pc::dos::kOk);
  std::string bin = std::string(KIT_BIN_DIR);
  FILE* p = popen(("cd " + dir_ + " && " + bin + "/sonara tema < /dev/null 2>&1; echo \"exit $?\"").c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  EXPECT_EQ(out, "Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib\r\nCargando...\r\nSonando\r\nexit 0\n");
  Wav wav;
  ASSERT_TRUE(ParseWav(ReadRaw(dir_ + "/out.wav"), &wav));
  ASSERT_GT(wav.rate, 0u);
  double seconds = double(wav.samples.size()) / wav.channels / wav.rate;
  // The pattern once: 64 rows of 3 ticks.
  EXPECT_GT(seconds, 64 * 3 * kTickS * 0.9);
  EXPECT_LT(seconds, 64 * 3 * kTickS * 1.5);
  int16_t peak = 0;
  for (int16_t v : wav.samples) peak = std::max<int16_t>(peak, static_cast<int16_t>(std::abs(v)));
  EXPECT_GT(peak, 1000);

  p = popen((bin + "/pautas < /dev/null 2>&1; echo \"exit $?\"").c_str(), "r");
  ASSERT_NE(p, nullptr);
  out.clear();
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  EXPECT_EQ(out, "PAUTAS necesita un terminal de al menos 80x25.\r\nexit 1\n");
}

// Closing the window: pautas leaves at once with nothing unsaved, asks its
// exit question (with the line about unsaved changes) otherwise; a second
// close while it asks ends the run.
TEST_F(Programs, ClosingPautasAsksOnlyAboutUnsavedChanges) {
  setenv("KIT_AUDIO", "none", 1);
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // "close" or a key
    bool ended;
  } const cases[] = {
      {"nothing changed", {"close"}, true},
      {"changed, yes", {"Backspace", "close", "s"}, true},
      {"changed, no", {"Backspace", "close", "n"}, false},
      {"changed, no, then closed twice", {"Backspace", "close", "n", "close", "close"}, true},
  };
  for (const Case& c : cases) {
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("pautas", {}, dir_));
    ASSERT_TRUE(rig.WaitIdle()) << c.what;
    for (const std::string& step : c.steps) {
      ASSERT_FALSE(rig.Ended()) << c.what << ", before " << step << "\n" << rig.Dump();
      if (step == "close") {
        rig.Close();
      } else {
        rig.Key(step);
      }
      ASSERT_TRUE(rig.WaitIdle()) << c.what;
      std::string screen = rig.ScreenText();
      if (step == "close" && !rig.Ended()) {
        EXPECT_NE(screen.find("Esta seguro de querer salir al DOS ? (S/N)"), std::string::npos) << c.what;
        EXPECT_NE(screen.find("cambios sin grabar"), std::string::npos) << c.what;
      }
    }
    EXPECT_EQ(rig.Ended(), c.ended) << c.what << "\n" << rig.Dump();
    if (c.ended) {
      EXPECT_EQ(rig.ExitCode(), 0) << c.what;
    } else {
      EXPECT_EQ(Lines(rig).find("salir al DOS"), std::string::npos) << c.what;
    }
  }
}

TEST_F(Programs, SonaraMessages) {
  struct Case {
    std::vector<std::string> args;
    std::string screen;  // expected at the start of the screen
  } cases[] = {
      {{}, "Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib\nSINTAXIS: SONARA <fichero[.SBM]>\n\n"
           "No debes especificar el subdirectorio ADV, se supone implicitamente.\n"
           "Por ejemplo: SONARA 1 toca el fichero ADV\\1.SBM\n"},
      {{"NADA"}, "Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib\nFichero no se encuentra.\n"},
      {{"1.SBM"}, "Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib\nFichero no se encuentra.\n"},
      {{"NADA", "QTW"}, "Fichero no se encuentra.\n"},
  };
  ASSERT_EQ(pc::dos::ReplaceFile("ADV\\1.SBM", std::vector<uint8_t>(48, 0)), pc::dos::kOk);
  for (const Case& c : cases) {
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("sonara", c.args, dir_));
    EXPECT_EQ(rig.ExitCode(), 0);
    std::string screen = Lines(rig);
    EXPECT_EQ(screen.substr(0, c.screen.size()), c.screen) << rig.Dump();
  }
}

TEST_F(Programs, SonaraQuietPrintsNothingWhilePlaying) {
  Song song;
  song.instruments[0] = 1;
  song.patterns[1]->Set(1, 1, {4, 9});
  ASSERT_EQ(WriteSbmFile(song, "ADV\\STEMP.SBM"), pc::dos::kOk);
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("sonara", {"STEMP", "QTW"}, dir_));
  ASSERT_TRUE(rig.WaitIdle());
  rig.AdvanceTicks(5);
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(Lines(rig), std::string(25, '\n')) << rig.Dump();
  rig.Key("Enter");
  EXPECT_EQ(rig.ExitCode(), 0);
  EXPECT_FALSE(KeyOns().empty());
}

TEST_F(Programs, PlayTurnsAnSndFileIntoSpeakerTones) {
  Song song;
  song.tempo = 2;
  song.patterns[1]->Set(1, 1, {4, 9});   // 880 Hz, 8 ticks
  song.patterns[1]->Set(1, 5, {0, 14});  // silence, 8 ticks
  song.patterns[1]->Set(1, 9, {3, 5});   // 348 Hz to the end
  ASSERT_EQ(WriteSndFile(song, "ADV\\STEMP.SND"), pc::dos::kOk);
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("play", {"STEMP"}, dir_));
  for (int i = 0; i < 20 && !rig.Ended(); ++i) {
    rig.WaitIdle();
    rig.AdvanceTicks(20);
  }
  EXPECT_EQ(rig.ExitCode(), 0);
  Wav wav;
  ASSERT_TRUE(ParseWav(ReadRaw(dir_ + "/out.wav"), &wav));
  size_t tick = static_cast<size_t>(kTickS * kRate);
  EXPECT_NEAR(wav.samples.size(), 128 * tick, 2 * tick);
  EXPECT_NEAR(MeasureHz(wav.samples, 0, 7 * tick, kRate), 880, 2);
  EXPECT_EQ(Rms(wav.samples, 9 * tick, 15 * tick), 0);
  EXPECT_NEAR(MeasureHz(wav.samples, 17 * tick, 120 * tick, kRate), 348, 2);
}

}  // namespace
}  // namespace music
