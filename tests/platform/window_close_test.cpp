// The real window on a virtual X server: its close (the message a window
// manager sends for the close button) reaches the program as a request it
// answers; asked twice, the run ends; a lost X server ends the program as a
// hangup instead of leaving it spinning.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "test_dir.h"
#include "x_programs.h"

namespace {

using xtest::FindProgram;
using xtest::Spawn;

// The status of a process that ends within 20 s, or -1 (then it is killed).
int WaitEnd(pid_t* pid) {
  int status = 0;
  for (int i = 0; i < 200; ++i) {
    if (waitpid(*pid, &status, WNOHANG) == *pid) {
      *pid = -1;
      return status;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(*pid, SIGKILL);
  waitpid(*pid, &status, 0);
  *pid = -1;
  return -1;
}

void End(pid_t* pid) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  if (WaitEnd(pid) == -1) *pid = -1;
}

// Xlib's client message event, as the library lays it out (its header's
// macros do not mix with the test framework's).
struct ClientMessageEvent {
  int type;
  unsigned long serial;
  int send_event;
  void* display;
  unsigned long window;
  unsigned long message_type;
  int format;
  long data[5];
};
union AnyEvent {
  ClientMessageEvent client;
  long pad[24];
};
constexpr int kClientMessage = 33;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[256];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

class WindowClose : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no window to close";
    xdotool_ = FindProgram("xdotool");
    ASSERT_FALSE(xdotool_.empty()) << "xdotool (Debian package xdotool) is needed to type into the window";
    x11_ = dlopen("libX11.so.6", RTLD_NOW);
    ASSERT_NE(x11_, nullptr) << "libX11 is needed to send the window manager's close";
    display_ = xtest::StartXvfb(xvfb, &xvfb_);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    End(&program_);
    End(&xvfb_);
    if (x11_ != nullptr) dlclose(x11_);
    TempDirTest::TearDown();
  }

  // rigprobe in close mode, in its own window; true once the window is up.
  bool StartProbe() {
    int out = open((dir_ + "/probe.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    program_ = Spawn({std::string(KIT_BIN_DIR) + "/rigprobe", "close"},
                     {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "VXKIT_FRONTEND=window", "KIT_AUDIO=none"}, "", out);
    close(out);
    std::string id = Shell("DISPLAY=" + display_ + " timeout 20 '" + xdotool_ + "' search --sync --name '^VXR$' 2>/dev/null");
    window_ = std::strtoul(id.c_str(), nullptr, 10);
    if (window_ == 0) return false;
    Xdo("windowfocus --sync " + std::to_string(window_));
    Xdo("mousemove --window " + std::to_string(window_) + " 20 20");
    return true;
  }
  void Xdo(const std::string& words) { Shell("DISPLAY=" + display_ + " '" + xdotool_ + "' " + words + " 2>&1"); }
  void TypeKey(const std::string& key) { Xdo("key " + key); }

  // What a window manager sends when the close button is clicked.
  void CloseButton() {
    using Open = void* (*)(const char*);
    using Intern = unsigned long (*)(void*, const char*, int);
    using Send = int (*)(void*, unsigned long, int, long, AnyEvent*);
    using Flush = int (*)(void*);
    auto open_display = reinterpret_cast<Open>(dlsym(x11_, "XOpenDisplay"));
    auto intern = reinterpret_cast<Intern>(dlsym(x11_, "XInternAtom"));
    auto send = reinterpret_cast<Send>(dlsym(x11_, "XSendEvent"));
    auto sync = reinterpret_cast<Flush>(dlsym(x11_, "XFlush"));
    auto close_display = reinterpret_cast<Flush>(dlsym(x11_, "XCloseDisplay"));
    ASSERT_TRUE(open_display && intern && send && sync && close_display);
    void* d = open_display(display_.c_str());
    ASSERT_NE(d, nullptr);
    AnyEvent e{};
    e.client.type = kClientMessage;
    e.client.window = window_;
    e.client.message_type = intern(d, "WM_PROTOCOLS", 0);
    e.client.format = 32;
    e.client.data[0] = static_cast<long>(intern(d, "WM_DELETE_WINDOW", 0));
    e.client.data[1] = 0;  // CurrentTime
    send(d, window_, 0, 0, &e);
    sync(d);
    close_display(d);
  }

  std::string xdotool_, display_;
  void* x11_ = nullptr;
  pid_t xvfb_ = -1, program_ = -1;
  unsigned long window_ = 0;
};

// Work typed, then the close button: the program asks and ends on its own
// answer (6), not as a kill (0).
TEST_F(WindowClose, CloseButtonAsksAProgramWithUnsavedWork) {
  ASSERT_TRUE(StartProbe()) << ReadRaw(dir_ + "/probe.out");
  TypeKey("a");
  CloseButton();
  TypeKey("s");
  int status = WaitEnd(&program_);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 6) << ReadRaw(dir_ + "/probe.out");
}

TEST_F(WindowClose, SecondCloseEndsTheRun) {
  ASSERT_TRUE(StartProbe()) << ReadRaw(dir_ + "/probe.out");
  TypeKey("a");
  CloseButton();
  CloseButton();
  int status = WaitEnd(&program_);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(WindowClose, LostXServerEndsTheProgramAsAHangup) {
  ASSERT_TRUE(StartProbe()) << ReadRaw(dir_ + "/probe.out");
  TypeKey("a");
  End(&xvfb_);
  int status = WaitEnd(&program_);
  ASSERT_NE(status, -1) << "still running 20 s after the X server went";
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGHUP);
  EXPECT_NE(ReadRaw(dir_ + "/probe.out").find("Se ha perdido la pantalla (el servidor X): el programa termina."),
            std::string::npos)
      << ReadRaw(dir_ + "/probe.out");
}

}  // namespace
