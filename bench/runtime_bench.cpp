// The runtime on the kit's example, compiled by the real vxk in a scratch
// project: start of a game to its first screen (load + process 255, median
// of 9), the example's full walkthrough played headless (median of 9), a
// tight loop of let/plus/jlt in millions of adventure instructions per
// second, host instructions per adventure instruction counted by callgrind
// (when valgrind is installed), and the peak memory of `tester /s` playing
// the walkthrough; a 640x400 picture loaded and drawn, and loaded and shown
// in the SVGA mode of a (headless) machine.
//
//   build/bench/bench_runtime [--no-callgrind]
//   build/bench/bench_runtime --loop DIR   (the loop alone, for callgrind)
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adventure.h"
#include "game.h"
#include "graphics.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "svga.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

const fs::path kKit = KIT_BIN_DIR;
constexpr int kLoopProcess = 200;
constexpr int kLoopRuns = 40;

// 250 x 250 rounds of let, plus, jlt, the inner loop of every round.
const char* kLoop =
    "-* *\r\n let 101 0\r\n label b\r\n let 100 0\r\n label a\r\n let 102 7\r\n plus 100 1\r\n"
    " jlt a 100 250\r\n plus 101 1\r\n jlt b 101 250\r\n done\r\n";

void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

bool Vxk(const std::vector<std::string>& names) {
  std::string list;
  for (const auto& n : names) list += n + "\r\n";
  Write("VXK.TMP", list);
  std::string cmd = "'" + (kKit / "vxk").string() + "' " + std::to_string(names.size()) + " QTW > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0 && !fs::exists("ERROR.TMP");
}

fs::path MakeProject() {
  fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  fs::path dir = base / ("bench-runtime-" + std::to_string(getpid()));
  fs::copy(kKit / "EXAMPLE", dir, fs::copy_options::recursive);
  fs::copy_file(kKit / "ADV" / "VXR.CON", dir / "ADV" / "VXR.CON", fs::copy_options::overwrite_existing);
  Write(dir / (std::to_string(kLoopProcess) + ".VXR"), kLoop);
  fs::current_path(dir);
  std::vector<std::string> macros, processes;
  for (const auto& e : fs::directory_iterator(".")) {
    std::string n = e.path().filename().string();
    if (n.ends_with(".MAC")) macros.push_back(n);
    if (n.ends_with(".VXR")) processes.push_back(n);
  }
  if (!Vxk(macros) || !Vxk(processes)) {
    std::fprintf(stderr, "bench_runtime: the example does not compile\n");
    std::exit(1);
  }
  fs::current_path(dir / "ADV");
  return dir;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

uint64_t RunLoop(const rt::Database& db) {
  rt::Game g(&db, "..");
  g.SetHeadless(true);
  g.Reset();
  for (int i = 0; i < kLoopRuns; ++i) g.RunProcess(kLoopProcess);
  return g.executed();
}

}  // namespace

int main(int argc, char** argv) {
  bool callgrind = true;
  if (argc == 3 && std::strcmp(argv[1], "--loop") == 0) {
    fs::current_path(fs::path(argv[2]) / "ADV");
    static rt::Database db;
    if (!rt::LoadDatabase(&db, "").empty()) return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(RunLoop(db)));
    return 0;
  }
  if (argc > 1 && std::strcmp(argv[1], "--no-callgrind") == 0) callgrind = false;
  fs::path dir = MakeProject();

  std::vector<double> start, walk;
  for (int i = 0; i < 9; ++i) {
    auto t0 = Clock::now();
    rt::Database db;
    std::string err = rt::LoadDatabase(&db, "");
    rt::Walkthrough none;
    rt::Game g(&db, "..");
    g.SetHeadless(true);
    g.UseWalkthrough(&none, false);
    g.Play();  // process 255, then the first prompt ends a run with no orders
    auto t1 = Clock::now();
    if (!err.empty()) return 1;
    start.push_back(Ms(t0, t1));

    rt::Walkthrough w;
    auto t2 = Clock::now();
    rt::Database db2;
    rt::LoadDatabase(&db2, "");
    rt::LoadWalkthrough("..\\SOLUCION.REC", &w);
    rt::Game g2(&db2, "..");
    g2.SetHeadless(true);
    g2.UseWalkthrough(&w, false);
    int status = g2.Play();
    auto t3 = Clock::now();
    if (status != 0) {
      std::fprintf(stderr, "bench_runtime: the walkthrough failed\n");
      return 1;
    }
    walk.push_back(Ms(t2, t3));
  }
  std::printf("start to first screen (load + process 255), median of 9: %.3f ms\n", Median(start));
  {
    // A 640x400 TWK read from the disk, decoded and drawn into a frame.
    std::vector<uint8_t> twk(5 + 768 + 640 * 400);
    twk[0] = 1;
    twk[1] = 640 & 0xFF; twk[2] = 640 >> 8; twk[3] = 400 & 0xFF; twk[4] = 400 >> 8;
    for (size_t i = 5; i < twk.size(); ++i) twk[i] = static_cast<uint8_t>(i * 31 >> 3);
    std::FILE* f = std::fopen("9.TWK", "wb");
    std::fwrite(twk.data(), 1, twk.size(), f);
    std::fclose(f);
    std::vector<double> shown;
    rt::Screen screen;
    std::vector<uint8_t> frame(320 * 200);
    for (int i = 0; i < 21; ++i) {
      auto t0 = Clock::now();
      rt::Graphics gfx;
      if (!gfx.Load(9).empty()) return 1;
      gfx.Show(true);
      gfx.Render(screen, frame.data());
      shown.push_back(Ms(t0, Clock::now()));
    }
    std::printf("640x400 TWK picture loaded, decoded and drawn, median of 21: %.3f ms\n", Median(shown));
    // The same picture shown at full size in the default SVGA mode of a
    // machine: its palette into the DAC, the 640x400 frame with the cells.
    shown.clear();
    pc::rig::StartHeadless();
    rt::Screen svga_screen;
    rt::SvgaChoice svga = rt::DefaultSvga();
    for (int i = 0; i < 21; ++i) {
      rt::Graphics gfx;
      gfx.Choose(&svga);
      if (!gfx.Enter()) return 1;
      auto t0 = Clock::now();
      if (!gfx.Load(9).empty()) return 1;
      gfx.Show(true);
      gfx.Present(svga_screen);
      shown.push_back(Ms(t0, Clock::now()));
      if (pc::FrameWidth() != 640 || pc::FrameHeight() != 400 || pc::FrameBuffer()[640 * 399 + 639] != twk.back()) {
        std::fprintf(stderr, "bench_runtime: the SVGA frame is not the picture\n");
        return 1;
      }
    }
    pc::StopMachine();
    std::printf("640x400 TWK picture loaded and shown in SVGA 640x400, median of 21: %.3f ms\n", Median(shown));
  }
  std::printf("example walkthrough (%s), median of 9:             %.3f ms\n", "48 lines", Median(walk));

  rt::Database db;
  rt::LoadDatabase(&db, "");
  double best = 1e9;
  uint64_t count = 0;
  for (int i = 0; i < 5; ++i) {
    auto t0 = Clock::now();
    count = RunLoop(db);
    best = std::min(best, Ms(t0, Clock::now()));
  }
  std::printf("let/plus/jlt loop: %llu instructions in %.1f ms: %.1f million per second\n",
              static_cast<unsigned long long>(count), best, count / best / 1000.0);

  // Peak memory of a whole run from a shell.
  pid_t pid = fork();
  if (pid == 0) {
    int null = open("/dev/null", 1);
    dup2(null, 1);
    execl((kKit / "tester").c_str(), "tester", "/s", "SOLUCION.REC", static_cast<char*>(nullptr));
    _exit(127);
  }
  int st = 0;
  struct rusage ru {};
  wait4(pid, &st, 0, &ru);
  std::printf("tester /s SOLUCION.REC: exit %d, peak RSS %.2f MB\n", WEXITSTATUS(st), ru.ru_maxrss / 1024.0);

  if (callgrind && std::system("valgrind --version > /dev/null 2>&1") == 0) {
    std::string out = (dir / "callgrind.out").string();
    std::string cmd = "valgrind --tool=callgrind --callgrind-out-file=" + out + " '" +
                      fs::read_symlink("/proc/self/exe").string() + "' --loop " + dir.string() +
                      " > " + (dir / "loop.txt").string() + " 2>/dev/null";
    if (std::system(cmd.c_str()) == 0) {
      std::ifstream cg(out);
      std::string line;
      unsigned long long total = 0;
      while (std::getline(cg, line))
        if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0) total = std::stoull(line.substr(line.find(':') + 1));
      unsigned long long n = 0;
      std::ifstream(dir / "loop.txt") >> n;
      if (n > 0)
        std::printf("callgrind: %llu host instructions for %llu adventure instructions: %.1f each "
                    "(load included)\n",
                    total, n, static_cast<double>(total) / n);
    }
  }
  fs::current_path("/");
  fs::remove_all(dir);
  return 0;
}
