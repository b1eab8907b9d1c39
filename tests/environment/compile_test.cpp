/*
 * Drives the environment through its compile paths with FakeCompilers in place of the real
 * programs. Each test sets g_plan, writes sources and presses keys through RunWith, then checks
 * the recorded starts, the VXK.TMP list each VXK.EXE run received and the archive attribute: 0x20
 * marks a source still to compile, 0 one already compiled. Compilers fail only by the ERROR.TMP
 * record FakeCompilers writes when the plan matches, which sends the environment into its error
 * path and the editor start. The globals outlive each test, so SetUp resets them before installing
 * the starter.
 */
#include <filesystem>

#include "env_fixture.h"
#include "pc/dos.h"

namespace {

namespace rig = pc::rig;

// Stand-ins for the compilers: they keep each VXK.TMP and fail as planned.
struct Plan {
  // Matched against the list with "\r\n" appended, so it must be a whole entry as VXK.TMP writes
  // it, e.g. "4.VXR".
  std::string vxk_fails_on;  // a listed name
  // Lets the record name a file other than the one in the list, as C.DAT does in
  // ErrorInTheConstantsClearsNothing.
  std::string error_file;    // what the record names (defaults to vxk_fails_on)
  // Compared with the first character of MODO2.OVR's command line, e.g. 'o' for "o QTW", the run
  // for O.DEF.
  char modo2_fails_on = 0;   // a letter
  std::string message = "FALTA ALGO";
  // The default 27 is why expectations read "EDVXR.EXE 4.VXR QTW 27" and "Error en l\xA1nea 27".
  int32_t line = 27;
  // Appended only when the run's list is non-empty, so an empty processes phase adds no second
  // copy.
  std::string warnings;  // what each VXK.EXE run appends to AVISOS.TMP
};
Plan g_plan;
std::vector<std::string> g_lists;
// Filled at the first EDVXR.EXE start only, so they hold rows 24 and 25 as the error first reached
// the editor.
std::string g_row24_at_editor, g_row25_at_editor;
// Snapshot taken at every start, used to check the progress lines shown before each phase ran.
std::vector<std::string> g_screens;  // at each start

// Replaces the whole ERROR.TMP, so each record stands alone.
void WriteError(const std::vector<uint8_t>& bytes) {
  pc::dos::ReplaceFile("ERROR.TMP", bytes);
}

std::string ReadList() {
  std::vector<uint8_t> bytes;
  pc::dos::ReadFile("VXK.TMP", &bytes);
  return std::string(bytes.begin(), bytes.end());
}

// Stands in for every outside program: records the start and screen, reads the list for VXK.EXE,
// and writes an error record when the plan matches. Every program reports success; a failure shows
// only through ERROR.TMP.
vxr::ProgramRun FakeCompilers(std::string_view program, std::string_view cmd, std::string_view dir) {
  RecordStart(program, cmd, dir);
  g_screens.push_back(rig::ScreenText());
  if (program == "VXK.EXE") {
    std::string list = ReadList();
    g_lists.push_back(list);
    if (!g_plan.warnings.empty() && !list.empty()) {
      std::vector<uint8_t> old;
      pc::dos::ReadFile("AVISOS.TMP", &old);
      old.insert(old.end(), g_plan.warnings.begin(), g_plan.warnings.end());
      pc::dos::ReplaceFile("AVISOS.TMP", old);
    }
    if (!g_plan.vxk_fails_on.empty() && list.find(g_plan.vxk_fails_on + "\r\n") != std::string::npos) {
      pc::ByteWriter w;
      // VXK.EXE record: a 12-character Pascal string naming the file, an 80-character message,
      // then the line as a 32-bit value.
      pc::PString<12>(g_plan.error_file.empty() ? g_plan.vxk_fails_on : g_plan.error_file).Write(w);
      pc::PString<80>(g_plan.message).Write(w);
      w.U32(static_cast<uint32_t>(g_plan.line));
      WriteError(w.bytes());
    }
  } else if (program == "MODO2.OVR" && cmd[0] == g_plan.modo2_fails_on) {
    // MODO2.OVR record has no file name: just the message and the line.
    pc::ByteWriter w;
    pc::PString<80>(g_plan.message).Write(w);
    w.U32(static_cast<uint32_t>(g_plan.line));
    WriteError(w.bytes());
  } else if (program == "EDVXR.EXE" && g_row24_at_editor.empty()) {
    g_row24_at_editor = rig::Row(24);
    g_row25_at_editor = rig::Row(25);
  }
  // Started, with exit code and error both 0, whatever the plan says.
  return {true, 0, 0};
}

class CompileTest : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    // The plan and globals carry over between tests, so each test starts from defaults;
    // g_row25_at_editor is always written together with row 24.
    g_plan = Plan{};
    g_lists.clear();
    g_row24_at_editor.clear();
    g_screens.clear();
    vxr::SetProgramStarter(FakeCompilers);
  }
  // Starts at 0xFF, a value no expectation uses, so an unreadable file cannot pass as 0 or 0x20.
  static uint8_t Attributes(const std::string& name) {
    uint8_t a = 0xFF;
    pc::dos::GetAttributes(name, &a);
    return a;
  }
  // Clearing the attribute marks a source as compiled, so only files left at 0x20 count as
  // changed.
  void Unmark(std::initializer_list<const char*> names) {
    for (const char* n : names) pc::dos::SetAttributes(n, 0);
  }
  // Joins each start as "program command line", e.g. "VXK.EXE 2 QTW".
  std::vector<std::string> Programs() const {
    std::vector<std::string> p;
    for (const Started& s : g_started) p.push_back(s.program + " " + s.command_line);
    return p;
  }
};

// A.MAC and B.MAC are changed, 1.VXR is unmarked and there are no .DEF files, so MODO2.OVR never
// starts: the macros run gets both names and the processes run gets an empty list.
TEST_F(CompileTest, TwoChangedMacrosCompileInAllThreePhases) {
  WriteRaw(dir_ + "/A.MAC", "");
  WriteRaw(dir_ + "/B.MAC", "");
  WriteRaw(dir_ + "/1.VXR", "");
  Unmark({"1.VXR"});
  RunWith({Keys({"Enter"}), Keys({"F9"}),
           [] {
             EXPECT_EQ(Text(35, 8, 10), " COMPILAR ");
             // Six lines in a five-row window: the first has scrolled away.
             // A full 18-column line wraps before its line end, so the window
             // has scrolled the labels away by now.
             EXPECT_EQ(Text(31, 11, 18), "     FICHEROS     ");
             EXPECT_EQ(Text(31, 12, 18), "    COMPILADOS    ");
             rig::PushKey("x");
           },
           [] {
             EXPECT_EQ(rig::CharAt(30, 8), ' ');  // the box is gone
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
  // The processes phase still starts VXK.EXE, with an empty list.
  EXPECT_EQ(g_lists, (std::vector<std::string>{"A.MAC\r\nB.MAC\r\n", ""}));
  ASSERT_EQ(g_screens.size(), 2u);
  EXPECT_NE(g_screens[0].find("Macros........."), std::string::npos);
  // The second snapshot, taken as the processes phase started, shows the definitions phase already
  // finished.
  EXPECT_NE(g_screens[1].find("Definiciones...OK."), std::string::npos);
  EXPECT_NE(g_screens[1].find("Procesos......."), std::string::npos);
  EXPECT_EQ(Programs(), (std::vector<std::string>{"VXK.EXE 2 QTW", "VXK.EXE 0 QTW"}));
  EXPECT_EQ(Attributes("A.MAC"), 0);
  EXPECT_EQ(Attributes("B.MAC"), 0);
  // VXK.TMP stays behind holding the last phase's empty list.
  EXPECT_EQ(ReadRaw(dir_ + "/VXK.TMP"), "");  // left from the last phase
}

// Compile-all ("c", "t") lists every process whether marked or not, starts MODO2.OVR once per
// definition in order L then O, and clears every attribute.
TEST_F(CompileTest, CompileAllListsEveryFileAndDefinitionsOneByOne) {
  for (const char* f : {"A.MAC", "1.VXR", "2.VXR", "L.DEF", "O.DEF"}) WriteRaw(dir_ + "/" + f, "");
  Unmark({"A.MAC", "1.VXR", "L.DEF"});
  RunWith({Keys({"Enter"}), Keys({"c", "t"}), Keys({"x"}), Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_EQ(Programs(), (std::vector<std::string>{"VXK.EXE 1 QTW", "MODO2.OVR l QTW",
                                                  "MODO2.OVR o QTW", "VXK.EXE 2 QTW"}));
  EXPECT_EQ(g_lists[1], "1.VXR\r\n2.VXR\r\n");
  for (const char* f : {"A.MAC", "1.VXR", "2.VXR", "L.DEF", "O.DEF"}) EXPECT_EQ(Attributes(f), 0) << f;
}

TEST_F(CompileTest, ErrorInTheSecondOfThreeProcessesOpensTheEditorThere) {
  for (const char* f : {"3.VXR", "4.VXR", "5.VXR"}) WriteRaw(dir_ + "/" + f, "");
  g_plan.vxk_fails_on = "4.VXR";
  RunWith({Keys({"Enter"}), Keys({"F9"}), Keys({"Alt-U"}), Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_EQ(Attributes("3.VXR"), 0);
  EXPECT_EQ(Attributes("4.VXR"), 0x20);
  EXPECT_EQ(Attributes("5.VXR"), 0x20);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ERROR.TMP"));
  EXPECT_EQ(g_row24_at_editor.substr(0, 30), "Error en l\xA1nea 27 : FALTA ALGO");
  std::vector<std::string> p = Programs();
  ASSERT_EQ(p.size(), 4u);
  EXPECT_EQ(p[2], "EDVXR.EXE 4.VXR QTW 27");
  EXPECT_EQ(p[3], "EDVXR.EXE 4.VXR QTW");  // Alt-U: the failing file was the last edited
}

// A message too long for row 24 is cut at the row's end; the footer on row
// 25 stays as it was.
TEST_F(CompileTest, TheErrorLineNeverCoversTheFooter) {
  const std::string long_message(80, 'X');
  struct Case {
    std::string message;
    int32_t line;
    std::string row24;
  };
  for (const Case& c : {Case{"FALTA ALGO", 27, "Error en l\xA1nea 27 : FALTA ALGO" + std::string(50, ' ')},
                        Case{long_message, 27, "Error en l\xA1nea 27 : " + long_message.substr(0, 60)},
                        Case{long_message, 1234567, "Error en l\xA1nea 1234567 : " + long_message.substr(0, 55)}}) {
    // Each case needs a fresh directory and globals, so the fixture is torn down and set up again.
    TearDown();
    SetUp();
    WriteRaw(dir_ + "/4.VXR", "");
    g_plan.vxk_fails_on = "4.VXR";
    g_plan.message = c.message;
    g_plan.line = c.line;
    std::string footer;
    // The footer is read before F9, so it can be compared with row 25 at the editor start.
    RunWith({Keys({"Enter"}), [&] {
               footer = rig::Row(25);
               rig::PushKey("F9");
             },
             Keys({"Alt-X"})});
    EXPECT_EQ(g_row24_at_editor, c.row24) << c.line;
    EXPECT_EQ(g_row25_at_editor, footer) << c.line;
  }
}

// The compiler's warnings (AVISOS.TMP) are shown after a good compile, and
// one at the failing line joins the error row; an old file is no news.
TEST_F(CompileTest, WarningsAreShownAfterTheCompile) {
  WriteRaw(dir_ + "/1.VXR", "");
  // A warning left from an earlier run; the file ends with only this run's warnings, so the old
  // content must be gone before VXK.EXE appends.
  WriteRaw(dir_ + "/AVISOS.TMP", "VIEJO.VXR:1: de otra vez\r\n");
  g_plan.warnings = "1.VXR:3: no hay mensaje 9 en M.DEF\r\n1.VXR:5: otro\r\n";
  RunWith({Keys({"Enter"}), Keys({"F9"}),
           [] {
             // Row 24 gives the count and the first warning, in attribute 0x70 from column 1.
             EXPECT_EQ(rig::Row(24).substr(0, 68),
                       "(2 avisos, en AVISOS.TMP) Aviso: 1.VXR:3: no hay mensaje 9 en M.DEF ");
             EXPECT_EQ(rig::AttrAt(1, 24), 0x70);
             rig::PushKey("x");
           },
           [] {
             EXPECT_EQ(rig::Row(24).find("Aviso"), std::string::npos);  // gone with the box
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_EQ(ReadRaw(dir_ + "/AVISOS.TMP"), "1.VXR:3: no hay mensaje 9 en M.DEF\r\n1.VXR:5: otro\r\n");
}

TEST_F(CompileTest, AWarningAtTheFailingLineJoinsTheErrorRow) {
  WriteRaw(dir_ + "/4.VXR", "");
  g_plan.vxk_fails_on = "4.VXR";
  g_plan.message = "Se espera comando";
  g_plan.warnings = "4.VXR:2: otra cosa\r\n4.VXR:27: falta done antes de esta cabecera\r\n";
  RunWith({Keys({"Enter"}), Keys({"F9"}), Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  const std::string want = "Error en l\xA1nea 27 : Se espera comando; falta done antes de esta cabecera ";
  EXPECT_EQ(g_row24_at_editor.substr(0, want.size()), want);
}

// VXKIT_EDITOR_LINE unset or empty keeps "+line"; "no" or "0" drops it; so does a record line of
// 0.
TEST_F(CompileTest, ExternalEditorStartsAtTheErrorLineUnlessTurnedOff) {
  const struct {
    const char* setting;  // VXKIT_EDITOR_LINE, null: unset
    int32_t line;
    std::string expected;
  } cases[] = {
      {nullptr, 27, "vi +27 4.VXR"},
      {"", 3, "vi +3 4.VXR"},
      {"no", 27, "vi 4.VXR"},
      {"0", 27, "vi 4.VXR"},
      {nullptr, 0, "vi 4.VXR"},  // no line to go to
  };
  for (const auto& c : cases) {
    SetUp();
    vxr::Configuration config;
    // 0 sends errors to editor_program instead of EDVXR.EXE.
    config.use_built_in_editor = 0;
    config.editor_program.Assign("vi");
    WriteConfig(config);
    WriteRaw(dir_ + "/4.VXR", "");
    g_plan.vxk_fails_on = "4.VXR";
    g_plan.line = c.line;
    if (c.setting != nullptr) setenv("VXKIT_EDITOR_LINE", c.setting, 1);
    else unsetenv("VXKIT_EDITOR_LINE");
    RunWith({Keys({"Enter"}), Keys({"F9"}), Keys({"Alt-X"})});
    // Unset after each run so later cases and tests start without it.
    unsetenv("VXKIT_EDITOR_LINE");
    EXPECT_EQ(Programs().back(), c.expected) << (c.setting ? c.setting : "unset") << " " << c.line;
  }
}

TEST_F(CompileTest, ErrorInTheConstantsClearsNothing) {
  for (const char* f : {"3.VXR", "4.VXR"}) WriteRaw(dir_ + "/" + f, "");
  g_plan.vxk_fails_on = "3.VXR";
  g_plan.error_file = "C.DAT";
  // 70000 is 0x11170; its low 16 bits give 70000 - 65536 = 4464, as the expected command line
  // shows.
  g_plan.line = 70000;  // the editor gets the low 16 bits
  int beeps = 0;
  RunWith({Keys({"Enter"}), Keys({"F9"}),
           [&] {
             beeps = rig::SoundCount();
             rig::PushKey("Alt-U");  // nothing was edited: a beep
           },
           [&] {
             EXPECT_EQ(rig::SoundCount(), beeps + 1);
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(Attributes("3.VXR"), 0x20);
  EXPECT_EQ(Attributes("4.VXR"), 0x20);
  EXPECT_EQ(Programs().back(), "EDVXR.EXE C.DAT QTW 4464");
}

// A failing definition stops the compile before the processes; in changes mode O.DEF keeps its
// mark, but in compile-all the same failure leaves it cleared.
TEST_F(CompileTest, DefinitionsErrorKeepsTheMarkOnlyWhenCompilingChanges) {
  for (const char* f : {"L.DEF", "O.DEF", "1.VXR"}) WriteRaw(dir_ + "/" + f, "");
  g_plan.modo2_fails_on = 'o';
  RunWith({Keys({"Enter"}), Keys({"F9"}), Keys({"Alt-X"})});
  EXPECT_EQ(Programs(), (std::vector<std::string>{"VXK.EXE 0 QTW", "MODO2.OVR l QTW",
                                                  "MODO2.OVR o QTW", "EDVXR.EXE O.DEF QTW 27"}));
  EXPECT_EQ(Attributes("L.DEF"), 0);
  EXPECT_EQ(Attributes("O.DEF"), 0x20);
  EXPECT_EQ(Attributes("1.VXR"), 0x20);  // the processes did not run

  // Starts are cleared and the screen restarted so the second run's checks see only its own
  // activity.
  g_started.clear();
  rig::StartHeadless();
  RunWith({Keys({"Enter"}), Keys({"c", "t"}), Keys({"Alt-X"})});
  EXPECT_EQ(Attributes("O.DEF"), 0);
}

TEST_F(CompileTest, TesterStartsAfterAGoodCompileAndNotAfterABadOne) {
  std::filesystem::create_directory(dir_ + "/ADV");
  vxr::Configuration config;
  config.tester_arguments.Assign("/s");
  WriteConfig(config);
  WriteRaw(dir_ + "/6.VXR", "");
  RunWith({Keys({"Enter"}), Keys({"F5"}), Keys({"t", "p"}), Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  // F5 compiles, then starts the tester in ADV with the configured "/s"; "t", "p" starts it again
  // with a different trailing word.
  EXPECT_EQ(Programs(), (std::vector<std::string>{"VXK.EXE 0 QTW", "VXK.EXE 1 QTW",
                                                  "TESTER.EXE /s QTW",
                                                  "TESTER.EXE /s WTQ"}));
  EXPECT_EQ(g_started[2].directory, "ADV");

  g_started.clear();
  rig::StartHeadless();
  WriteRaw(dir_ + "/7.VXR", "");
  g_plan.vxk_fails_on = "7.VXR";
  // With 7.VXR failing, the editor opens and the tester is never started.
  RunWith({Keys({"Enter"}), Keys({"F5"}), Keys({"Alt-X"})});
  EXPECT_EQ(Programs(), (std::vector<std::string>{"VXK.EXE 0 QTW", "VXK.EXE 1 QTW",
                                                  "EDVXR.EXE 7.VXR QTW 27"}));
}

// A source marked read-only as well as archive does not count as changed, so "t", "n" starts the
// tester with no compile and empty arguments; F9 still compiles it and leaves its attributes at 0.
TEST_F(CompileTest, ReadOnlyChangedSourceDoesNotCountAsChanged) {
  std::filesystem::create_directory(dir_ + "/ADV");
  WriteRaw(dir_ + "/8.VXR", "");
  pc::dos::SetAttributes("8.VXR", pc::dos::kReadOnly | pc::dos::kArchive);
  EXPECT_FALSE(vxr::HasChangedSources());
  RunWith({Keys({"Enter"}), Keys({"t", "n"}), Keys({"F9"}), Keys({"x"}), Keys({"Alt-X"})});
  // Normal run: no compile before it; then F9 compiles it and clears read-only.
  EXPECT_EQ(Programs()[0], "TESTER.EXE ");
  EXPECT_EQ(g_lists.back(), "8.VXR\r\n");
  EXPECT_EQ(Attributes("8.VXR"), 0);
}

}  // namespace
