// VIDSEL as a whole program on the headless machine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "../platform/test_dir.h"
#include "pc/rig.h"
#include "svga_cfg.h"

namespace svga {
namespace {

// Drops trailing spaces so that a blank screen row compares equal to "". On an all-blank row,
// find_last_not_of gives npos, and npos + 1 wraps to 0, which erases the whole row.
std::string Trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

// Runs vidsel in the fixture's temporary directory dir_. Every helper waits until the program is
// idle, so the screen is read only after it has redrawn.
class Vidsel : public TempDirTest {
 protected:
  void Start() {
    ASSERT_TRUE(rig_.Launch("vidsel", {}, dir_));
    ASSERT_TRUE(rig_.WaitIdle());
  }
  // All presses are sent first, and the wait for idle happens once, after the last of them.
  void Press(std::string_view key, int times = 1) {
    for (int i = 0; i < times; ++i) rig_.Key(key);
    ASSERT_TRUE(rig_.WaitIdle());
  }
  std::string Cfg() { return ReadRaw(dir_ + "/SVGA.CFG"); }
  bool CfgExists() { return std::filesystem::exists(dir_ + "/SVGA.CFG"); }
  pc::rig::Rig rig_;
};

TEST_F(Vidsel, ScreenBarsAndTheListLine) {
  Start();
  std::string top = rig_.Row(1), bottom = rig_.Row(25);
  EXPECT_EQ(top.substr(30, 18), "CONFIGURACION SVGA");  // column 40 - 18/2 = 31
  EXPECT_EQ(bottom.find("Use cursor arriba"), 10u);     // column 40 - 58/2 = 11
  for (int c : {1, 40, 80}) {
    EXPECT_EQ(rig_.AttrAt(c, 1), 0x1F);
    EXPECT_EQ(rig_.AttrAt(c, 25), 0x1F);
    EXPECT_EQ(rig_.AttrAt(c, 10), 0x07);
  }
  EXPECT_FALSE(rig_.CursorVisible());
  // Row 0: no name, so the line starts with the blank before the bracket.
  std::string row0 = " [VESA 640x400]";
  // row0 has 15 characters, so centring starts it at column 40 - 7 = 33. Subtracting one more
  // turns that 1-based column into string index 32.
  EXPECT_EQ(rig_.Row(10).substr(40 - row0.size() / 2 - 1, row0.size()), row0);
  // On row 0, column 1 holds character 25 and column 80 stays blank. The arrow test checks the
  // reverse at the last row.
  EXPECT_EQ(rig_.CharAt(1, 10), 25);
  EXPECT_EQ(rig_.CharAt(80, 10), ' ');
}

TEST_F(Vidsel, ArrowsStopAtBothEnds) {
  Start();
  Press("Up");
  EXPECT_NE(rig_.Row(10).find(" [VESA 640x400]"), std::string::npos);
  // 45 presses from row 0 over 41 rows (0-40) go past the end, yet the list stays on the last row,
  // row 40.
  Press("Down", 45);
  EXPECT_NE(rig_.Row(10).find("Western Digital 90C [PARADISE]"), std::string::npos);
  EXPECT_EQ(rig_.CharAt(1, 10), ' ');
  EXPECT_EQ(rig_.CharAt(80, 10), 24);
  Press("Up");
  EXPECT_NE(rig_.Row(10).find("Video 7 VRAM [VIDEO7]"), std::string::npos);
  EXPECT_EQ(rig_.CharAt(1, 10), 25);
  // A key with no meaning here leaves the selected row where it was.
  Press("x");  // redraws only
  EXPECT_NE(rig_.Row(10).find("Video 7 VRAM [VIDEO7]"), std::string::npos);
}

TEST_F(Vidsel, EnterStoresTheRowAndClearsTheScreen) {
  Start();
  // 38 presses from row 0 select row 38, the row recorded in the expected file below.
  Press("Down", 38);
  ASSERT_NE(rig_.Row(10).find("Tseng ET-4000 [TSENG ET4000]"), std::string::npos);
  rig_.Key("Enter");
  EXPECT_EQ(rig_.ExitCode(), 0);
  std::string b = Cfg();
  ASSERT_EQ(b.size(), 289u);
  // Only bytes 0-273 are compared with CfgBytes; the remaining 15 bytes of the 289 are only
  // counted.
  EXPECT_EQ(std::string(b.data(), b.data() + 274), std::string(
      reinterpret_cast<const char*>(CfgBytes(0x2F, 0, 38).data()), 274));
  // Each stored word is read low byte first and then XORed with kSvgaScramble before it is
  // compared.
  auto word = [&](size_t at) { return (uint8_t(b[at]) | uint8_t(b[at + 1]) << 8) ^ kSvgaScramble; };
  EXPECT_EQ(word(270), 0x2F);
  EXPECT_EQ(word(272), 0);
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(Trimmed(rig_.Row(r)), "") << r;
  EXPECT_TRUE(rig_.CursorVisible());
}

TEST_F(Vidsel, StartsOnTheStoredRowAndEscKeepsTheFile) {
  // The file records row 39 for a pair whose first table row is 20. The screen opens on row 39, so
  // the recorded row is used rather than the first row carrying that pair.
  std::vector<uint8_t> stored = CfgBytes(0x66, 0x6F05, 39);
  WriteRaw(dir_ + "/SVGA.CFG", std::string(stored.begin(), stored.end()));
  Start();
  EXPECT_NE(rig_.Row(10).find("Video 7 VRAM [VIDEO7]"), std::string::npos);
  // Moving away from the stored row and then leaving with Esc must leave the file byte for byte as
  // it was.
  Press("Up", 3);
  rig_.Key("Esc");
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_EQ(Cfg(), std::string(stored.begin(), stored.end()));
}

// Started in the project directory (as pautas is), vidsel reads and writes
// the ADV/SVGA.CFG the game reads, and says so; in ADV, SVGA.CFG there.
TEST_F(Vidsel, InAProjectDirectoryTheGamesFileIsUsed) {
  std::vector<uint8_t> stored = CfgBytes(0x66, 0x6F05, 39);
  struct Case {
    const char* adv;      // the project's ADV as on disk, or none
    const char* started;  // where vidsel runs, under the test directory
    const char* file;     // the file it reads and writes, under the test directory
    const char* told;
  };
  // The message spells the path "ADV/SVGA.CFG" even when the directory on disk is lower case.
  for (Case c : {Case{"ADV", "", "ADV/SVGA.CFG", "Configuraci\xA2n grabada en ADV/SVGA.CFG: Tseng ET-4000 [TSENG ET4000]."},
                 Case{"adv", "", "adv/SVGA.CFG", "Configuraci\xA2n grabada en ADV/SVGA.CFG: Tseng ET-4000 [TSENG ET4000]."},
                 Case{"ADV", "ADV", "ADV/SVGA.CFG", ""},
                 Case{nullptr, "", "SVGA.CFG", ""}}) {
    SCOPED_TRACE(c.file);
    // Each case starts from an empty directory, so a file left by the previous case cannot be
    // read.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    if (c.adv != nullptr) std::filesystem::create_directories(dir_ + "/" + c.adv);
    WriteRaw(dir_ + "/" + c.file, std::string(stored.begin(), stored.end()));
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("vidsel", {}, dir_ + "/" + c.started));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_NE(rig.Row(10).find("Video 7 VRAM [VIDEO7]"), std::string::npos);  // the stored row
    // Up from the stored row 39 lands on row 38, whose mode 2Fh is then checked at offset 270 of
    // the written file.
    rig.Key("Up");
    rig.Key("Enter");
    EXPECT_EQ(rig.ExitCode(), 0);
    std::string b = ReadRaw(dir_ + "/" + c.file);
    ASSERT_EQ(b.size(), 289u);
    EXPECT_EQ((uint8_t(b[270]) | uint8_t(b[271]) << 8) ^ kSvgaScramble, 0x2F);
    // A top-level SVGA.CFG exists only in the case that uses it, which shows that the other cases
    // wrote inside the project directory.
    EXPECT_EQ(std::filesystem::exists(dir_ + "/SVGA.CFG"), std::string(c.file) == "SVGA.CFG");
    // Left on the cleared screen, and so on the terminal after the run; in
    // ADV (where vxr starts it) the screen stays clear as ever.
    EXPECT_EQ(Trimmed(rig.Row(1)), c.told);
  }
}

TEST_F(Vidsel, UnknownStoredValueStartsOnRowZero) {
  // A pair that matches no table row, with no recorded row, must open on row 0.
  std::vector<uint8_t> stored = CfgBytes(0x7777, 0x1111, -1);
  WriteRaw(dir_ + "/SVGA.CFG", std::string(stored.begin(), stored.end()));
  Start();
  EXPECT_NE(rig_.Row(10).find(" [VESA 640x400]"), std::string::npos);
}

TEST_F(Vidsel, RowZeroRemovesTheFileAndNoFileIsNoFault) {
  for (bool present : {true, false}) {
    // 289 bytes of 'x' give a file of the right length that holds no readable choice.
    if (present) WriteRaw(dir_ + "/SVGA.CFG", std::string(289, 'x'));
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("vidsel", {}, dir_));
    ASSERT_TRUE(rig.WaitIdle());
    if (present) {  // an unreadable value starts on row 0 too
      ASSERT_NE(rig.Row(10).find(" [VESA 640x400]"), std::string::npos);
    }
    rig.Key("Enter");
    EXPECT_EQ(rig.ExitCode(), 0) << present;
    // Choosing row 0 deletes a present file. With no file, Enter still exits with code 0 and shows
    // no "Disco" message.
    EXPECT_FALSE(CfgExists());
    EXPECT_EQ(rig.ScreenText().find("Disco"), std::string::npos);
  }
}

TEST_F(Vidsel, ProtectedDiskKeepsTheOldFileAndSaysSo) {
  std::vector<uint8_t> stored = CfgBytes(0x5C, 0, 36);
  WriteRaw(dir_ + "/SVGA.CFG", std::string(stored.begin(), stored.end()));
  // Mode 0500 takes write permission from the directory, so writing SVGA.CFG fails. 0700
  // afterwards gives it back so that the file can be read and the directory removed.
  chmod(dir_.c_str(), 0500);
  Start();
  Press("Down");
  rig_.Key("Enter");
  ASSERT_TRUE(rig_.WaitIdle());
  EXPECT_NE(rig_.ScreenText().find("Disco protegido o lleno. No se grab\xA2 la configuraci\xA2n."),
            std::string::npos);
  EXPECT_NE(rig_.Row(1).find("CONFIGURACION SVGA"), std::string::npos);  // not cleared
  rig_.Key("Space");
  // After the message, any key ends the run with exit code 1, and the old file is kept.
  EXPECT_EQ(rig_.ExitCode(), 1);
  chmod(dir_.c_str(), 0700);
  EXPECT_EQ(Cfg(), std::string(stored.begin(), stored.end()));
}

}  // namespace
}  // namespace svga
