// A program in a real terminal for the end-to-end tests: a tmux server of
// the test's own (its own socket), keys sent as a user's terminal sends
// them, the pane read back.
#pragma once
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tmuxtest {

// What a shell command prints on standard output.
inline std::string Capture(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

inline bool HaveTmux() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

// A fixture's terminal: Open in SetUp, Close in TearDown. The session the
// test makes is named "t".
class Terminal {
 protected:
  void Open(const std::string& prefix) {
    static int count = 0;
    socket_ = prefix + "-" + std::to_string(getpid()) + "-" + std::to_string(++count);
  }
  void Close() {
    if (!socket_.empty()) Tmux("kill-server 2>/dev/null");
    socket_.clear();
  }
  int Tmux(const std::string& args) { return std::system(("tmux -L " + socket_ + " " + args).c_str()); }
  std::string Pane(bool escapes = false) {
    return Capture("tmux -L " + socket_ + " capture-pane -p " + (escapes ? "-e " : "") + "-t t");
  }
  // Wait (up to 5 s) until the pane shows `text`, or no longer shows it.
  bool WaitFor(const std::string& text) { return Wait(text, true); }
  bool WaitGone(const std::string& text) { return Wait(text, false); }
  void Keys(const std::string& keys) {
    Tmux("send-keys -t t " + keys);
    usleep(60000);  // longer than the lone-Esc timeout, so each key stands alone
  }
  std::string socket_;

 private:
  bool Wait(const std::string& text, bool shown) {
    for (int i = 0; i < 250; ++i) {
      if ((Pane().find(text) != std::string::npos) == shown) return true;
      usleep(20000);
    }
    return false;
  }
};

}  // namespace tmuxtest
