// A program on the terminal frontend ends when its terminal goes away, even
// when no hangup signal reaches it (the terminal is not its controlling one).
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace {

TEST(Hangup, ProgramEndsWhenItsTerminalIsGone) {
  int master = -1, slave = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();  // a session of its own without a controlling terminal: no SIGHUP
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(master);
    close(slave);
    unsetenv("VXKIT_MACHINE");
    unsetenv("VXKIT_FRONTEND");
    std::string probe = std::string(KIT_BIN_DIR) + "/rigprobe";
    execl(probe.c_str(), probe.c_str(), "keys", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  // Let it draw its first screen, then close the terminal.
  char buf[4096];
  std::string seen;
  for (int i = 0; i < 200 && seen.size() < 200; ++i) {
    ssize_t n = read(master, buf, sizeof buf);
    if (n > 0) seen.append(buf, static_cast<size_t>(n));
  }
  ASSERT_FALSE(seen.empty());
  close(master);
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 500 && done == 0; ++i) {  // up to 5 s
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) {
      timespec ts{0, 10000000};
      nanosleep(&ts, nullptr);
    }
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    FAIL() << "the program went on without its terminal";
  }
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP) << status;
}

}  // namespace
