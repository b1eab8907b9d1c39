/*
 * Runs the environment's startup and shutdown against a headless rig and fakes for free disk
 * space. The fakes are set through g_free_before, g_free_after and g_free_calls, and g_probe_size
 * records the size of the probe file. These tests cover the configuration file VXR.CFG (its run
 * counter at byte 51 and the reminder it drives), the three warning panels for an unwritable disk
 * (A), low space (B) and a disk that hides its use (C), the scratch prefix taken from TEMP, and
 * how a character set is chosen. Fatal exits 1 and 2 are covered as well. Wherever a test runs vxr
 * more than once, rig::StartHeadless is called before each later run to give it a fresh machine.
 */
#include <cstdlib>
#include <filesystem>

#include "env_fixture.h"

namespace {

namespace rig = pc::rig;

// A first run with no VXR.CFG saves the default configuration with only the run counter set to 1.
TEST_F(EnvTest, FirstRunWritesTheDefaultConfigurationWithRunCountOne) {
  int code = RunWith({Keys({"Enter"}), Keys({"Alt-X"})});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(left_over_, 0u);
  vxr::Configuration expected;
  expected.run_count = 1;
  std::vector<uint8_t> b = vxr::EncodeConfiguration(expected);
  EXPECT_EQ(ConfigBytes(), std::string(b.begin(), b.end()));
  // Closing: screen cleared in mode 3, no reminder, cursor shown.
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(rig::Row(row), std::string(80, ' ')) << row;
  EXPECT_TRUE(rig::CursorVisible());
  EXPECT_EQ(pc::VideoMode(), 3);
}

TEST_F(EnvTest, ReminderEvery15RunsAndTheCounterWraps) {
  struct Case {
    uint8_t stored, after;
    bool reminder;
  } cases[] = {{14, 15, true}, {255, 0, true}, {15, 16, false}, {29, 30, true}, {0, 1, false}};
  for (const Case& c : cases) {
    rig::StartHeadless();
    vxr::Configuration config;
    config.run_count = c.stored;
    config.tester_arguments.Assign("/s");
    WriteConfig(config);
    EXPECT_EQ(RunWith({Keys({"Enter"}), Keys({"Alt-X"})}), 0);
    std::string bytes = ConfigBytes();
    ASSERT_EQ(bytes.size(), 191u);
    EXPECT_EQ(static_cast<uint8_t>(bytes[51]), c.after) << int(c.stored);
    // The leading count byte 0x02 and /s are the tester arguments, written back unchanged.
    EXPECT_EQ(bytes.substr(0, 3), "\x02/s");  // the rest is kept
    std::string reminder = "NO OLVIDE GRABAR LA BASE DE DATOS EN DISQUETE PERIODICAMENTE.";
    // The reminder stays on row 2 and row 1 is left blank.
    EXPECT_EQ(rig::Row(2).substr(0, reminder.size()) == reminder, c.reminder) << int(c.stored);
    EXPECT_EQ(rig::Row(1), std::string(80, ' '));
  }
}

TEST_F(EnvTest, PanelAWhenTheDirectoryIsNotWritable) {
  // A directory in the way makes the test file impossible to create.
  std::filesystem::create_directory(dir_ + "/VXR.TMP");
  int code = RunWith({[] {
                        EXPECT_EQ(rig::Row(1).substr(32, 15), "    VXR \xE1" "5.0   ");
                        EXPECT_EQ(rig::AttrAt(1, 1), 0x1F);
                        EXPECT_EQ(rig::AttrAt(1, 2), 0x0F);
                        EXPECT_EQ(rig::Row(11).substr(14, 50),
                                  " VXR encontr\xA2 imposible escribir en el disco duro ");
                        EXPECT_EQ(rig::AttrAt(1, 25), 0x07);
                        // Enter dismisses panel A and startup goes on normally, so the run still
                        // ends with exit code 0.
                        rig::PushKey("Enter");
                      },
                      Keys({"Enter"}), Keys({"Alt-X"})});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(left_over_, 0u);
}

TEST_F(EnvTest, PanelBAbortsOnAnyKeyButC) {
  // Equal and low free space before and after brings up panel B, and d aborts. The abort message
  // is shown and no configuration is written.
  g_free_before = g_free_after = 999999;
  int code = RunWith({[] {
    EXPECT_EQ(rig::Row(1).substr(32, 14), "    VXR 5.0   ");
    EXPECT_EQ(rig::Row(10).substr(14, 49), " Su sistema parece disponer de poco espacio libre");
    EXPECT_EQ(rig::Row(16).substr(14, 50),
              "         \xA8 CONTINUAR O SALIR AL DOS ? (C/D)       ");
    EXPECT_EQ(rig::Row(24), std::string(80, '\xB1'));
    EXPECT_EQ(rig::AttrAt(80, 25), 0x1F);  // cleared in 1Fh first
    rig::PushKey("d");
  }});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(rig::Row(1).substr(0, 17), "OK. VXR abortado.");
  EXPECT_TRUE(rig::CursorVisible());
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/VXR.CFG"));  // nothing saved
}

TEST_F(EnvTest, PanelBGoesOnWithCInEitherCase) {
  g_free_before = 999999;
  // The space drops by exactly the probe's 40960 bytes, so there is no panel C, but the space is
  // still low, so panel B appears. Both c and C continue.
  g_free_after = 999999 - 40960;  // an honest drop: panel B only
  EXPECT_EQ(RunWith({Keys({"c"}), Keys({"Enter"}), Keys({"Alt-X"})}), 0);
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/VXR.CFG"));
  rig::StartHeadless();
  // The counter of free-space calls is reset so that the second run starts from zero, as the first
  // did.
  g_free_calls = 0;
  EXPECT_EQ(RunWith({Keys({"C"}), Keys({"Enter"}), Keys({"Alt-X"})}), 0);
  EXPECT_EQ(left_over_, 0u);
}

TEST_F(EnvTest, PanelCOnlyForAFreeSpaceThatDidNotDropAndIsLow) {
  // 1,400,000 free before and after writing 40,960 bytes: a compressing disk.
  g_free_before = g_free_after = 1400000;
  int code = RunWith({[] {
    EXPECT_EQ(rig::Row(9).substr(14, 49), " Su sistema parece tener instalado un doblador de");
    EXPECT_EQ(rig::Row(17).substr(14, 50),
              "         \xA8 CONTINUAR O SALIR AL DOS ? (C/D)       ");
    rig::PushKey("Esc");
  }});
  EXPECT_EQ(code, 0);
  EXPECT_EQ(rig::Row(1).substr(0, 17), "OK. VXR abortado.");
  // The probe is removed after the measurement, whatever the panel's answer.
  EXPECT_EQ(g_probe_size, 40960);  // written where the space was measured
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/VXR.$$$"));

  // The space dropped as it should: no panel.
  rig::StartHeadless();
  g_free_calls = 0;
  g_free_before = 1400000;
  g_free_after = 1400000 - 40960;
  EXPECT_EQ(RunWith({Keys({"Enter"}), Keys({"Alt-X"})}), 0);
  EXPECT_EQ(left_over_, 0u);
  // Plenty of space: no panel whatever the drop.
  rig::StartHeadless();
  g_free_calls = 0;
  g_free_before = g_free_after = 1500000;
  EXPECT_EQ(RunWith({Keys({"Enter"}), Keys({"Alt-X"})}), 0);
  EXPECT_EQ(left_over_, 0u);
}

TEST_F(EnvTest, ScratchPrefixFromTempGetsItsBackslash) {
  // TEMP is saved and restored at the end so that tests run later see the same environment.
  const char* old = std::getenv("TEMP");
  std::string saved = old != nullptr ? old : "";
  std::filesystem::create_directory(dir_ + "/scratch");
  setenv("TEMP", (dir_ + "/scratch").c_str(), 1);
  RunWith({Keys({"Enter"}), Keys({"Alt-X"})});
  // The backslash is appended even to a host path. A TEMP directory that is missing gives an empty
  // prefix.
  EXPECT_EQ(vxr::Run().temp_prefix, dir_ + "/scratch\\");
  setenv("TEMP", (dir_ + "/missing").c_str(), 1);
  rig::StartHeadless();
  RunWith({Keys({"Enter"}), Keys({"Alt-X"})});
  EXPECT_EQ(vxr::Run().temp_prefix, "");  // not writable there: current directory
  if (old != nullptr) setenv("TEMP", saved.c_str(), 1);
  else unsetenv("TEMP");
}

TEST_F(EnvTest, MissingConfiguredCharacterSetIsFatalError2) {
  vxr::Configuration config;
  config.character_set_name.Assign("GOTICO");
  WriteConfig(config);
  int code = RunWith({});
  EXPECT_EQ(code, 2);
  EXPECT_EQ(rig::Row(1).substr(0, 43), "Error: No se encuentra juego de caracteres.");
  // Byte 51 staying 0 shows that the configuration was not rewritten.
  EXPECT_EQ(rig::AttrAt(1, 1), 0x07);
  EXPECT_EQ(static_cast<uint8_t>(ConfigBytes()[51]), 0);  // nothing saved
}

TEST_F(EnvTest, ConfigurationThatCannotBeWrittenIsFatalError1) {
  // A directory named VXR.CFG makes the configuration impossible to save, which ends with exit
  // code 1 and the text of FatalMessage(1).
  std::filesystem::create_directory(dir_ + "/VXR.CFG");
  int code = RunWith({Keys({"Enter"}), Keys({"Alt-X"})});
  EXPECT_EQ(code, 1);
  std::string message = "Error: " + std::string(vxr::FatalMessage(1));
  EXPECT_EQ(rig::Row(1).substr(0, message.size()), message);
  EXPECT_EQ(message.substr(7, 19), "Imposible grabar fi");
}

TEST_F(EnvTest, CharacterSetRules) {
  // A wrong size such as 4111 or 4113 bytes beeps once and falls back to NORMAL.FNT, or exits 2
  // when that file is missing. A malformed NORMAL.FNT beeps three times and exits 2. A named set
  // with no file exits 2 without a beep. A missing NORMAL.FNT with NORMAL configured keeps the
  // adapter's font.
  std::string normal = Font('\x11');
  std::string gotico = Font('\x22');
  struct Case {
    const char* name;
    std::string normal_file;  // empty: no NORMAL.FNT
    std::string set_name;
    std::string set_file;     // empty: no file of that set
    int exit_code;
    char loaded;              // pattern byte of the loaded set, 0 for the adapter's
    int beeps;
  } cases[] = {
      {"NORMAL missing: adapter font", "", "NORMAL", "", 0, 0, 0},
      {"NORMAL present", normal, "NORMAL", "", 0, '\x11', 0},
      {"other set present", normal, "GOTICO", gotico, 0, '\x22', 0},
      {"4113 bytes: beep and Normal", normal, "GOTICO", Font('\x22', 4113), 0, '\x11', 1},
      {"4111 bytes: beep and Normal", normal, "GOTICO", Font('\x22', 4111), 0, '\x11', 1},
      {"malformed set without NORMAL", "", "GOTICO", Font('\x22', 4113), 2, 0, 1},
      {"malformed NORMAL itself", Font('\x11', 4000), "NORMAL", "", 2, 0, 3},
      {"other set missing", normal, "GOTICO", "", 2, 0, 0},
  };
  std::vector<uint8_t> standard;
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ + "/NORMAL.FNT");
    std::filesystem::remove(dir_ + "/GOTICO.FNT");
    if (!c.normal_file.empty()) WriteRaw(dir_ + "/NORMAL.FNT", c.normal_file);
    if (!c.set_file.empty()) WriteRaw(dir_ + "/GOTICO.FNT", c.set_file);
    vxr::Configuration config;
    config.character_set_name.Assign(c.set_name);
    WriteConfig(config);
    rig::StartHeadless();
    // The adapter's font is captured from the first fresh rig, before vxr has loaded anything into
    // it.
    if (standard.empty()) standard.assign(pc::TextFont(), pc::TextFont() + pc::kFontBytes);
    std::vector<uint8_t> seen;
    int beeps = -1;
    // The first wait for a key records the loaded font and the beep count, then presses Enter.
    auto look = [&] {
      seen.assign(pc::TextFont(), pc::TextFont() + pc::kFontBytes);
      beeps = rig::SoundCount();
      rig::PushKey("Enter");
    };
    // Failing cases get no steps because vxr exits before it waits for a key.
    int code = c.exit_code == 0 ? RunWith({look, Keys({"Alt-X"})}) : RunWith({});
    EXPECT_EQ(code, c.exit_code) << c.name;
    if (c.exit_code != 0) {
      beeps = rig::SoundCount();
      EXPECT_EQ(rig::Row(1).substr(0, 43), "Error: No se encuentra juego de caracteres.") << c.name;
    } else if (c.loaded == 0) {
      EXPECT_EQ(seen, standard) << c.name;
    } else {
      EXPECT_EQ(seen, std::vector<uint8_t>(pc::kFontBytes, static_cast<uint8_t>(c.loaded)))
          << c.name;
    }
    EXPECT_EQ(beeps, c.beeps) << c.name;
  }
}

}  // namespace

namespace {

TEST_F(EnvTest, ProbeThatCannotBeWrittenShowsNoPanelC) {
  // A directory named VXR.$$$ blocks the probe. Even with the free space that gives panel C, no
  // panel appears and the directory is left in place.
  std::filesystem::create_directory(dir_ + "/VXR.$$$");
  g_free_before = g_free_after = 1400000;
  EXPECT_EQ(RunWith({Keys({"Enter"}), Keys({"Alt-X"})}), 0);
  EXPECT_EQ(left_over_, 0u);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/VXR.$$$"));
}

}  // namespace
