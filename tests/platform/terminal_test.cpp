// End to end: a program on the terminal frontend inside a real terminal
// (tmux), keys sent as a user's terminal sends them, the screen read back.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include "tmux_terminal.h"

namespace {

using tmuxtest::Capture;

class TmuxTest : public ::testing::Test, protected tmuxtest::Terminal {
 protected:
  void SetUp() override {
    if (!tmuxtest::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    Open("kit-test");
  }
  void TearDown() override { Close(); }
};

TEST_F(TmuxTest, KeysMouseColoursAndRestoreInARealTerminal) {
  std::string probe = std::string(KIT_BIN_DIR) + "/rigprobe keys";
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 100 -y 30 \"" + probe +
                "; echo ENDED \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("LISTO")) << Pane();
  for (const char* k : {"M-p", "F5", "C-F1", "BTab", "C-Left", "C-NPage", "BSpace", "C-h", "Escape"}) Keys(k);
  Keys("-l ñ");
  Keys("-l '\x1b[<0;5;3M'");  // an SGR click at column 5, row 3
  Keys("-l '\x1b[<0;5;3m'");
  const char* expected =
      "LISTO 1900 3F00 5E00 0F00 7300 7600 0E08 0E7F 011B 27A4 M32,16,1 M32,16,0";
  ASSERT_TRUE(WaitFor(expected)) << Pane();
  // 24-bit colour from the attribute through the DAC: the program's darker blue.
  EXPECT_NE(Pane(true).find("48;2;0;0;81m"), std::string::npos) << Pane(true);
  Keys("q");
  ASSERT_TRUE(WaitFor("ENDED 0")) << Pane();
  // Back on the normal screen: the program's screen is gone.
  EXPECT_EQ(Pane().find("LISTO"), std::string::npos) << Pane();
}

TEST_F(TmuxTest, TerminalIsRestoredWhenKilledAndTooSmallIsSaid) {
  std::string probe = std::string(KIT_BIN_DIR) + "/rigprobe keys";
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 60 -y 20 \"" + probe +
                "; echo ENDED \\$?; stty -a | grep -o -- '-\\?icanon' ; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("80x25")) << Pane();
  Tmux("resize-window -t t -x 100 -y 30");
  ASSERT_TRUE(WaitFor("LISTO")) << Pane();
  // The program is the only child of the pane's shell.
  std::string shell = Capture("tmux -L " + socket_ + " display -p -t t '#{pane_pid}'");
  while (!shell.empty() && shell.back() == '\n') shell.pop_back();
  ASSERT_FALSE(shell.empty());
  std::string child = Capture("pgrep -P " + shell);
  ASSERT_FALSE(child.empty()) << shell;
  pid_t pid = static_cast<pid_t>(std::stol(child));
  ASSERT_GT(pid, 1);
  std::string command = Capture("cat /proc/" + std::to_string(pid) + "/cmdline");
  ASSERT_NE(command.find("rigprobe"), std::string::npos) << command;
  // A text program never loads the window's library.
  EXPECT_EQ(Capture("grep -c libSDL2 /proc/" + std::to_string(pid) + "/maps"), "0\n");
  kill(pid, SIGTERM);
  ASSERT_TRUE(WaitFor("ENDED 143")) << Pane();
  ASSERT_TRUE(WaitFor("icanon")) << Pane();
  std::string pane = Pane();
  EXPECT_EQ(pane.find("-icanon"), std::string::npos) << pane;  // cooked mode again
}

// The notice fits the terminal it is in, and keys typed while the screen
// could not be seen are dropped, not played into it later.
TEST_F(TmuxTest, TooSmallTerminalWrapsItsNoticeAndDropsKeys) {
  std::string probe = std::string(KIT_BIN_DIR) + "/rigprobe keys";
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 40 -y 10 \"" + probe + "; sleep 60\""), 0);
  ASSERT_TRUE(WaitFor("tiene 40x10.")) << Pane();
  EXPECT_EQ(Pane(),
            "Hace falta una ventana de al menos 80x25\n"
            "caracteres; esta tiene 40x10.\n"
            "Agrande la ventana para seguir, y pulse\n"
            "una tecla si no vuelve sola.\n"
            "Lo que se teclee mientras tanto no\n"
            "cuenta.\n\n\n\n\n");
  Tmux("resize-window -t t -x 60 -y 20");
  ASSERT_TRUE(WaitFor("tiene 60x20.")) << Pane();
  EXPECT_EQ(Pane().substr(0, 70), "Hace falta una ventana de al menos 80x25 caracteres; esta\ntiene 60x20.");
  Keys("x");
  Keys("M-p");
  Tmux("resize-window -t t -x 79 -y 25");
  ASSERT_TRUE(WaitFor("tiene 79x25.")) << Pane();
  Tmux("resize-window -t t -x 80 -y 25");
  ASSERT_TRUE(WaitFor("LISTO")) << Pane();
  Keys("y");
  ASSERT_TRUE(WaitFor("1579")) << Pane();  // y, typed once the screen showed
  std::string pane = Pane();
  EXPECT_EQ(pane.find("2D78"), std::string::npos) << pane;  // x, typed blind
  EXPECT_EQ(pane.find("1900"), std::string::npos) << pane;  // Alt-P, typed blind
}

TEST_F(TmuxTest, StopGivesTheShellItsTerminalAndFgBringsTheScreenBack) {
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 100 -y 30 'bash --norc --noprofile'"), 0);
  Keys("-l \"PS1='$ '; " + std::string(KIT_BIN_DIR) + "/rigprobe keys\"");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("LISTO")) << Pane();
  Keys("a");
  ASSERT_TRUE(WaitFor("LISTO 1E61")) << Pane();
  std::string shell = Capture("tmux -L " + socket_ + " display -p -t t '#{pane_pid}'");
  while (!shell.empty() && shell.back() == '\n') shell.pop_back();
  std::string pid = Capture("pgrep -P " + shell);
  ASSERT_FALSE(pid.empty()) << shell;
  kill(static_cast<pid_t>(std::stol(pid)), SIGTSTP);
  ASSERT_TRUE(WaitFor("Stopped")) << Pane();
  // The shell has a usable terminal: what is typed is echoed and run.
  Keys("-l 'echo SHELL$((6*7))'");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("SHELL42")) << Pane();
  Keys("-l fg");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("LISTO 1E61")) << Pane();  // the screen whole again
  Keys("b");
  ASSERT_TRUE(WaitFor("LISTO 1E61 3062")) << Pane();  // and keys are read
  Keys("q");
  Keys("-l 'echo ENDED $?'");
  Keys("Enter");
  ASSERT_TRUE(WaitFor("ENDED 0")) << Pane();
}

TEST_F(TmuxTest, ModeThirteenOpensAWindowOnADesktop) {
  std::string probe = std::string(KIT_BIN_DIR) + "/rigprobe echo";
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 100 -y 30 \"DISPLAY=:0 SDL_VIDEODRIVER=offscreen " +
                probe + "; echo ENDED \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("LISTO")) << Pane();
  std::string shell = Capture("tmux -L " + socket_ + " display -p -t t '#{pane_pid}'");
  while (!shell.empty() && shell.back() == '\n') shell.pop_back();
  std::string child = Capture("pgrep -P " + shell);
  ASSERT_FALSE(child.empty());
  std::string maps = "grep -c libSDL2 /proc/" + std::to_string(std::stol(child)) + "/maps";
  EXPECT_EQ(Capture(maps), "0\n");  // text mode: no window library
  Keys("g");
  bool loaded = false;
  for (int i = 0; i < 100 && !loaded; ++i, usleep(20000)) loaded = Capture(maps) != "0\n";
  EXPECT_TRUE(loaded) << "no window for mode 13h";
  Keys("x");
  ASSERT_TRUE(WaitFor("GRAFICO 2D78")) << Pane();
  Keys("Escape");
  ASSERT_TRUE(WaitFor("ENDED 7")) << Pane();
}

TEST_F(TmuxTest, OutsideProgramGetsTheRealTerminalAndTheScreenComesBack) {
  char dir[] = "/tmp/kit-outside-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  std::string script = std::string(dir) + "/outside";
  FILE* f = fopen(script.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // Cooked mode and no machine for an outside program; it reads a line.
  fputs("#!/bin/sh\necho \"FUERA $1 $2 M=${VXKIT_MACHINE:-ninguna}\"\nstty -a | grep -o -- '-\\?icanon'\n"
        "read line\nexit 4\n", f);
  fclose(f);
  chmod(script.c_str(), 0755);
  std::string probe = std::string(KIT_BIN_DIR) + "/rigprobe outside";
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 100 -y 30 -c " + std::string(dir) + " \"" + probe +
                "; echo ENDED \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("FUERA uno dos M=ninguna")) << Pane();
  ASSERT_TRUE(WaitFor("icanon")) << Pane();
  EXPECT_EQ(Pane().find("-icanon"), std::string::npos) << Pane();
  // As on DOS it writes on the machine's screen, where the program's cursor was.
  EXPECT_EQ(Pane().find("ANTESFUERA uno dos"), 0u) << Pane();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("VUELTA 4")) << Pane();
  EXPECT_NE(Pane().find("ANTES"), std::string::npos) << Pane();  // and back, redrawn
  EXPECT_EQ(Pane().find("FUERA"), std::string::npos) << Pane();
  Keys("Enter");
  ASSERT_TRUE(WaitFor("ENDED 0")) << Pane();
  unlink(script.c_str());
  rmdir(dir);
}

}  // namespace
