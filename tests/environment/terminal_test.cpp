// End to end in a real terminal (tmux): a new project laid out with
// "vxr --new", vxr started in it, every menu opened with its letter, the
// second about box read, Alt-X, and VXR.CFG written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "test_dir.h"

namespace {

std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

class VxrInATerminal : public TempDirTest {
 protected:
  void SetUp() override {
    if (system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
    TempDirTest::SetUp();
    socket_ = "kit-vxr-" + std::to_string(getpid());
  }
  void TearDown() override {
    if (!socket_.empty()) Run("kill-server 2>/dev/null");
    TempDirTest::TearDown();
  }
  int Run(const std::string& args) { return system(("tmux -L " + socket_ + " " + args).c_str()); }
  std::string Pane(bool escapes = false) {
    return Capture("tmux -L " + socket_ + " capture-pane -p " + (escapes ? "-e " : "") + "-t t");
  }
  bool WaitGone(const std::string& text) {
    for (int i = 0; i < 250; ++i) {
      if (Pane().find(text) == std::string::npos) return true;
      usleep(20000);
    }
    return false;
  }
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 250; ++i) {
      if (Pane().find(text) != std::string::npos) return true;
      usleep(20000);
    }
    return false;
  }
  void Keys(const std::string& keys) {
    Run("send-keys -t t " + keys);
    usleep(60000);  // longer than the lone-Esc timeout
  }
  std::string socket_;
};

TEST_F(VxrInATerminal, NewProjectMenusAboutBoxAndAltX) {
  std::string vxr = std::string(KIT_BIN_DIR) + "/vxr";
  ASSERT_EQ(system((vxr + " --new proyecto >/dev/null").c_str()), 0);
  ASSERT_TRUE(std::filesystem::is_directory(dir_ + "/proyecto/ADV"));
  ASSERT_EQ(Run("-f /dev/null new-session -d -s t -x 80 -y 25 -c " + dir_ + "/proyecto \"" + vxr +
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

}  // namespace
