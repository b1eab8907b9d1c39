// The step-by-step mode (tester WTQ) on the kit's example, compiled by the
// real vxk in a scratch project, run on an 80x25 pseudo-terminal through the
// terminal frontend: the bytes the terminal receives for each instruction
// stepped (Enter), for the next flags page (PgDn) and for another panel
// (O, S, F). Prints median, mean, largest and how many passed 2 KB (a step
// whose instruction clears the screen or writes a page of the game's text
// sends that text too, and one that waits with a picture on the screen sends
// the picture); judges nothing.
//
//   build/bench/bench_stepper [STEPS]
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kKit = KIT_BIN_DIR;

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

bool Vxk(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += n + "\r\n";
  Write("VXK.TMP", list);
  std::string cmd = "'" + (kKit / "vxk").string() + "' " + std::to_string(names.size()) + " QTW > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && !fs::exists("ERROR.TMP");
}

fs::path MakeProject() {
  fs::path dir = fs::temp_directory_path() / ("bench-stepper-" + std::to_string(getpid()));
  fs::copy(kKit / "EXAMPLE", dir, fs::copy_options::recursive);
  fs::copy_file(kKit / "ADV" / "VXR.CON", dir / "ADV" / "VXR.CON", fs::copy_options::overwrite_existing);
  fs::current_path(dir);
  std::vector<std::string> macros, processes;
  for (const auto& e : fs::directory_iterator(".")) {
    std::string n = e.path().filename().string();
    if (n.ends_with(".MAC")) macros.push_back(n);
    if (n.ends_with(".VXR")) processes.push_back(n);
  }
  if (!Vxk(macros) || !Vxk(processes)) {
    std::fprintf(stderr, "bench_stepper: the example does not compile\n");
    std::exit(1);
  }
  return dir;
}

// Reads until `text` appears (or, without one, until the terminal has been
// quiet for `quiet_s`), at most `timeout_s`.
std::string Drain(int master, const char* text, double timeout_s, double quiet_s = 0.1) {
  std::string seen;
  double end = Now() + timeout_s;
  for (;;) {
    double left = std::min(end - Now(), text ? end - Now() : quiet_s);
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) break;
    char buf[8192];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    seen.append(buf, static_cast<size_t>(n));
    if (text != nullptr && seen.find(text) != std::string::npos) break;
  }
  return seen;
}

void Report(const char* what, std::vector<size_t> v) {
  if (v.empty()) return;
  std::sort(v.begin(), v.end());
  const double mean = std::accumulate(v.begin(), v.end(), 0.0) / static_cast<double>(v.size());
  const auto over = std::count_if(v.begin(), v.end(), [](size_t n) { return n > 2048; });
  std::printf("%-34s median %5zu bytes  mean %7.1f  max %5zu  over 2 KB %zu of %zu\n", what, v[v.size() / 2], mean,
              v.back(), static_cast<size_t>(over), v.size());
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
  const fs::path dir = MakeProject();
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid == 0) {
    unsetenv("VXKIT_MACHINE");
    setenv("TERM", "xterm-256color", 1);
    setenv("KIT_AUDIO", "none", 1);
    if (chdir((dir / "ADV").c_str()) != 0) _exit(127);
    const std::string tester = (kKit / "tester").string();
    execl(tester.c_str(), tester.c_str(), "WTQ", static_cast<char*>(nullptr));
    _exit(127);
  }
  auto send = [&](const char* keys) { (void)!write(master, keys, std::strlen(keys)); };
  const std::string first = Drain(master, "Paso a paso", 10);
  if (first.find("Paso a paso") == std::string::npos) {
    std::fprintf(stderr, "bench_stepper: no step panel on the terminal\n");
    kill(pid, SIGKILL);
    return 1;
  }
  const size_t first_bytes = first.size() + Drain(master, nullptr, 1, 0.3).size();
  std::vector<size_t> step, page, panel;
  for (int i = 0; i < steps; ++i) {
    send("\r");
    step.push_back(Drain(master, nullptr, 2, 0.1).size());
  }
  for (int i = 0; i < 6; ++i) {
    send("\x1b[6~");  // PgDn
    page.push_back(Drain(master, nullptr, 2, 0.1).size());
  }
  for (const char* k : {"o", "s", "f", "o", "s", "f"}) {
    send(k);
    panel.push_back(Drain(master, nullptr, 2, 0.1).size());
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
  fs::current_path(fs::temp_directory_path());
  fs::remove_all(dir);
  std::printf("%-34s %5zu bytes\n", "first screen with the panel:", first_bytes);
  Report("one instruction stepped (Enter):", step);
  Report("next flags page (PgDn):", page);
  Report("another panel (O, S, F):", panel);
  return 0;
}
