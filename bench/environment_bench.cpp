// Figures of vxr on the headless machine (a plain program printing figures):
// start-up to the first key wait, a menu opened and closed, Alt-X to the end.
//   build/kit/bench_environment [runs]   (beside vxr, where the rig finds it)
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/rig.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-40s median %7.2f ms   min %7.2f ms   max %7.2f ms\n", what, ms[ms.size() / 2],
              ms.front(), ms.back());
}

}  // namespace

int main(int argc, char** argv) {
  // A missing argument gives 20 runs, and any argument below 1, or one that is not a number, gives
  // 1.
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
  char tmpl[] = "/tmp/kit-bench-env-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  // The font is copied into the scratch directory that vxr is launched in.
  std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/NORMAL.FNT", dir + "/NORMAL.FNT");
  std::vector<double> start, menu, end;
  for (int i = 0; i < runs; ++i) {
    // A new rig on each pass makes every run a whole start-up.
    pc::rig::Rig rig;
    auto t0 = Clock::now();
    if (!rig.Launch("vxr", {}, dir) || !rig.WaitIdle()) {
      std::fprintf(stderr, "vxr did not start\n");
      return 1;
    }
    auto t1 = Clock::now();
    // Enter clears the first screen; the menu figure starts only after that.
    rig.Key("Enter");
    rig.WaitIdle();
    auto t2 = Clock::now();
    for (const char* key : {"p", "Right", "Right"}) {
      rig.Key(key);
      rig.WaitIdle();
    }
    // Reads one cell's character after the keys; any other value stops the bench so that a wrong
    // screen is never timed.
    if (rig.CharAt(28, 2) != 0xDA) {
      std::fprintf(stderr, "the Compilar menu is not open\n");
      return 1;
    }
    rig.Key("Esc");
    rig.WaitIdle();
    auto t3 = Clock::now();
    rig.Key("Alt-X");
    if (rig.ExitCode() != 0) return 1;
    auto t4 = Clock::now();
    // Figures are recorded only after every step of the run has passed.
    start.push_back(Ms(t0, t1));
    menu.push_back(Ms(t2, t3));
    end.push_back(Ms(t3, t4));
  }
  std::printf("vxr on the headless machine, %d runs\n", runs);
  Report("start-up to the about box", start);
  Report("three menus opened, then Esc (4 keys)", menu);
  Report("Alt-X to exit (VXR.CFG written)", end);
  std::filesystem::remove_all(dir);
  return 0;
}
