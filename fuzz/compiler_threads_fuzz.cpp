// A project drawn from the input (processes whose local constants a macro
// after them reads, macros that later processes copy, empty sources, errors
// anywhere), compiled on one thread and on several in a schedule the input
// also draws: every file, the error record, the shell's lines, the marks of
// the compiled sources and the exit code must be the same.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "compiler_fuzz_project.h"
#include "random_project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir, table;
  if (dir.empty()) {
    char tmpl[] = "/tmp/vxk-threads-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
    table = vxk_fuzz::KitTable();
  }
  vxk_random::Choices c(data, size);
  const auto mode = static_cast<vxk_random::Mode>(c.Pick(3));
  const unsigned threads = 2 + c.Pick(3);
  const vxk_random::Project p = vxk_random::Generate(c, 24);
  std::vector<vxk::Turn> turns;
  for (size_t i = 0; i < p.list.size(); ++i) turns.push_back(static_cast<vxk::Turn>(c.Pick(5)));
  const std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  const vxk_random::Outcome one = vxk_random::Compile(p, table, mode, 1);
  const vxk_random::Outcome many =
      vxk_random::Compile(p, table, mode, threads, [&turns](size_t i) { return turns[i]; });
  std::filesystem::current_path(home);
  const std::string difference = vxk_random::Difference(one, many);
  if (!difference.empty()) {
    fprintf(stderr, "%u threads: %s\n", threads, difference.c_str());
    abort();
  }
  return 0;
}
