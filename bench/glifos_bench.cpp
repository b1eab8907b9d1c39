// Figures of the font editor GLIFOS in a terminal that draws pictures (a
// plain program printing figures): on a pseudo-terminal of 80x25 cells of
// 8x16 pixels, from a shell, with the protocol forced (no query wait):
//  - start to the first full picture, for kitty graphics and sixel;
//  - a click on a grid cell to the updated picture, and the bytes it took;
//  - CPU used while the pointer stands still.
//   build/kit/bench_glifos     (beside glifos and GLIFOS.DAT)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

struct Run {
  int fd = -1;
  pid_t pid = -1;
  std::string out;
  // Reads what comes until `done` holds or `quiet_s` pass with nothing new.
  template <typename Done>
  double ReadUntil(Done done, double quiet_s, double limit_s = 10) {
    double start = Now(), last = start;
    for (;;) {
      if (done(out)) return Now() - start;
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 5) > 0) {
        char buf[65536];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
          out.append(buf, static_cast<size_t>(n));
          last = Now();
          continue;
        }
      }
      if (Now() - last > quiet_s || Now() - start > limit_s) return last - start;
    }
  }
  void Send(const std::string& s) { (void)!write(fd, s.data(), s.size()); }
  double CpuSeconds() {
    std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
    std::string s((std::istreambuf_iterator<char>(f)), {});
    size_t close = s.rfind(')');
    std::vector<std::string> fields;
    size_t at = close + 2;
    while (at < s.size()) {
      size_t sp = s.find(' ', at);
      fields.push_back(s.substr(at, sp - at));
      if (sp == std::string::npos) break;
      at = sp + 1;
    }
    return (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
  }
  void End() {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    close(fd);
  }
};

Run Start(const std::string& dir, const char* protocol) {
  Run r;
  winsize ws{25, 80, 640, 400};
  r.pid = forkpty(&r.fd, nullptr, nullptr, &ws);
  if (r.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("VXKIT_GRAPHICS", protocol, 1);
    setenv("KIT_AUDIO", "none", 1);
    std::string path = std::string(KIT_BIN_DIR) + "/glifos";
    execl(path.c_str(), path.c_str(), "3", static_cast<char*>(nullptr));
    _exit(127);
  }
  return r;
}

size_t Count(const std::string& s, const std::string& what) {
  size_t n = 0;
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

void Report(const char* what, std::vector<double> v, const char* unit, double scale) {
  std::sort(v.begin(), v.end());
  std::printf("%-58s median %8.2f %s  best %8.2f  worst %8.2f\n", what, v[v.size() / 2] * scale, unit,
              v.front() * scale, v.back() * scale);
}

}  // namespace

int main() {
  char tmpl[] = "/tmp/kit-bench-glifos-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  std::filesystem::create_directory(dir + "/ADV");
  {  // a font with some ink, so the picture is not one colour
    std::ofstream f(dir + "/ADV/3.FNT", std::ios::binary);
    std::string bytes(14300, '\0');
    for (size_t i = 64; i < 14080; i += 3) bytes[i] = 1;
    for (size_t i = 14080; i < 14300; ++i) bytes[i] = 6;
    f << bytes;
  }
  struct Protocol {
    const char* name;
    std::string picture_start;  // one per tile
  } protocols[] = {{"kitty", "\x1b_Ga=T"}, {"sixel", "\x1bP0;1;0q"}};
  for (const Protocol& p : protocols) {
    std::vector<double> start_s, click_s, click_bytes, idle_cpu;
    for (int i = 0; i < 5; ++i) {
      Run r = Start(dir, p.name);
      std::string tile = p.picture_start;
      start_s.push_back(r.ReadUntil([&](const std::string& o) { return Count(o, tile) >= 500; }, 2));
      r.ReadUntil([](const std::string&) { return false; }, 0.2);
      // Grid cell (3,4): pixels 224-231, 146-153; cells of 4x8 pixels.
      size_t before = r.out.size();
      r.Send("\x1b[<0;58;19M");
      double t = r.ReadUntil([](const std::string&) { return false; }, 0.1);
      r.Send("\x1b[<0;58;19m");
      r.ReadUntil([](const std::string&) { return false; }, 0.1);
      click_s.push_back(t);
      click_bytes.push_back(static_cast<double>(r.out.size() - before));
      double cpu0 = r.CpuSeconds(), t0 = Now();
      r.ReadUntil([](const std::string&) { return false; }, 3, 3);
      idle_cpu.push_back((r.CpuSeconds() - cpu0) / (Now() - t0));
      r.End();
    }
    std::string label = std::string(p.name) + ": start to the full picture";
    Report(label.c_str(), start_s, "ms", 1000);
    label = std::string(p.name) + ": grid click to the updated picture";
    Report(label.c_str(), click_s, "ms", 1000);
    label = std::string(p.name) + ": bytes for that click (press, pointer, release)";
    Report(label.c_str(), click_bytes, "B ", 1);
    label = std::string(p.name) + ": CPU with the pointer still";
    Report(label.c_str(), idle_cpu, "% ", 100);
  }
  std::filesystem::remove_all(dir);
  return 0;
}
