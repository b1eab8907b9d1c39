// End to end in a real terminal (tmux): a new project laid out with
// "vxr --new", vxr started in it, every menu opened with its letter, the
// second about box read, Alt-X, and VXR.CFG written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "test_dir.h"
#include "tmux_terminal.h"

namespace {

class VxrInATerminal : public TempDirTest, protected tmuxtest::Terminal {
 protected:
  void SetUp() override {
    if (!tmuxtest::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TempDirTest::SetUp();
    Open("kit-vxr");
  }
  void TearDown() override {
    Close();
    TempDirTest::TearDown();
  }
};

TEST_F(VxrInATerminal, NewProjectMenusAboutBoxAndAltX) {
  std::string vxr = std::string(KIT_BIN_DIR) + "/vxr";
  ASSERT_EQ(system((vxr + " --new proyecto >/dev/null").c_str()), 0);
  ASSERT_TRUE(std::filesystem::is_directory(dir_ + "/proyecto/ADV"));
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 80 -y 25 -c " + dir_ + "/proyecto \"" + vxr +
                "; echo ENDED \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("VX  PARSER")) << Pane();
  // The environment's darker blue: DAC entry 1 = (0, 0, 20) of 63.
  EXPECT_NE(Pane(true).find("48;2;0;0;8"), std::string::npos) << Pane(true);
  Keys("Enter");
  ASSERT_TRUE(WaitGone("VX  PARSER")) << Pane();
  EXPECT_NE(Pane().find(" Procesos   Definiciones   Compilar   Test   Utilidades   Setup"),
            std::string::npos);
  const std::pair<const char*, const char*> menus[] = {
      {"p", "Respuestas  (Alt-R)"}, {"d", "Vocabulario (Alt-V)"}, {"c", "Compilar Todo"},
      {"t", "Paso a Paso"},         {"u", "FLI Break"},           {"s", "Cambiar Editor"}};
  for (const auto& [letter, item] : menus) {
    Keys(letter);
    EXPECT_TRUE(WaitFor(item)) << letter << "\n" << Pane();
    Keys("Escape");
    // A loaded machine may hand the frontend Esc and the next letter in one
    // read, which is Alt and the letter: the next key waits for the close.
    EXPECT_TRUE(WaitGone(item)) << letter << "\n" << Pane();
  }
  Keys("s");
  Keys("a");
  ASSERT_TRUE(WaitFor("1-11-1995")) << Pane();
  // Keys typed during the glint are dropped after it: press until it closes.
  bool closed = false;
  for (int i = 0; i < 20 && !closed; ++i) {
    Keys("Enter");
    usleep(200000);
    closed = Pane().find("1-11-1995") == std::string::npos;
  }
  ASSERT_TRUE(closed) << Pane();
  Keys("M-x");
  ASSERT_TRUE(WaitFor("ENDED 0")) << Pane();
  EXPECT_EQ(std::filesystem::file_size(dir_ + "/proyecto/VXR.CFG"), 191u);
}

// What an author does with Linux commands and an outside editor: a pasted
// command runs whole with its output in view, Linux names stay as typed,
// and a compile error is in view while the editor opens at its line.
TEST_F(VxrInATerminal, PastedCommandOutputLinuxNamesAndTheEditorAtTheError) {
  std::string vxr = std::string(KIT_BIN_DIR) + "/vxr";
  ASSERT_EQ(system((vxr + " --new proyecto >/dev/null").c_str()), 0);
  std::string project = dir_ + "/proyecto";
  for (const auto& e : std::filesystem::directory_iterator(project))
    if (e.path().extension() == ".DEF") std::filesystem::remove(e.path());
  WriteRaw(project + "/1.VXR", "\r\n-* *\r\n  nonsensecmd 99\r\n  done\r\n");
  // The stand-in editor records its arguments and keeps the terminal a while.
  std::filesystem::create_directory(dir_ + "/Ed");
  std::string editor = dir_ + "/Ed/Editar";
  WriteRaw(editor, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/args\"\nsleep 2\n");
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
  // A Linux name in lower case, as an author's editor is named; it must
  // exist, or the environment refuses it.
  std::filesystem::create_directory(dir_ + "/bin");
  std::string vi = dir_ + "/bin/vi";
  WriteRaw(vi, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(vi, std::filesystem::perms::owner_all);
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 80 -y 25 -c " + project + " \"" + vxr +
                "; echo ENDED \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("VX  PARSER")) << Pane();
  Keys("Enter");
  ASSERT_TRUE(WaitGone("VX  PARSER")) << Pane();

  // 200 characters and an Enter pasted at once: the field keeps its 60, the
  // Enter runs them, and the output stays above the kit's line.
  std::string digits;
  for (int i = 0; i < 195; ++i) digits.push_back(static_cast<char>('0' + i % 10));
  Keys("u");
  Keys("e");
  ASSERT_TRUE(WaitFor("EJECUTAR")) << Pane();
  Tmux("set-buffer 'echo " + digits + "\n'");
  Tmux("paste-buffer -p -t t");
  ASSERT_TRUE(WaitFor("Pulse una tecla para volver a VXR...")) << Pane();
  std::string pane = Pane();
  size_t output = pane.find(digits.substr(0, 55) + "\n");
  EXPECT_NE(output, std::string::npos) << pane;
  EXPECT_LT(output, pane.find("Pulse una tecla")) << pane;
  Keys("x");
  ASSERT_TRUE(WaitFor(" Procesos ")) << Pane();
  Keys("u");
  Keys("e");
  Keys("-l 'echo hola'");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("hola\nPulse una tecla para volver a VXR...")) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor(" Procesos ")) << Pane();

  // Linux names are kept as typed.
  Keys("s");
  Keys("e");
  Keys("Delete");
  Keys("-l '" + vi + "'");
  Keys("Enter");
  Keys("s");
  Keys("e");
  ASSERT_TRUE(WaitFor(vi + " ")) << Pane();
  Keys("Delete");
  Keys("-l '" + editor + "'");
  Keys("Enter");
  Keys("s");
  Keys("c");  // the external editor
  Keys("F9");
  ASSERT_TRUE(WaitFor("Error en l\xC3\xADnea ")) << Pane();
  usleep(500000);  // the editor has started and draws nothing: the row stays
  pane = Pane();
  size_t at = pane.find("Error en l\xC3\xADnea ");
  ASSERT_NE(at, std::string::npos) << pane;
  std::string line = pane.substr(at + 16, pane.find(' ', at + 16) - at - 16);
  EXPECT_EQ(ReadRaw(dir_ + "/Ed/args"), "+" + line + " 1.VXR\n");
  ASSERT_TRUE(WaitGone("Error en l")) << Pane();
  Keys("M-x");
  ASSERT_TRUE(WaitFor("ENDED 0")) << Pane();
  std::string cfg = ReadRaw(project + "/VXR.CFG");
  ASSERT_EQ(cfg.size(), 191u);
  EXPECT_EQ(cfg.substr(61, 1 + editor.size()), static_cast<char>(editor.size()) + editor);
}

}  // namespace

namespace {

// The runtime started from a shell owns the terminal: why it cannot play,
// and the notes of a played run, stay on the terminal it gives back.
TEST_F(VxrInATerminal, TesterFromAShellLeavesItsMessageOnTheTerminal) {
  std::string kit = KIT_BIN_DIR;
  ASSERT_EQ(system((kit + "/vxr --new proyecto >/dev/null").c_str()), 0);
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 80 -y 25 -c " + dir_ + "/proyecto \"" + kit +
                "/tester; echo ENDED \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("ENDED 1")) << Pane();
  // A new project's sources are not compiled yet.
  EXPECT_NE(Pane().find("la aventura no está compilada del todo: pulse F9"), std::string::npos) << Pane();
}

}  // namespace
