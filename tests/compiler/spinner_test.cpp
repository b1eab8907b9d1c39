// The progress spinner and the hidden cursor of `vxk` on the environment's
// machine, seen through the headless rig.
#ifdef VXK_TESTS_WITH_RIG
#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "pc/rig.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

class SpinnerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("ADV");
    fs::copy_file(std::string(KIT_BIN_DIR) + "/ADV/VXR.CON", "ADV/VXR.CON");
    WriteRaw("ADV/N.DAT", std::string("\x05" "llave\x1E", 7));
    WriteRaw("ADV/P.DAT", "");
    WriteRaw("C.DAT", "");
  }
  // Runs `vxk 1 QTW` on a headless machine; the mark left under the cursor.
  uint8_t LastMark(pc::rig::Rig* rig) {
    EXPECT_TRUE(rig->Launch("vxk", {"1", "QTW"}, dir_));
    EXPECT_EQ(rig->ExitCode(), 0);
    EXPECT_FALSE(fs::exists("ERROR.TMP"));
    return rig->CharAt(rig->CursorColumn(), rig->CursorRow());
  }
};

TEST_F(SpinnerTest, OneStepPerWordRecordHeaderAndInstructionLine) {
  // Steps: 2 verbs + 1 noun (3), then 1 header + 2 instruction lines (3):
  // marks "\", "│", "/", "─", "\", "│": the sixth is left on screen.
  WriteRaw("ADV/V.DAT", std::string("\x05" "coger\x0A\x05" "mirar\x0B", 14));
  WriteRaw("VXK.TMP", "1.VXR\r\n");
  WriteRaw("1.VXR", "-coger llave\r\n  let 1 2\r\n  done\r\n\r\n");
  pc::rig::Rig rig;
  EXPECT_EQ(LastMark(&rig), 0xB3);
  EXPECT_FALSE(rig.CursorVisible());
}

TEST_F(SpinnerTest, MacrosDoNotAdvanceIt) {
  WriteRaw("ADV/V.DAT", std::string("\x05" "coger\x0A\x05" "mirar\x0B", 14));
  WriteRaw("VXK.TMP", "M.MAC\r\n");
  WriteRaw("M.MAC", "let 1 @1\r\nlet 2 3\r\n");
  pc::rig::Rig rig;
  EXPECT_EQ(LastMark(&rig), 0x2F) << "three word records only";
  EXPECT_TRUE(fs::exists("M.MCP"));
}

TEST_F(SpinnerTest, SourcesCompiledOnOtherThreadsStepItAsOnOne) {
  // Process k: a header, k instruction lines and "done": k + 2 steps.
  WriteRaw("ADV/V.DAT", std::string("\x05" "coger\x0A\x05" "mirar\x0B", 14));
  std::string list;
  int steps = 3;  // the word records
  for (int k = 1; k <= 6; ++k) {
    std::string source = "-coger llave\r\n";
    for (int i = 0; i < k; ++i) source += "  let 1 2\r\n";
    WriteRaw(std::to_string(k) + ".VXR", source + "  done\r\n\r\n");
    list += std::to_string(k) + ".VXR\r\n";
    steps += k + 2;
  }
  WriteRaw("VXK.TMP", list);
  const uint8_t marks[4] = {'\\', 0xB3, '/', 0xC4};
  for (const char* threads : {"1", "2", "3"}) {
    setenv("VXKIT_THREADS", threads, 1);
    pc::rig::Rig rig;
    EXPECT_TRUE(rig.Launch("vxk", {"6", "QTW"}, dir_));
    EXPECT_EQ(rig.ExitCode(), 0);
    EXPECT_FALSE(fs::exists("ERROR.TMP"));
    EXPECT_EQ(rig.CharAt(rig.CursorColumn(), rig.CursorRow()), marks[(steps - 1) % 4]) << threads << " threads";
    EXPECT_FALSE(rig.CursorVisible());
  }
  unsetenv("VXKIT_THREADS");
}

}  // namespace
#endif
