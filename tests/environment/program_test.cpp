// The vxr program itself on a headless machine in a child process: exit
// codes, files, and the screen savers it starts.
#include <filesystem>

#include "environment/config.h"
#include "pc/rig.h"
#include "test_dir.h"

namespace {

class VxrProgram : public TempDirTest {
 protected:
  pc::rig::Rig rig_;
  bool Start(const std::vector<std::string>& args = {}) {
    return rig_.Launch("vxr", args, dir_) && rig_.WaitIdle();
  }
};

TEST_F(VxrProgram, FirstRunSaverAndAltX) {
  ASSERT_TRUE(Start()) << rig_.Output();
  EXPECT_EQ(rig_.Row(10).substr(28, 22), "      VX  PARSER      ") << rig_.Dump();
  rig_.Key("Enter");
  ASSERT_TRUE(rig_.WaitIdle());
  std::string main_screen = rig_.ScreenText();
  EXPECT_EQ(rig_.Row(1).substr(0, 12), " Procesos   ");

  // 541 idle ticks: a saver of the kit takes the screen until a key.
  rig_.AdvanceTicks(541);
  ASSERT_TRUE(rig_.WaitIdle());
  EXPECT_NE(rig_.Row(1).substr(0, 12), " Procesos   ") << rig_.Dump();
  rig_.Key("a");
  ASSERT_TRUE(rig_.WaitIdle());
  EXPECT_EQ(rig_.ScreenText(), main_screen) << rig_.Dump();
  uint8_t r, g, b;
  rig_.Dac(1, &r, &g, &b);
  EXPECT_EQ(b, 20);

  rig_.Key("Alt-X");
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/VXR.CFG").size(), vxr::kConfigBytes);
  EXPECT_EQ(static_cast<uint8_t>(ReadRaw(dir_ + "/VXR.CFG")[51]), 1);
  EXPECT_EQ(rig_.Output(), "");  // nothing to remind of on the first run
}

// Closing the window ends vxr as Alt-X does; the editor or a saver it runs
// answers first, and vxr follows.
TEST_F(VxrProgram, ClosingTheWindowEndsAsAltX) {
  struct Case {
    const char* what;
    std::vector<std::string> steps;  // "close", "saver" or a key
    const char* source;              // R.VXR afterwards, or null: none
  } const cases[] = {
      {"main screen", {"close"}, nullptr},
      {"a saver on the screen", {"saver", "close"}, nullptr},
      {"the editor, text saved", {"Alt-R", "x", "close", "Enter"}, "x\r\n"},
      {"the editor, text lost", {"Alt-R", "x", "close", "Down", "Enter"}, nullptr},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ + "/R.VXR");
    std::filesystem::remove(dir_ + "/VXR.CFG");
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("vxr", {}, dir_) && rig.WaitIdle()) << c.what;
    rig.Key("Enter");
    ASSERT_TRUE(rig.WaitIdle());
    for (const std::string& step : c.steps) {
      ASSERT_FALSE(rig.Ended()) << c.what << ", before " << step << "\n" << rig.Dump();
      if (step == "close") {
        rig.Close();
      } else if (step == "saver") {
        rig.AdvanceTicks(541);
      } else {
        rig.Key(step);
      }
      ASSERT_TRUE(rig.WaitIdle()) << c.what;
    }
    EXPECT_EQ(rig.ExitCode(), 0) << c.what << "\n" << rig.Dump();
    EXPECT_EQ(ReadRaw(dir_ + "/VXR.CFG").size(), vxr::kConfigBytes) << c.what;  // as Alt-X leaves it
    if (c.source != nullptr) {
      EXPECT_EQ(ReadRaw(dir_ + "/R.VXR"), c.source) << c.what;
    } else {
      EXPECT_FALSE(std::filesystem::exists(dir_ + "/R.VXR")) << c.what;
    }
  }
}

TEST_F(VxrProgram, MissingCharacterSetEndsWithExitCode2) {
  vxr::Configuration config;
  config.character_set_name.Assign("GOTICO");
  std::vector<uint8_t> bytes = vxr::EncodeConfiguration(config);
  WriteRaw(dir_ + "/VXR.CFG", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(rig_.Launch("vxr", {}, dir_));
  EXPECT_EQ(rig_.ExitCode(), 2);
  EXPECT_EQ(rig_.Row(1).substr(0, 43), "Error: No se encuentra juego de caracteres.");
  // Left in view on the real terminal after the exit, as on DOS.
  EXPECT_EQ(rig_.Output(), "Error: No se encuentra juego de caracteres.\r\n");
}

TEST_F(VxrProgram, NewProjectGetsAdvAndTheCharacterSet) {
  ASSERT_TRUE(rig_.Launch("vxr", {"--new", "juego"}, dir_));
  EXPECT_EQ(rig_.ExitCode(), 0) << rig_.Output();
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/juego/ADV"));
  EXPECT_EQ(ReadRaw(dir_ + "/juego/NORMAL.FNT"), ReadRaw(std::string(KIT_BIN_DIR) + "/NORMAL.FNT"));
  // Each file it made, as a path of the shell it was typed in.
  const std::string out = rig_.Output();
  EXPECT_NE(out.find("juego/ADV/VXR.CON\r\n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\\'), std::string::npos) << out;
  EXPECT_NE(out.find("Proyecto creado en juego."), std::string::npos) << out;
  // And how to go on: the rig starts vxr by its path, which the second line names.
  EXPECT_NE(out.find("Para empezar:  cd juego\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("/vxr    (F9 compila, F5 juega)\r\n"), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(ScreenSavers, AnimateWithTheClockAndEndAtAKey) {
  for (const char* name : {"saver1", "saver2", "saver3"}) {
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch(name, {}, "")) << name;
    ASSERT_TRUE(rig.WaitIdle()) << name;
    EXPECT_FALSE(rig.CursorVisible()) << name;
    std::string first = rig.ScreenText();
    bool changed = false;
    for (int i = 0; i < 30 && !changed; ++i) {
      rig.AdvanceTicks(1);
      ASSERT_TRUE(rig.WaitIdle()) << name;
      changed = rig.ScreenText() != first;
    }
    EXPECT_TRUE(changed) << name;
    EXPECT_FALSE(rig.Ended()) << name;
    rig.Key("x");
    EXPECT_EQ(rig.ExitCode(), 0) << name;
  }
}

}  // namespace

namespace {

class VxrReminder : public VxrProgram {};

TEST_F(VxrReminder, ShownOnTheTerminalAfterTheFifteenthRun) {
  vxr::Configuration config;
  config.run_count = 14;
  std::vector<uint8_t> bytes = vxr::EncodeConfiguration(config);
  WriteRaw(dir_ + "/VXR.CFG", std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(Start());
  rig_.Key("Enter");
  ASSERT_TRUE(rig_.WaitIdle());
  rig_.Key("Alt-X");
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_EQ(rig_.Output(),
            "\r\nNO OLVIDE GRABAR LA BASE DE DATOS EN DISQUETE PERIODICAMENTE.\r\n");
}

}  // namespace
