/*
 * Drives the whole environment through EnvTest's key queue and checks the text screen cell by
 * cell: the first about box, the menu bar and its six pull-down menus, disabled items,
 * accelerators, the screen saver and the tools in Utilidades, Test and Setup. Each step sees the
 * screen at a moment when the environment waits for a key with none queued, checks it, then pushes
 * the keys for the next wait. Most tests end with Alt-X and then require left_over_ to be zero, so
 * a step that was never reached fails the test. Programs the environment would start land in
 * g_started instead of running, so tests assert on their names, command lines and directories.
 * EnvHelpTest also copies the help files into the project so that F1 has topics to show.
 */
#include <filesystem>

#include "env_fixture.h"
#include "environment/mainscreen.h"
#include "toolkit/screen.h"

namespace {

namespace rig = pc::rig;

// The menu frame's top-left corner, single-lined, at (column, 2).
bool MenuAt(int column) { return rig::CharAt(column, 2) == 0xDA; }

// The first wait comes before any key, with the about box over the main screen. Its shadow is one
// column right and one row down: columns 52 and 53 of rows 10 to 15, and row 16 from column 30 to
// 53, take 0x08. Column 29 of row 16 keeps 0x1F, the same attribute the empty desktop shows at
// (40,12) once the box is gone. Any key, here "x", dismisses it.
TEST_F(EnvTest, MainScreenAndFirstAboutBox) {
  RunWith({[] {
             // The about box over the main screen.
             EXPECT_EQ(rig::CharAt(28, 9), 0xC9);  // still double before any menu
             EXPECT_EQ(Text(29, 10, 22), "      VX  PARSER      ");
             EXPECT_EQ(Text(29, 12, 22), "     Versi\xA2n  5.02    ");
             EXPECT_EQ(rig::AttrAt(29, 10), 0x70);
             for (int row = 10; row <= 15; ++row) {
               EXPECT_EQ(rig::AttrAt(52, row), 0x08) << row;
               EXPECT_EQ(rig::AttrAt(53, row), 0x08) << row;
             }
             for (int c = 30; c <= 53; ++c) EXPECT_EQ(rig::AttrAt(c, 16), 0x08) << c;
             EXPECT_EQ(rig::AttrAt(29, 16), 0x1F);
             EXPECT_FALSE(rig::CursorVisible());
             rig::PushKey("x");
           },
           [] {
             // The hot letters sit at columns 2, 13, 28, 39, 46 and 59, which are also the columns
             // where MenuAt later finds each menu's corner. The loop checks all 80 cells: those
             // six take 0x74 and every other cell takes 0x70.
             EXPECT_EQ(rig::Row(1),
                       " Procesos   Definiciones   Compilar   Test   Utilidades   Setup  " +
                           std::string(15, ' '));
             int red[] = {2, 13, 28, 39, 46, 59};
             for (int c = 1; c <= 80; ++c) {
               bool is_red = std::find(std::begin(red), std::end(red), c) != std::end(red);
               EXPECT_EQ(rig::AttrAt(c, 1), is_red ? 0x74 : 0x70) << c;
             }
             EXPECT_EQ(rig::Row(24).substr(0, 16), " Alt-X Salir  F1");
             EXPECT_EQ(rig::AttrAt(2, 24), 0x74);
             EXPECT_EQ(rig::AttrAt(7, 24), 0x70);
             EXPECT_EQ(rig::AttrAt(15, 24), 0x74);
             EXPECT_EQ(rig::AttrAt(80, 24), 0x70);
             EXPECT_EQ(rig::CharAt(1, 2), 0xC9);
             EXPECT_EQ(rig::CharAt(80, 23), 0xBC);
             EXPECT_EQ(rig::AttrAt(40, 12), 0x1F);
             EXPECT_EQ(rig::CharAt(40, 12), ' ');  // the about box is gone
             EXPECT_EQ(rig::AttrAt(40, 25), 0x00);
             // Each palette entry is packed as (r << 16) | (g << 8) | b, so entry 1 must read (0,
             // 0, 20) and entry 3 must read (0, 30, 40).
             uint8_t r, g, b;
             pc::GetDac(1, &r, &g, &b);
             EXPECT_EQ((r << 16) | (g << 8) | b, 20);
             pc::GetDac(3, &r, &g, &b);
             EXPECT_EQ((r << 16) | (g << 8) | b, (30 << 8) | 40);
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
}

// In each case the first Enter dismisses the about box, then one letter, in either case, opens the
// menu. The frame runs from row 2, with items from row 3, so the bottom-left corner is at row
// items + 3 and the top-right corner is at column + width + 3. For Procesos, 10 items put the
// bottom at row 13 and the right corner at 2 + 19 + 3 = 24.
TEST_F(EnvTest, EveryMenuOpensByItsLetterBelowItsLabel) {
  struct Case {
    const char* key;
    int column;
    int items;
    int width;
    const char* first;
  } cases[] = {
      {"p", 2, 10, 19, " Respuestas  (Alt-R)"}, {"D", 13, 7, 19, " Localidades (Alt-L)"},
      {"c", 28, 2, 19, " Compilar      (F9)"},  {"t", 39, 4, 17, " Diagn\xA2sticos (F5)"},
      {"u", 46, 11, 19, " Ejecutar           "}, {"s", 59, 6, 14, " Memoria       "},
  };
  for (const Case& c : cases) {
    // SetUp runs once for the whole loop, so the machine is restarted here to give each case a
    // fresh screen and a fresh key queue.
    rig::StartHeadless();
    RunWith({Keys({"Enter"}), Keys({c.key}),
             [&] {
               EXPECT_TRUE(MenuAt(c.column)) << c.key;
               EXPECT_EQ(rig::CharAt(c.column + c.width + 3, 2), 0xBF) << c.key;
               EXPECT_EQ(rig::CharAt(c.column, c.items + 3), 0xC0) << c.key;
               EXPECT_EQ(Text(c.column + 1, 3, c.width + 2).substr(0, std::string(c.first).size()),
                         c.first)
                   << c.key;
               EXPECT_EQ(rig::AttrAt(c.column + 1, 3), 0x20) << c.key;
               rig::PushKey("Esc");
             },
             [&] {
               EXPECT_FALSE(MenuAt(c.column)) << c.key;  // the base screen again
               // Once the menu is closed, the cell under its corner shows the main frame's 0xCD
               // again.
               EXPECT_EQ(rig::CharAt(c.column, 2), 0xCD) << c.key;
               rig::PushKey("Alt-X");
             }});
    EXPECT_EQ(left_over_, 0u) << c.key;
  }
}

// note builds a step that records which bar columns show an open menu and then pushes one key. Six
// Rights starting from Procesos record 2 through 59, and the sixth Right wraps back to Procesos.
// The Left pass therefore starts at 2 and wraps straight to 59 on its first press, giving 2, 59,
// 46, 39, 28, 13.
TEST_F(EnvTest, LeftAndRightMoveAlongTheBarAndWrap) {
  std::vector<int> right_seen, left_seen;
  auto note = [](std::vector<int>& seen, const char* key) {
    return [&seen, key] {
      for (int col : {2, 13, 28, 39, 46, 59})
        if (MenuAt(col)) seen.push_back(col);
      rig::PushKey(key);
    };
  };
  std::vector<Step> steps{Keys({"Enter"}), Keys({"p"})};
  for (int i = 0; i < 6; ++i) steps.push_back(note(right_seen, "Right"));
  for (int i = 0; i < 6; ++i) steps.push_back(note(left_seen, "Left"));
  steps.push_back(Keys({"Esc"}));
  steps.push_back(Keys({"Alt-X"}));
  RunWith(steps);
  EXPECT_EQ(right_seen, (std::vector<int>{2, 13, 28, 39, 46, 59}));
  EXPECT_EQ(left_seen, (std::vector<int>{2, 59, 46, 39, 28, 13}));
  EXPECT_EQ(left_over_, 0u);
}

// Until a file has been edited, item 10 of Procesos on row 12 shows 0x78 on both cells, and its
// hot letter 'u' leaves the menu open. Alt-R edits R.VXR and "P" reopens the menu. The item now
// shows 0x70 with its letter at 0x74, and 'u' starts the editor on R.VXR again, giving two starts
// with the same command line.
TEST_F(EnvTest, UltimoIsDisabledUntilAFileWasEdited) {
  RunWith({Keys({"Enter"}), Keys({"p"}),
           [] {
             EXPECT_EQ(rig::AttrAt(3, 12), 0x78);  // item 10 on row 12
             EXPECT_EQ(rig::AttrAt(4, 12), 0x78);
             rig::PushKey("u");  // its hot letter does nothing
           },
           [] {
             EXPECT_TRUE(MenuAt(2));
             rig::PushKeys({"Esc", "Alt-R"});
           },
           Keys({"P"}),
           [] {
             EXPECT_EQ(rig::AttrAt(3, 12), 0x70);
             EXPECT_EQ(rig::AttrAt(4, 12), 0x74);
             rig::PushKey("u");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  ASSERT_EQ(g_started.size(), 2u);
  EXPECT_EQ(g_started[0].program, "EDVXR.EXE");
  EXPECT_EQ(g_started[0].command_line, "R.VXR QTW");
  EXPECT_EQ(g_started[1].command_line, "R.VXR QTW");
}

// Item 4 of Setup on row 6 stays at 0x78 while EDVXR.EXE is missing from the project directory.
// Byte 190 of the saved VXR.CFG holds the editor choice: it reads 1 after this first run and 0
// after 'c' switches to the external editor in the second run.
TEST_F(EnvTest, CambiarEditorNeedsTheExternalEditorFile) {
  RunWith({Keys({"Enter"}), Keys({"s"}),
           [] {
             EXPECT_EQ(rig::AttrAt(62, 6), 0x78);  // item 4 on row 6
             rig::PushKeys({"c", "Down", "Down", "Down"});
           },
           [] {
             // Down from item 3 skips the disabled item 4.
             EXPECT_EQ(rig::AttrAt(62, 7), 0x20);
             rig::PushKey("Esc");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(static_cast<uint8_t>(ConfigBytes()[190]), 1);

  // An empty file is enough to enable item 4 on the second run.
  WriteRaw(dir_ + "/EDVXR.EXE", "");
  rig::StartHeadless();
  RunWith({Keys({"Enter"}), Keys({"s"}),
           [] {
             EXPECT_EQ(rig::AttrAt(62, 6), 0x70);
             rig::PushKey("c");  // toggles to the external editor
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(static_cast<uint8_t>(ConfigBytes()[190]), 0);
}

// With nothing edited, Alt-U only beeps. The next 15 keys give 14 starts, each on the editor with
// " QTW" after the file name, and Alt-5 opens 255.VXR. Of Alt-F3, Alt-F4 and Alt-F10, only two
// start anything, on the 3.VXR and 10.VXR written beforehand. The final Alt-U repeats the last
// file, 10.VXR.
TEST_F(EnvTest, AcceleratorsStartTheirActions) {
  WriteRaw(dir_ + "/3.VXR", "");
  WriteRaw(dir_ + "/10.VXR", "");
  int beeps_before = 0;
  RunWith({Keys({"Enter"}),
           [&] {
             beeps_before = rig::SoundCount();
             rig::PushKeys({"Alt-U"});  // nothing edited yet: a beep
           },
           Keys({"Alt-R", "Alt-1", "Alt-2", "Alt-5", "Alt-I", "Alt-L", "Alt-O", "Alt-V",
                 "Alt-M", "Alt-C", "Alt-N", "Alt-F3", "Alt-F4", "Alt-F10", "Alt-U"}),
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  std::vector<std::string> expected{"R.VXR",  "1.VXR",     "2.VXR", "255.VXR", "I.VXR",
                                    "L.DEF",  "O.DEF",     "V.DEF", "M.DEF",   "C.DAT",
                                    "NOTAS.TXT", "3.VXR", "10.VXR", "10.VXR"};
  ASSERT_EQ(g_started.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(g_started[i].command_line, expected[i] + " QTW") << i;
  EXPECT_GE(rig::SoundCount(), beeps_before + 1);
}

// Unbound keys on the main screen, including Enter, Esc, a digit, and unbound Alt, F and Ctrl
// keys, must change no character and start nothing.
TEST_F(EnvTest, OtherKeysLeaveTheMainScreenAlone) {
  std::string base;
  RunWith({Keys({"Enter"}),
           [&] {
             base = rig::ScreenText();
             rig::PushKeys({"x", "1", "Enter", "Alt-Q", "F3", "Ctrl-A", "Esc"});
           },
           [&] {
             EXPECT_EQ(rig::ScreenText(), base);
             rig::PushKey("Alt-X");
           }});
  EXPECT_TRUE(g_started.empty());
}

// Hot letters work inside an open menu: d then C starts C.DAT, and u then n starts NOTAS.TXT. The
// second about box sits one row higher than the first, with single corners now that a menu has
// been opened and a single vertical line in column 51. Its shadow reaches column 53 and row 17,
// and Enter closes it.
TEST_F(EnvTest, MenuItemsDispatchAndTheSecondAboutBoxGlints) {
  RunWith({Keys({"Enter"}), Keys({"d", "C"}),  // Definiciones → Constantes
           Keys({"u", "n"}),                    // Utilidades → Notas
           Keys({"s", "a"}),                    // Setup → Acerca de
           [] {
             EXPECT_EQ(Text(29, 9, 22), "    VX  PARSER 5.02   ");
             EXPECT_EQ(Text(29, 15, 22), " Revisi\xA2n:  1-11-1995 ");
             for (int row = 9; row <= 15; ++row) EXPECT_EQ(rig::CharAt(51, row), 0xB3) << row;
             EXPECT_EQ(rig::CharAt(28, 8), 0xDA);  // single: a menu was opened
             EXPECT_EQ(rig::AttrAt(53, 16), 0x08);
             EXPECT_EQ(rig::AttrAt(30, 17), 0x08);
             rig::PushKey("Enter");
           },
           [] {
             EXPECT_EQ(rig::CharAt(40, 12), ' ');
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
  ASSERT_EQ(g_started.size(), 2u);
  EXPECT_EQ(g_started[0].command_line, "C.DAT QTW");
  EXPECT_EQ(g_started[1].command_line, "NOTAS.TXT QTW");
}

// F1 inside the Test menu, after Down has moved the highlight, brings the same menu back with the
// highlight on its first item rather than the second.
TEST_F(EnvTest, HelpInsideAMenuReopensIt) {
  RunWith({Keys({"Enter"}), Keys({"t", "Down", "F1"}),
           [] {
             EXPECT_TRUE(MenuAt(39));
             EXPECT_EQ(rig::AttrAt(40, 3), 0x20);  // reopened from the top
             rig::PushKey("Esc");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
}

// 540 idle ticks start nothing; the 541st starts a saver. Afterwards the screen text, the desktop
// attribute and the hidden cursor must all be restored. Later steps keep advancing 541 ticks at a
// time to start more savers. Each saver is one of three .sav programs started with an empty
// command line.
TEST_F(EnvTest, ScreenSaverAfter540IdleTicksGivesTheScreenBack) {
  std::string base;
  RunWith({Keys({"Enter"}),
           [&] {
             base = rig::ScreenText();
             rig::AdvanceTicks(540);
           },
           [&] {
             EXPECT_TRUE(g_started.empty());
             rig::AdvanceTicks(1);
           },
           [&] {
             ASSERT_EQ(g_started.size(), 1u);
             EXPECT_EQ(rig::ScreenText(), base);
             EXPECT_EQ(rig::AttrAt(40, 12), 0x1F);
             EXPECT_FALSE(rig::CursorVisible());
             for (int i = 0; i < 5; ++i) rig::AdvanceTicks(541);
           },
           [] {
             rig::AdvanceTicks(541);
           },
           [] { rig::AdvanceTicks(541); },
           [] { rig::AdvanceTicks(541); },
           [] { rig::AdvanceTicks(541); },
           [] { rig::AdvanceTicks(541); },
           Keys({"Alt-X"})});
  ASSERT_GE(g_started.size(), 3u);
  // The same sequence every run, from a generator never seeded by the clock.
  std::vector<std::string> first_run;
  for (const Started& s : g_started) {
    first_run.push_back(s.program);
    EXPECT_TRUE(s.program == "Saver1.sav" || s.program == "Saver2.sav" ||
                s.program == "Saver3.sav")
        << s.program;
    EXPECT_EQ(s.command_line, "");
  }
  g_started.clear();
  // This second run starts from a fresh machine with different step timing, and it must still
  // start the same programs in the same order.
  rig::StartHeadless();
  RunWith({Keys({"Enter"}), [] { rig::AdvanceTicks(541); }, [] { rig::AdvanceTicks(541); },
           [] { rig::AdvanceTicks(541); }, [] { rig::AdvanceTicks(541); },
           [] { rig::AdvanceTicks(541); }, [] { rig::AdvanceTicks(541); },
           [] { rig::AdvanceTicks(541); }, Keys({"Alt-X"})});
  std::vector<std::string> second_run;
  for (const Started& s : g_started) second_run.push_back(s.program);
  EXPECT_EQ(second_run, first_run);
}

// Each ResetSaverSequence sends the generator back to its fixed start, so the 30 numbers drawn
// after the second reset must equal the first 30. Within those 30 draws, each of 1, 2 and 3 must
// appear at least once.
TEST(SaverSequence, RepeatsFromTheFixedSeedAndUsesAllThree) {
  vxr::ResetSaverSequence();
  std::vector<int> first;
  for (int i = 0; i < 30; ++i) first.push_back(vxr::NextSaverNumber());
  vxr::ResetSaverSequence();
  for (int i = 0; i < 30; ++i) EXPECT_EQ(vxr::NextSaverNumber(), first[i]);
  for (int n = 1; n <= 3; ++n) EXPECT_NE(std::find(first.begin(), first.end(), n), first.end()) << n;
}

}  // namespace

namespace {

// The result appears at (6,6) with an even number of hex digits: 4095 gives 0FFF, 0 gives 00
// rather than 0, and -1 gives FFFF, its low 16 bits. Enter after a result asks for another number
// and Esc closes the box. Reopening the box and typing "1x" gives exactly one beep and leaves
// (6,6) blank.
TEST_F(EnvTest, HexConverterShowsEvenDigitsAndBeepsOnANonNumber) {
  int beeps = 0;
  RunWith({Keys({"Enter"}), Keys({"u", "h"}),
           [] {
             EXPECT_EQ(Text(5, 5, 8), "\xDA HEX \xC4\xBF");
             pc::rig::TypeText("4095\r");
           },
           [] {
             EXPECT_EQ(Text(6, 6, 5), "0FFF ");
             pc::rig::PushKey("Enter");  // another number
           },
           [] {
             pc::rig::TypeText("0\r");
           },
           [] {
             EXPECT_EQ(Text(6, 6, 5), "00   ");
             pc::rig::PushKey("Enter");
           },
           [] { pc::rig::TypeText("-1\r"); },
           [] {
             EXPECT_EQ(Text(6, 6, 5), "FFFF ");
             pc::rig::PushKey("Esc");
           },
           [&] {
             EXPECT_EQ(pc::rig::CharAt(6, 6), ' ');  // the box is gone
             pc::rig::PushKeys({"u", "h"});
           },
           [&] {
             beeps = pc::rig::SoundCount();
             pc::rig::TypeText("1x\r");
           },
           [&] {
             EXPECT_EQ(pc::rig::SoundCount(), beeps + 1);
             EXPECT_EQ(pc::rig::CharAt(6, 6), ' ');
             pc::rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
}

// The stored "/s" is shown as "/S". After End, a space and byte 0xA5 are typed, and the saved
// bytes start with the length 4 followed by "/s " and 0xA4: the shown text is upper-cased while
// the stored text keeps the lower-case form.
TEST_F(EnvTest, TesterArgumentsShownInUpperCaseAndKeptInLowerCase) {
  vxr::Configuration config;
  config.tester_arguments.Assign("/s");
  WriteConfig(config);
  RunWith({Keys({"Enter"}), Keys({"t", "l"}),
           [] {
             EXPECT_EQ(Text(6, 5, 16), " LINEA COMANDOS ");
             EXPECT_EQ(Text(6, 6, 4), "/S  ");
             EXPECT_TRUE(pc::rig::CursorVisible());
             pc::rig::PushKeys({"End"});
             pc::rig::TypeText(" \xA5\r");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_EQ(ConfigBytes().substr(0, 5), "\x04/s \xA4");
}

// The five tools start in the order they were chosen. Only VIDSEL.EXE runs with directory "ADV",
// while the first tool gets "", meaning the environment's own directory. VXR.CFG is then found in
// the project directory after the run.
TEST_F(EnvTest, ToolsStartTheirProgramsAndVidselRunsInAdv) {
  std::filesystem::create_directory(dir_ + "/ADV");
  RunWith({Keys({"Enter"}), Keys({"u", "i"}), Keys({"u", "k"}), Keys({"u", "p"}),
           Keys({"u", "g"}), Keys({"s", "s"}), Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  std::vector<std::string> programs;
  for (const Started& s : g_started) programs.push_back(s.program);
  EXPECT_EQ(programs, (std::vector<std::string>{"ICON.EXE", "KEY.EXE", "PAUTAS.EXE", "GRAB.EXE",
                                                "VIDSEL.EXE"}));
  EXPECT_EQ(g_started.back().directory, "ADV");
  EXPECT_EQ(g_started.front().directory, "");
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/VXR.CFG"));  // back in the project at the end
}

}  // namespace

namespace {

// Copies AYUDA.H00 and AYUDA.H01 from the built kit into each test's project directory before it
// runs.
class EnvHelpTest : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    for (const char* name : {"AYUDA.H00", "AYUDA.H01"})
      std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/" + name, dir_ + "/" + name);
  }
};

// F1 on the main screen shows the main topic, and Esc restores the screen text exactly. F1 with
// the Test menu open shows that menu's topic, and Esc returns to the Test menu, still open at
// column 39.
TEST_F(EnvHelpTest, F1ShowsTheMainTopicAndF1InAMenuItsOwnThenReopensIt) {
  std::string base;
  RunWith({Keys({"Enter"}),
           [&] {
             base = pc::rig::ScreenText();
             pc::rig::PushKey("F1");
           },
           [] {
             EXPECT_NE(pc::rig::ScreenText().find("VX PARSER: el entorno para escribir aventuras"),
                       std::string::npos);
             pc::rig::PushKey("Esc");
           },
           [&] {
             EXPECT_EQ(pc::rig::ScreenText(), base);
             pc::rig::PushKeys({"t", "F1"});
           },
           [] {
             EXPECT_NE(pc::rig::ScreenText().find("Men\xA3 Test"), std::string::npos);
             pc::rig::PushKey("Esc");
           },
           [] {
             EXPECT_TRUE(MenuAt(39));
             pc::rig::PushKey("Esc");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
}

}  // namespace
