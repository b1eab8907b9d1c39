/*
 * Runs the Utilities and Setup menu tools of the environment through the headless rig: the shell
 * command, the font editor, FLI break, tester memory, the character set and the editor choice.
 * Programs the environment starts are read back from g_started with their program and command
 * line. Files the tools write are read back from dir_, and settings through ConfigBytes. Every
 * test ends with Alt-X and expects left_over_ to be zero.
 */
#include <filesystem>

#include "env_fixture.h"

namespace {

namespace rig = pc::rig;

bool Shows(std::string_view text) { return rig::ScreenText().find(text) != std::string::npos; }

TEST_F(EnvTest, DosCommandRunsTheInterpreterAndWaitsForAKey) {
  RunWith({Keys({"Enter"}), Keys({"u", "e"}),
           [] {
             EXPECT_EQ(Text(6, 5, 10), " EJECUTAR ");
             rig::TypeText("ls -l /Tmp\r");  // a Linux command keeps its case
           },
           [] {
             // After the command, row 1 holds the wait message; x goes back to the menu bar.
             EXPECT_EQ(rig::Row(1).substr(0, 36), "Pulse una tecla para volver a VXR...");
             EXPECT_EQ(rig::AttrAt(1, 1), 0x07);
             rig::PushKey("x");
           },
           [] {
             EXPECT_EQ(rig::Row(1).substr(0, 10), " Procesos ");
             rig::PushKeys({"u", "e", "Ins"});
             rig::TypeText("echo Hola\r");  // overwrite mode pads the field
           },
           Keys({"x"}),
           [] {
             rig::PushKeys({"u", "e", "Enter"});  // nothing typed: nothing run
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  // The empty command adds no entry, so only two runs are recorded.
  ASSERT_EQ(g_started.size(), 2u);
  EXPECT_EQ(g_started[0].program, vxr::kCommandInterpreter);
  // The interpreter gets /c in front of the command as typed.
  EXPECT_EQ(g_started[0].command_line, "/c ls -l /Tmp");
  // The padding blanks stay out of the command.
  EXPECT_EQ(g_started[1].command_line, "/c echo Hola");
}

TEST_F(EnvTest, FontEditorOnlyForANonZeroNumber) {
  // Of five entries only 3 starts GLIFOS.EXE: 0, an empty field, x and $10000 are all refused.
  RunWith({Keys({"Enter"}), Keys({"u", "c"}), [] { rig::TypeText("3\r"); },
           Keys({"u", "c"}), [] { rig::TypeText("0\r"); },
           Keys({"u", "c"}), Keys({"Enter"}),
           Keys({"u", "c"}), [] { rig::TypeText("x\r"); },
           Keys({"u", "c"}), [] { rig::TypeText("$10000\r"); },  // low 16 bits are 0
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].program, "GLIFOS.EXE");
  // The number alone is the command line.
  EXPECT_EQ(g_started[0].command_line, "3");
}

TEST_F(EnvTest, FliBreakChangesOnlyTheTypeWordWhenConfirmed) {
  std::filesystem::create_directory(dir_ + "/ADV");
  // Sixteen bytes of which only bytes 4 and 5 are expected to change once confirmed.
  const std::string original("\x10\x00\x00\x00\x11\xAF\x05\x00" "abcdefgh", 16);
  WriteRaw(dir_ + "/ADV/1.FLI", original);
  RunWith({Keys({"Enter"}), Keys({"u", "f"}),
           [] {
             EXPECT_EQ(Text(6, 5, 8), " N# FLI ");
             rig::TypeText("1\r");
           },
           [] {
             std::string prompt = "FICHERO 1.FLI VA A SER CORROMPIDO. \xA8" "ESTA SEGURO? [ ]";
             EXPECT_EQ(Text(6, 9, static_cast<int>(prompt.size())), prompt);
             EXPECT_EQ(rig::AttrAt(6, 9), 0x1F);
             EXPECT_TRUE(rig::CursorVisible());
             // The cursor waits between the brackets: the prompt starts at column 6 and ends in
             // ']', so its blank is at 6 + size - 2.
             EXPECT_EQ(rig::CursorColumn(), 6 + static_cast<int>(prompt.size()) - 2);
             // n cancels: the file stays as written and the cursor is hidden again.
             rig::PushKey("n");
           },
           [&] {
             EXPECT_EQ(ReadRaw(dir_ + "/ADV/1.FLI"), original);
             EXPECT_FALSE(rig::CursorVisible());
             // Asked again for 1.FLI; the S step after this one confirms.
             rig::PushKeys({"u", "f"});
             rig::TypeText("1\r");
           },
           Keys({"S"}),
           Keys({"u", "f"}), [] { rig::TypeText("2\r"); },
           [] {
             // 2.FLI does not exist, so a message box waits for a key.
             EXPECT_TRUE(Shows(" FICHERO NO SE ENCUENTRA "));
             rig::PushKey("x");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  std::string changed = original;
  // Confirming writes V and X into bytes 4 and 5 and leaves the rest byte for byte.
  changed[4] = 'V';
  changed[5] = 'X';
  EXPECT_EQ(ReadRaw(dir_ + "/ADV/1.FLI"), changed);
}

TEST_F(EnvTest, TesterMemoryEditsTheHeaderParagraphs) {
  std::filesystem::create_directory(dir_ + "/ADV");
  // A 32-byte TESTER.EXE whose bytes 12 and 13 are read low byte first: 0x34 + 0x12 * 256 = 4660,
  // the value shown.
  std::string exe = "MZ" + std::string(10, '\0') + "\x34\x12" + std::string(18, 'z');
  WriteRaw(dir_ + "/ADV/TESTER.EXE", exe);
  RunWith({Keys({"Enter"}), Keys({"s", "m"}),
           [] {
             EXPECT_EQ(Text(6, 5, 10), " PARRAFOS ");
             EXPECT_EQ(Text(6, 6, 10), "4660      ");
             rig::PushKey("Del");
             // Del clears the field; $ marks hex, so 1FF = 511 is stored as FF then 01.
             rig::TypeText("$1FF\r");
           },
           Keys({"s", "m"}), [] { rig::TypeText("x\r"); },
           [] {
             // A non-number is refused with a message, and the file keeps the first edit.
             EXPECT_TRUE(Shows("VALOR INVALIDO"));
             rig::PushKey("x");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  std::string expected = exe;
  expected[12] = '\xFF';
  expected[13] = '\x01';
  EXPECT_EQ(ReadRaw(dir_ + "/ADV/TESTER.EXE"), expected);
}

TEST_F(EnvTest, TesterMemoryWithoutTheTester) {
  RunWith({Keys({"Enter"}), Keys({"s", "m"}),
           [] {
             // With no TESTER.EXE the same message shows at once.
             EXPECT_TRUE(Shows("VALOR INVALIDO"));
             rig::PushKey("x");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
}

TEST_F(EnvTest, CharacterSetIsChosenLoadedAndSavedAtOnce) {
  // Each set is filled with its own byte, so TextFont()[100] tells which one is loaded.
  WriteRaw(dir_ + "/NORMAL.FNT", std::string(4112, '\x11'));
  WriteRaw(dir_ + "/GOTICO.FNT", std::string(4112, '\x22'));
  int beeps = 0;
  RunWith({Keys({"Enter"}), Keys({"s", "f"}),
           [] {
             EXPECT_EQ(Text(6, 5, 9), " FICHERO ");
             EXPECT_EQ(Text(6, 6, 18), "NORMAL" + std::string(12, ' '));
             rig::PushKey("Del");
             // Typed in lower case; the config keeps it in upper case after a count byte at offset
             // 52.
             rig::TypeText("gotico\r");
           },
           [&] {
             EXPECT_EQ(pc::TextFont()[100], 0x22);
             EXPECT_EQ(ConfigBytes().substr(52, 7), "\x06GOTICO");  // written at once
             beeps = rig::SoundCount();
             rig::PushKeys({"s", "f", "Del"});
             // A missing set beeps once, shows a message and leaves the config as it was.
             rig::TypeText("nada\r");
           },
           [&] {
             EXPECT_EQ(rig::SoundCount(), beeps + 1);
             EXPECT_TRUE(Shows("NO SE ENCUENTRA FICHERO"));
             rig::PushKey("x");
           },
           [&] {
             EXPECT_EQ(ConfigBytes().substr(52, 7), "\x06GOTICO");
             rig::PushKeys({"s", "f", "Del"});
             rig::TypeText("normal.xyz\r");  // the set is NORMAL.FNT whatever the extension
           },
           [&] {
             EXPECT_EQ(pc::TextFont()[100], 0x11);
             EXPECT_EQ(ConfigBytes().substr(52, 7), "\x06NORMAL");
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
}

TEST_F(EnvTest, ExternalEditorFoundOrBackToTheBuiltInOne) {
  // Empty files: only their presence matters here.
  WriteRaw(dir_ + "/ED.EXE", "");
  WriteRaw(dir_ + "/mieditor", "");
  RunWith({Keys({"Enter"}), Keys({"s", "e"}),
           [] {
             EXPECT_EQ(Text(6, 5, 8), " EDITOR ");
             EXPECT_EQ(Text(6, 6, 10), "EDVXR.EXE ");
             rig::PushKey("Del");
             rig::TypeText("nada\r");
           },
           [] {
             EXPECT_TRUE(Shows("NO SE ENCUENTRA EDITOR"));
             rig::PushKey("x");
           },
           Keys({"s"}),
           [] {
             EXPECT_EQ(pc::rig::AttrAt(62, 6), 0x78);  // "#Cambiar Editor" off
             rig::PushKeys({"e", "Del"});
             rig::TypeText("ed\r");
           },
           Keys({"s", "c"}),  // switch to the external editor
           Keys({"Alt-R"}),
           Keys({"s", "e", "Del"}),
           [] { rig::TypeText("mieditor\r"); },  // a Linux program keeps its name as typed
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  // Only Alt-R under the external editor started a program, with R.VXR as its file; choosing
  // mieditor in Setup started nothing.
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].program, "ed.EXE");  // found as ED.EXE, without regard to case
  EXPECT_EQ(g_started[0].command_line, "R.VXR");
  std::string cfg = ConfigBytes();
  // The editor name at offset 61 is the last one accepted, after a count byte; the refused nada
  // never replaced it.
  EXPECT_EQ(cfg.substr(61, 9), "\x08mieditor");
  EXPECT_EQ(static_cast<uint8_t>(cfg[190]), 0);
}

}  // namespace
