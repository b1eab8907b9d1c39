// The check before play on a generated database: 255 processes of 1,500
// instructions (messages, objects, locations, process calls, labels and
// jumps), 252 locations, 200 objects, 250 words of each list. The database
// is built in memory, so only the check is timed; prints the median of 9
// runs and the number of findings.
//
//   build/bench/bench_diag
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "adventure.h"
#include "check.h"

namespace {

// Looks a command up by name in rt::kCommands and returns its index as the instruction code; a
// name not found is reported on stderr and yields 0, so the run goes on with code 0 in its place.
uint16_t CodeOf(const char* name) {
  for (int i = 0; i < rt::kCommandCount; ++i)
    if (std::strcmp(rt::kCommands[i].name, name) == 0) return static_cast<uint16_t>(i);
  std::fprintf(stderr, "no command %s\n", name);
  return 0;
}

rt::Database Generate() {
  rt::Database db;
  db.locations.resize(252);
  // Each location's first exit leads to the next one, and the last (251) wraps round to 0.
  for (size_t l = 0; l < db.locations.size(); ++l) db.locations[l].exits[0] = {1, static_cast<uint8_t>((l + 1) % 252)};
  db.objects.resize(200);
  // Objects whose index is not a multiple of three start at location 1; objects 0, 3, 6 and so on
  // start not created.
  for (size_t o = 0; o < db.objects.size(); ++o) db.objects[o].location = o % 3 ? 1 : rt::kNotCreated;
  for (int w = 0; w < 250; ++w) {
    db.verbs.push_back({"v" + std::to_string(w), static_cast<uint8_t>(w)});
    db.nouns.push_back({"n" + std::to_string(w), static_cast<uint8_t>(w)});
    db.preps.push_back({"p" + std::to_string(w), static_cast<uint8_t>(w)});
  }
  db.messages.assign(250, "m");
  db.system_messages.assign(60, "s");
  const uint16_t mes = CodeOf("mes"), create = CodeOf("create"), goto_ = CodeOf("goto"), process = CodeOf("process"),
                 label = CodeOf("label"), jump = CodeOf("jump"), eq = CodeOf("eq"), done = CodeOf("done");
  for (int n = 0; n < 256; ++n) {
    // Slot 1 stays empty, so 255 of the 256 slots hold a process.
    if (n == 1) continue;  // 255 processes
    auto p = std::make_unique<rt::Process>();
    p->file = std::to_string(n) + ".XMP";
    p->names = {"a", "b"};
    // 100 entries of 15 instructions make 1,500 per process; entry e starts at instruction e * 15.
    for (int e = 0; e < 100; ++e) {
      p->entries.push_back({{{static_cast<uint8_t>(e), static_cast<uint8_t>(e * 2)}}, static_cast<uint32_t>(e * 15)});
      for (int i = 0; i < 15; ++i) {
        rt::Instr in;
        in.entry = static_cast<uint16_t>(e);
        in.count = 1;
        // v runs from 0 to 259, past the 250 messages and 252 locations, so some references fall
        // outside the lists; for example n=0, e=0, i=1 gives 1.
        const uint16_t v = static_cast<uint16_t>((n * 31 + e * 7 + i) % 260);
        switch (i) {
          case 0: in.code = label; in.p[0].value = 0; break;
          case 1: in.code = mes; in.p[0].value = v; break;
          case 2: in.code = create; in.p[0].value = v; break;
          case 3: in.code = goto_; in.p[0].value = v; break;
          // Each process calls the next one: process 0 calls slot 1, which is empty, and 255 wraps
          // round to 0.
          case 4: in.code = process; in.p[0].value = static_cast<uint16_t>((n + 1) % 256); break;
          case 5: in.code = eq; in.count = 2; in.p[0].value = 35; in.p[1].value = v & 0xFF; break;
          // The target is the entry's first instruction, the label set at case 0.
          case 6: in.code = jump; in.p[0].value = 0; in.target = e * 15; break;
          case 14: in.code = done; in.count = 0; break;
          default: in.code = mes; in.p[0].value = static_cast<uint16_t>(i); break;
        }
        p->code.push_back(in);
      }
    }
    db.processes[static_cast<size_t>(n)] = std::move(p);
  }
  return db;
}

}  // namespace

int main() {
  rt::Database db = Generate();
  size_t lines = 0;
  for (const auto& p : db.processes)
    if (p) lines += p->code.size();
  std::vector<double> ms;
  size_t findings = 0;
  // Findings are kept from the last run only; with 9 sorted times, the median is index 4.
  for (int run = 0; run < 9; ++run) {
    auto t0 = std::chrono::steady_clock::now();
    findings = rt::CheckDatabase(db).size();
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("check before play: %zu instructions in 255 processes, %zu findings, median %.2f ms (goal < 100 ms)\n",
              lines, findings, ms[ms.size() / 2]);
  return 0;
}
