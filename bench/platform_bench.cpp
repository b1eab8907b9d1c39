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

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "../platform/frontends/terminal/renderer.h"
#include "../platform/src/machine_state.h"
#include "pc/console.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/rig.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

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
  for (; n < 2000; ++n) {
    pc::TextMemory()[(n % 2000) * 2] = static_cast<uint8_t>('a' + n % 26);
    render();
  }
  std::printf("snapshot + render of one change:        %.1f us\n", (Now() - t0) / n * 1e6);
  pc::StopMachine();
}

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

long PeakKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Reads what the terminal got until `text` appears or `timeout_s` passes.
size_t Drain(int master, const char* text, double timeout_s, std::string* seen) {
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

void TerminalFigures() {
  std::string probe = pc::exec::InstallDirectory() + "/rigprobe";
  if (access(probe.c_str(), X_OK) != 0) {
    std::printf("(rigprobe not built: no terminal figures)\n");
    return;
  }
  int master = -1;
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  double t0 = Now();
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    unsetenv("VXKIT_MACHINE");
    execl(probe.c_str(), probe.c_str(), "echo", static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string seen;
  size_t first = Drain(master, "LISTO", 5, &seen);
  double first_ms = (Now() - t0) * 1000;
  first += Drain(master, nullptr, 0.2, &seen);
  std::printf("program on the terminal, start to first screen: %.1f ms (%zu bytes)\n", first_ms, first);

  long cpu0 = CpuTicks(pid);
  double w0 = Now();
  std::string idle;
  size_t idle_bytes = Drain(master, nullptr, 3, &idle);
  long cpu1 = CpuTicks(pid);
  double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  std::printf("idle waiting for a key, 3 s: %.2f%% of a core, %zu bytes sent\n",
              100.0 * (cpu1 - cpu0) / hz / (Now() - w0), idle_bytes);

  (void)!write(master, "\x1bOQ", 3);  // F2: the program shows the key on row 2
  std::string key;
  size_t key_bytes = Drain(master, "3C00", 2, &key);
  key_bytes += Drain(master, nullptr, 0.1, &key);
  std::printf("a key that rewrites one short row: %zu bytes\n", key_bytes);
  std::printf("peak memory (VmHWM): %ld KB\n", PeakKb(pid));

  (void)!write(master, "\x1b[27u", 5);
  int status = 0;
  std::string rest;
  Drain(master, nullptr, 0.5, &rest);
  waitpid(pid, &status, 0);
  close(master);
}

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
  TerminalFigures();
  return 0;
}
