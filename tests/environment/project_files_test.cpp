/*
 * Each test here writes project files into the test directory and runs the environment through
 * RunWith, a list of steps that it works through as the program waits for keys. Plain Keys steps
 * only press keys, while Expect steps first check that a message is on screen. The first step
 * always presses Enter to leave the opening screen. After the run, each test checks that
 * left_over_ is zero and looks at g_started, where each program the environment launched is
 * recorded with its command line.
 */
#include <filesystem>

#include "env_fixture.h"

namespace {

namespace rig = pc::rig;

// Searches the whole screen text, so a message counts wherever the box happens to put it.
bool Shows(std::string_view text) { return rig::ScreenText().find(text) != std::string::npos; }

// The views are copied into owned strings because the lambda runs later, inside RunWith, after the
// initializer list it came from is gone.
std::function<void()> Expect(std::string message, std::initializer_list<std::string_view> then) {
  std::vector<std::string> keys(then.begin(), then.end());
  return [message, keys] {
    EXPECT_TRUE(Shows(message)) << message << "\n" << rig::Dump();
    for (const std::string& k : keys) rig::PushKey(k);
  };
}

TEST_F(EnvTest, OnlyTheStandardProcessesLeaveNothingToList) {
  // None of these standard process files shows up in a list. The process list (Alt-P) and the list
  // reached by p, m both report NO HAY MAS PROCESOS, and each message is dismissed with x.
  for (const char* f : {"R.VXR", "1.VXR", "2.VXR", "255.VXR", "I.VXR"}) WriteRaw(dir_ + "/" + f, "");
  RunWith({Keys({"Enter"}), Keys({"Alt-P"}), Expect("NO HAY MAS PROCESOS", {"x"}),
           Keys({"p", "m"}), Expect("NO HAY MAS PROCESOS", {"x"}),
           [] {
             // Once x has been pressed the message must have left the screen.
             EXPECT_FALSE(Shows("NO HAY MAS"));
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_TRUE(g_started.empty());
}

TEST_F(EnvTest, ProcessListShowsTitlesFromNameFilesAndOpensTheChoice) {
  WriteRaw(dir_ + "/R.VXR", "");
  WriteRaw(dir_ + "/12.VXR", "");
  WriteRaw(dir_ + "/7.VXR", "");
  // The name file is a count byte of 6, the six letters of the title, then zero padding; the list
  // takes the entry's title from it.
  WriteRaw(dir_ + "/7.PN", std::string("\x06" "Cocina") + std::string(4, '\0'));
  RunWith({Keys({"Enter"}), Keys({"Alt-P"}),
           [] {
             EXPECT_EQ(Text(35, 6, 10), " PROCESOS ");
             // The box's double-line corners at these two cells place it at columns 30 to 49 and
             // rows 6 to 20.
             EXPECT_EQ(rig::CharAt(30, 6), 0xC9);  // no menu opened yet: double
             EXPECT_EQ(rig::CharAt(49, 20), 0xBC);
             // An entry with no name file gets a dashed title. Only the selected first entry has
             // attribute 0x2F; the others have 0x70.
             EXPECT_EQ(Text(31, 7, 18), "----------   12   ");
             EXPECT_EQ(Text(31, 8, 18), "Cocina       7    ");
             EXPECT_EQ(Text(31, 9, 18), std::string(18, ' '));
             EXPECT_EQ(rig::AttrAt(31, 7), 0x2F);
             EXPECT_EQ(rig::AttrAt(31, 8), 0x70);
             rig::PushKeys({"Down", "Enter"});
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  // Down then Enter chose the second entry, 7, which is launched as its file name followed by QTW.
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].command_line, "7.VXR QTW");
}

TEST_F(EnvTest, LongListScrollsOneEntryAtATime) {
  // Fifteen entries, 103 to 117, in a box that shows 13 rows (7 to 19), so the list has to scroll.
  for (int n = 3; n <= 17; ++n) WriteRaw(dir_ + "/" + std::to_string(100 + n) + ".VXR", "");
  int beeps = 0;
  RunWith({Keys({"Enter"}),
           [&] {
             // The sound count is taken before the keys so that only the beeps they cause are
             // counted.
             beeps = rig::SoundCount();
             rig::PushKeys({"p", "p", "Up", "Left"});
           },
           [&] {
             EXPECT_EQ(rig::SoundCount(), beeps + 1);  // Left beeps, Up at the top does nothing
             for (int i = 0; i < 13; ++i) rig::PushKey("Down");
           },
           [] {
             // 14th entry selected on the last row; the list moved up by one.
             EXPECT_EQ(Text(44, 7, 5), "104  ");
             EXPECT_EQ(Text(44, 19, 5), "116  ");
             EXPECT_EQ(rig::AttrAt(31, 19), 0x2F);
             for (int i = 0; i < 5; ++i) rig::PushKey("Down");  // stops at the last
           },
           [] {
             EXPECT_EQ(Text(44, 19, 5), "117  ");
             EXPECT_EQ(rig::AttrAt(31, 19), 0x2F);
             for (int i = 0; i < 13; ++i) rig::PushKey("Up");
           },
           [] {
             EXPECT_EQ(Text(44, 7, 5), "104  ");  // top followed the selection up
             EXPECT_EQ(rig::AttrAt(31, 7), 0x2F);
             rig::PushKey("Esc");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_TRUE(g_started.empty());  // Esc opens nothing
}

TEST_F(EnvTest, MacroListHasItsOwnTitle) {
  WriteRaw(dir_ + "/ABC.MAC", "");
  RunWith({Keys({"Enter"}), Keys({"p", "m"}),
           [] {
             EXPECT_EQ(Text(35, 6, 10), "\xC4 MACROS \xC4");
             EXPECT_EQ(Text(31, 7, 18), "----------   ABC  ");
             rig::PushKey("Enter");
           },
           Keys({"Alt-X"})});
  ASSERT_EQ(g_started.size(), 1u);
  EXPECT_EQ(g_started[0].command_line, "ABC.MAC QTW");
}

TEST_F(EnvTest, NewProcessFromTheTemplateAndItsRefusals) {
  WriteRaw(dir_ + "/12.VXR", "mine");
  struct Case {
    std::string typed;  // then Enter; "" presses Esc at once
    std::string message;
  } cases[] = {
      {"", "NUMERO DE PROCESO INCORRECTO"}, {"abc", "NUMERO DE PROCESO INCORRECTO"},
      {"0", "RESERVADO TABLA DE RESPUESTAS"}, {"64", "RESERVADO PROCESO DEL INPUT"},
      {"256", "RESERVADO TABLA DE RESPUESTAS"}, {"320", "RESERVADO PROCESO DEL INPUT"},
      {"300", "NUMERO DE PROCESO INCORRECTO"}, {"-1", "NUMERO DE PROCESO INCORRECTO"},
      {"12", "PROCESO EXISTE"},
  };
  // Each case opens the new-process box with p, c, types its text or presses Esc, and dismisses
  // the refusal with x. Here 0 and 256 are reserved for the answer table, 64 and 320 for the input
  // process, and 300 and -1 are refused as incorrect.
  std::vector<Step> steps{Keys({"Enter"})};
  for (const Case& c : cases) {
    steps.push_back(Keys({"p", "c"}));
    // The case is copied into the step because the step only runs later, inside RunWith.
    steps.push_back([c] {
      EXPECT_EQ(Text(6, 5, 9), " PROCESO ");
      if (c.typed.empty()) rig::PushKey("Esc");
      else rig::TypeText(c.typed + "\r");
    });
    steps.push_back(Expect(c.message, {"x"}));
  }
  steps.push_back(Keys({"p", "c"}));
  // 007 is accepted and keeps its leading zeros, both in the file name and in its \PROC line.
  steps.push_back([] { rig::TypeText("007\r"); });
  steps.push_back([] {
    EXPECT_FALSE(Shows("PROCESO"));
    rig::PushKey("Alt-X");
  });
  RunWith(steps);
  EXPECT_EQ(left_over_, 0u);
  // An existing process file is refused and left with its own contents.
  EXPECT_EQ(ReadRaw(dir_ + "/12.VXR"), "mine");
  EXPECT_EQ(ReadRaw(dir_ + "/007.VXR"),
            "\r\n; PROCESO PARSER VXR 5.02\r\n\r\n\\PROC 007\r\n\r\n-* *\r\nNOTDONE\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/300.VXR"));
}

TEST_F(EnvTest, NewMacroFromTheTemplateAndItsRefusals) {
  // Typing abcdefg makes ABCDE.MAC, a name cut to five capitals, while its ;MACRO: line keeps all
  // seven letters. ABCDE then reports MACRO EXISTE, and an empty name reports IMPOSIBLE CREAR
  // MACRO and makes no file.
  RunWith({Keys({"Enter"}), Keys({"p", "n"}),
           [] {
             EXPECT_EQ(Text(6, 5, 7), " MACRO ");
             rig::TypeText("abcdefg\r");
           },
           Keys({"p", "n"}), [] { rig::TypeText("ABCDE\r"); }, Expect("MACRO EXISTE", {"x"}),
           Keys({"p", "n"}), Keys({"Enter"}), Expect("IMPOSIBLE CREAR MACRO", {"x"}),
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_EQ(ReadRaw(dir_ + "/ABCDE.MAC"),
            "\r\n; MACRO PARSER VXR 5.02\r\n\r\n;MACRO: ABCDEFG\r\n\r\n"
            "LET 1 @1  ; Instrucci\xA2n in\xA3til que evita que la macro est\x82 vac\xA1" "a\r\n\r\n");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/.MAC"));
}

}  // namespace
