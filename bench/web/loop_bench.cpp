// The runtime as the web build compiles it, under node: the let/plus/jlt
// loop of bench_runtime (process 200 of a project that run.sh lays out), in
// millions of adventure instructions per second, best of 5. Built twice,
// with and without Asyncify, to measure what the page's way of waiting
// costs the interpreter.
//   node --no-experimental-fetch bench_loop_web.js DIR
#include <chrono>
#include <cstdio>

#include "adventure.h"
#include "game.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "uso: bench_loop_web DIR\n");
    return 2;
  }
  if (pc::dos::ChangeDirectory(std::string(argv[1]) + "/ADV") != pc::dos::kOk) return 1;
  static rt::Database db;
  if (!rt::LoadDatabase(&db, "").empty()) {
    std::fprintf(stderr, "bench_loop_web: the project does not load\n");
    return 1;
  }
  constexpr int kLoopProcess = 200, kLoopRuns = 40;
  double best = 0;
  uint64_t count = 0;
  for (int round = 0; round < 5; ++round) {
    rt::Game g(&db, "..");
    g.SetHeadless(true);
    g.Reset();
    auto a = std::chrono::steady_clock::now();
    for (int i = 0; i < kLoopRuns; ++i) g.RunProcess(kLoopProcess);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
    count = g.executed();
    double rate = count / ms / 1000.0;
    if (rate > best) best = rate;
  }
  std::printf("let/plus/jlt loop: %llu instructions: %.1f million per second\n",
              static_cast<unsigned long long>(count), best);
  return 0;
}
