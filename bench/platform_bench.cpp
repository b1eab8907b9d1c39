// Figures of the virtual PC: terminal bytes per change, idle CPU, start-up
// and memory of a program on the terminal frontend. Prints; judges nothing.
// Run from the kit directory: ./platform_bench
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/frontends/terminal/renderer.h"
#include "../platform/src/machine_state.h"
#include "pc/console.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/rig.h"

namespace {

// Monotonic time in seconds, so wall-clock adjustments during a run cannot shorten or stretch the
// measured intervals.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Fills all 80x25 cells with a full-width menu bar on row 1, a frame from row 2 to row 24 and a
// status line on row 25, each in its own attribute, so the first render has a whole, varied screen
// to send.
void DrawMainScreen() {
  using namespace pc::console;
  pc::SetDac(1, 0, 0, 20);
  pc::SetDac(3, 0, 30, 40);
  TextAttr(0x1F);
  ClrScr();
  TextAttr(0x70);
  GotoXY(1, 1);
  Write(std::string(80, ' '));
  GotoXY(2, 1);
  Write(" Procesos  Macros  Compilar  Utilidades  Setup  Test");
  TextAttr(0x1F);
  GotoXY(1, 2);
  Write("\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int y = 3; y < 24; ++y) {
    GotoXY(1, y);
    Write("\xBA");
    GotoXY(80, y);
    Write("\xBA");
  }
  GotoXY(1, 24);
  Write("\xC8" + std::string(78, '\xCD') + "\xBC");
  TextAttr(0x30);
  GotoXY(1, 25);
  Write(" F1 Ayuda  F5 Probar  F9 Compilar  Alt-X Salir");
  pc::SetCursorType(0x2000);
}

// Each render snapshots the machine state and returns the size of the renderer's output, so a
// repeated render after a change measures only what that change costs.
void RendererFigures() {
  pc::rig::StartHeadless();
  pc::terminal::Renderer renderer;
  pc::terminal::Frame frame;
  auto render = [&] {
    pc::terminal::Snapshot(pc::internal::State(), &frame);
    return renderer.Render(frame).size();
  };
  DrawMainScreen();
  std::printf("first full screen (environment-like):  %zu bytes\n", render());
  std::printf("unchanged redraw:                       %zu bytes\n", render());
  // This render sets the cursor shape and position as the baseline, so the next figure counts just
  // the one-row move.
  pc::SetCursorType(0x0607);
  pc::SetCursorPosition(10, 10);
  render();
  pc::SetCursorPosition(11, 10);
  std::printf("cursor one row down:                    %zu bytes\n", render());
  pc::SetCursorPosition(11, 11);
  std::printf("cursor one column right:                %zu bytes\n", render());
  pc::console::GotoXY(12, 12);
  pc::console::Write("x");
  std::printf("one typed character (cell + cursor):    %zu bytes\n", render());
  double t0 = Now();
  int n = 0;
  // Each pass changes one character byte, at the even offset of cell n, and renders; n=27 writes
  // 'b' at offset 54. The mean time per pass covers one snapshot plus one render.
  for (; n < 2000; ++n) {
    pc::TextMemory()[(n % 2000) * 2] = static_cast<uint8_t>('a' + n % 26);
    render();
  }
  std::printf("snapshot + render of one change:        %.1f us\n", (Now() - t0) / n * 1e6);
  pc::StopMachine();
}

// Reads from just after the last ')' because the command name may hold spaces or parentheses; the
// text then starts at field 3, so the loop lands on fields 14 and 15 (user and system ticks).
// Returns -1 when no ')' is found.
long CpuTicks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), {});
  size_t close = s.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream in(s.substr(close + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15; ++i) {
    in >> field;
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

// std::stol skips the spaces after "VmHWM:" and stops at the unit, so the number is in KB; -1 if
// the line is absent.
long PeakKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Reads what the terminal got until `text` appears or `timeout_s` passes.
size_t Drain(int master, const char* text, double timeout_s, std::string* seen) {
  // The remaining time is recomputed on every poll, and the extra millisecond keeps a
  // sub-millisecond rest from becoming a zero timeout that returns at once. The loop also ends on
  // read error or end of file, as when the child has exited. Matching against everything seen
  // catches a marker split across two reads.
  size_t total = 0;
  double end = Now() + timeout_s;
  for (;;) {
    double left = end - Now();
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) break;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    seen->append(buf, static_cast<size_t>(n));
    if (text != nullptr && seen->find(text) != std::string::npos) break;
  }
  return total;
}

// A program on a pseudo-terminal of 80x25: time to its first screen (the
// output holds `marker`), idle CPU over 3 s, bytes for one key, peak memory.
void TerminalFigures(const char* program, const char* arg, const char* marker, const char* key,
                     const char* key_marker, const char* quit) {
  std::string path = pc::exec::InstallDirectory() + "/" + program;
  if (access(path.c_str(), X_OK) != 0) {
    std::printf("(%s not built: no figures for it)\n", program);
    return;
  }
  // The child runs in this scratch directory so whatever it writes stays out of the kit and is
  // removed at the end.
  char dir[] = "/tmp/kit-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return;
  int master = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  // Taken before forkpty, so the start figure includes fork and exec.
  double t0 = Now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    unsetenv("VXKIT_MACHINE");
    if (chdir(dir) != 0) _exit(127);
    execl(path.c_str(), path.c_str(), arg, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  size_t first = Drain(master, marker, 5, &seen);
  double first_ms = (Now() - t0) * 1000;
  // The marker can arrive before its frame is complete; 5 ms more collects the bytes that follow.
  first += Drain(master, nullptr, 0.005, &seen);  // the rest of that frame
  std::printf("%s from a shell, start to first screen: %.1f ms (%zu bytes)\n", program, first_ms, first);
  // One start is at the mercy of the machine's other work: the median of a
  // few more tells the program's own cost.
  std::vector<double> starts;
  // These nine children are killed once their marker shows; the first child stays alive for the
  // idle, key and memory figures.
  for (int i = 0; i < 9; ++i) {
    int m = -1;
    double t = Now();
    pid_t p = forkpty(&m, nullptr, nullptr, &ws);
    if (p == 0) {
      unsetenv("VXKIT_MACHINE");
      if (chdir(dir) != 0) _exit(127);
      execl(path.c_str(), path.c_str(), arg, static_cast<char*>(nullptr));
      _exit(127);
    }
    std::string s;
    Drain(m, marker, 5, &s);
    starts.push_back((Now() - t) * 1000);
    kill(p, SIGKILL);
    waitpid(p, nullptr, 0);
    close(m);
  }
  std::sort(starts.begin(), starts.end());
  // With nine sorted starts, index 4 is the median and the front is the best.
  std::printf("%s from a shell, start to first screen over 9 more starts: median %.1f ms, best %.1f ms\n",
              program, starts[starts.size() / 2], starts.front());

  std::string idle;
  Drain(master, nullptr, 1, &idle);  // let opening animations end
  idle.clear();
  // Tick difference over clock ticks per second over wall seconds gives the share of a core: 6
  // ticks at 100 Hz over 3 s is 2%.
  long cpu0 = CpuTicks(pid);
  double w0 = Now();
  size_t idle_bytes = Drain(master, nullptr, 3, &idle);
  long cpu1 = CpuTicks(pid);
  double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::printf("%s idle waiting for a key, 3 s: %.2f%% of a core, %zu bytes sent\n", program,
              100.0 * (cpu1 - cpu0) / hz / (Now() - w0), idle_bytes);
  if (key != nullptr) {
    (void)!write(master, key, std::strlen(key));
    std::string got;
    size_t key_bytes = Drain(master, key_marker, 2, &got);
    // Bytes that come after the key marker within 0.1 s still belong to this key's redraw.
    key_bytes += Drain(master, nullptr, 0.1, &got);
    std::printf("%s: bytes sent for the key: %zu\n", program, key_bytes);
  }
  // Read while the child is still alive, since its /proc entry goes away once it is reaped.
  std::printf("%s peak memory (VmHWM): %ld KB\n", program, PeakKb(pid));
  (void)!write(master, quit, std::strlen(quit));
  std::string rest;
  Drain(master, nullptr, 0.5, &rest);
  // WNOHANG returns 0 while the child still runs, so a program that ignored the quit keys is
  // terminated here.
  if (waitpid(pid, nullptr, WNOHANG) == 0) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
  close(master);
  std::string cleanup = std::string("rm -rf ") + dir;
  (void)!system(cleanup.c_str());
}

// Times 20 launches from Launch until the program first waits; Esc and ExitCode end each run
// before the next begins. A failed launch prints a note and no figures.
void RigFigures() {
  const int runs = 20;
  double total = 0;
  for (int i = 0; i < runs; ++i) {
    pc::rig::Rig rig;
    double t0 = Now();
    if (!rig.Launch("rigprobe", {"echo"}, "")) {
      std::printf("(rigprobe not built: no rig figures)\n");
      return;
    }
    rig.WaitIdle();
    total += Now() - t0;
    rig.Key("Esc");
    rig.ExitCode();
  }
  std::printf("kit program on a machine, start to first wait: %.2f ms (mean of %d)\n",
              total / runs * 1000, runs);
}

}  // namespace

int main() {
  RendererFigures();
  RigFigures();
  // F2 makes the probe rewrite one short row.
  TerminalFigures("rigprobe", "echo", "LISTO", "\x1bOQ", "3C00", "\x1b[27u");
  // No key is sent to vxr, so no bytes-per-key figure is printed for it.
  TerminalFigures("vxr", nullptr, "Salir", nullptr, nullptr, "\x1bx");
  return 0;
}
