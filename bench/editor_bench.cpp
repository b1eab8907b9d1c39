// Figures of the source editor on a pseudo-terminal of 80x25, beside the same
// figures for `vim -u NONE` (when installed) measured in the same run:
// start to first screen, its bytes, bytes for a typed character and a cursor
// move, a 1500-line file's load and first screen, a search across it, and
// peak memory. Prints; judges nothing.
//   build/kit/bench_editor
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "editor/editor.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

long PeakKb(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Reads until `text` appears (or, without one, until the terminal has been
// quiet for `quiet_s`), at most `timeout_s`.
size_t Drain(int master, const char* text, double timeout_s, double quiet_s = 0.1) {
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
  return seen.size();
}

struct Subject {
  const char* name;
  std::vector<std::string> argv;  // the file name is added
  std::vector<std::string> tail;  // words after the file name
  // What the first screen holds once drawn (the editor's status field, vim's
  // file message).
  const char* first_screen;
  const char* type_prefix;  // keys before typing: to the end of the line (vim: appending)
  const char* type;         // one character typed
  const char* move_prefix;  // keys before moving (vim: back to normal mode)
  const char* move;         // one cursor move
  const char* search;       // a search for the last line's word
  const char* found;        // what the terminal shows once found
  const char* quit;
};

struct Child {
  pid_t pid = -1;
  int master = -1;
  ~Child() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (master >= 0) close(master);
  }
};

void Spawn(const Subject& s, const std::string& dir, const std::string& file, Child* child) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  // Every run starts at the top of the file, not where the last one left.
  unlink((dir + "/EDVXR.OVR").c_str());
  child->pid = forkpty(&child->master, nullptr, nullptr, &ws);
  if (child->pid == 0) {
    unsetenv("VXKIT_MACHINE");
    setenv("TERM", "xterm-256color", 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::vector<std::string> words = s.argv;
    words.push_back(file);
    words.insert(words.end(), s.tail.begin(), s.tail.end());
    std::vector<char*> args;
    for (std::string& w : words) args.push_back(w.data());
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Median of 9 starts to the first screen, and the bytes of one first screen.
void Starts(const Subject& s, const std::string& dir, const std::string& file, const char* what) {
  std::vector<double> ms;
  size_t bytes = 0;
  for (int i = 0; i < 9; ++i) {
    Child child;
    double t0 = Now();
    Spawn(s, dir, file, &child);
    bytes = Drain(child.master, s.first_screen, 5);
    ms.push_back((Now() - t0) * 1000);
    bytes += Drain(child.master, nullptr, 0.3, 0.05);
  }
  std::printf("%-6s %-44s median %6.2f ms  best %6.2f ms  (%zu bytes)\n", s.name, what, Median(ms),
              *std::min_element(ms.begin(), ms.end()), bytes);
}

void Keys(const Subject& s, const std::string& dir, const std::string& file) {
  Child child;
  Spawn(s, dir, file, &child);
  Drain(child.master, s.first_screen, 5);
  Drain(child.master, nullptr, 1, 0.3);
  auto send = [&](const char* keys) { (void)!write(child.master, keys, std::strlen(keys)); };
  send(s.type_prefix);
  Drain(child.master, nullptr, 2, 0.3);
  std::vector<size_t> typed, moved;
  for (int i = 0; i < 5; ++i) {
    send(s.type);
    typed.push_back(Drain(child.master, nullptr, 2, 0.15));
  }
  send(s.move_prefix);
  Drain(child.master, nullptr, 2, 1.2);  // vim waits to tell Esc from an escape sequence
  for (int i = 0; i < 5; ++i) {
    send(s.move);
    moved.push_back(Drain(child.master, nullptr, 2, 0.15));
  }
  std::printf("%-6s %-44s median %zu bytes (max %zu)\n", s.name, "one typed character at the end of a line:",
              typed[typed.size() / 2], *std::max_element(typed.begin(), typed.end()));
  std::printf("%-6s %-44s median %zu bytes (max %zu)\n", s.name, "one cursor move:", moved[moved.size() / 2],
              *std::max_element(moved.begin(), moved.end()));
}

void BigFile(const Subject& s, const std::string& dir, const std::string& file) {
  std::vector<double> ms;
  long peak = 0;
  for (int i = 0; i < 9; ++i) {
    Child child;
    Spawn(s, dir, file, &child);
    Drain(child.master, s.first_screen, 5);
    Drain(child.master, nullptr, 1, 0.2);
    double t0 = Now();
    (void)!write(child.master, s.search, std::strlen(s.search));
    Drain(child.master, s.found, 5);
    ms.push_back((Now() - t0) * 1000);
    Drain(child.master, nullptr, 1, 0.1);
    peak = std::max(peak, PeakKb(child.pid));
    (void)!write(child.master, s.quit, std::strlen(s.quit));
    Drain(child.master, nullptr, 0.5, 0.2);
  }
  std::printf("%-6s %-44s median %6.2f ms\n", s.name, "1500 lines, search key to the found line:", Median(ms));
  std::printf("%-6s %-44s %ld KB\n", s.name, "peak memory (VmHWM) with 1500 lines:", peak);
}

// The search itself, in this process: the whole file scanned, nothing found.
void InProcessSearch(const std::string& dir, const std::string& file) {
  if (chdir(dir.c_str()) != 0) return;
  edvxr::Editor e;
  e.name = file;
  edvxr::LoadText(e, file);
  std::vector<double> ms;
  for (int i = 0; i < 9; ++i) {
    e.view = {};
    double t0 = Now();
    bool found = edvxr::SearchText(e, "qqqqqqqqqq", true);
    ms.push_back((Now() - t0) * 1000);
    if (found) std::printf("(unexpected match)\n");
  }
  std::printf("%-6s %-44s median %6.3f ms\n", "edvxr", "search across 1500 lines, not found:", Median(ms));
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/kit-bench-editor-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  {
    std::ofstream small(dir + "/5.VXR", std::ios::binary);
    for (int i = 1; i <= 20; ++i) small << "  write {linea " << i << "} ; comentario\r\n";
    std::ofstream big(dir + "/9.VXR", std::ios::binary);
    for (int i = 1; i < 1500; ++i) big << "  let " << i << " 7   ; linea de prueba " << i << "\r\n";
    big << "  zzfin\r\n";
  }
  std::vector<Subject> subjects;
  subjects.push_back({"edvxr", {std::string(KIT_BIN_DIR) + "/edvxr"}, {"QTW"}, "Insertar", "\x1b[F", "a", "",
                      "\x1b[D", "\x1bszzfin\r", "500:3", "\x1b[21;5~"});
  if (access("/usr/bin/vim", X_OK) == 0) {
    subjects.push_back({"vim", {"/usr/bin/vim", "-u", "NONE", "-i", "NONE", "-n"}, {}, "\" ", "A", "a",
                        "\x1b", "h", "/zzfin\r", "zzfin", ":q!\r"});
  } else {
    std::printf("(vim not installed: no figures to compare)\n");
  }
  for (const Subject& s : subjects) {
    Starts(s, dir, "5.VXR", "start to first screen (20 lines):");
    Starts(s, dir, "9.VXR", "start to first screen (1500 lines):");
    Keys(s, dir, "5.VXR");
    BigFile(s, dir, "9.VXR");
  }
  InProcessSearch(dir, "9.VXR");
  std::string cleanup = "rm -rf " + dir;
  (void)!system(cleanup.c_str());
  return 0;
}
