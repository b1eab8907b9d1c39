// Any bytes as a compiled process: the decoder accepts or refuses them with a
// message; what it accepts runs on a small world (as the response table and
// as process 1, which it may call) without reading past anything and without
// hanging: the instruction budget stops endless loops. The check before play
// looks at it first.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "adventure.h"
#include "check.h"
#include "game.h"
#include "runtime_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  auto p = std::make_unique<rt::Process>();
  p->file = "R.XMP";
  if (!rt::DecodeProcess(bytes, p.get()).empty()) return 0;
  size_t texts = 0;  // as many as the loader would have demanded
  for (const rt::Instr& in : p->code)
    if (in.code == rt::cmd::kWrite) texts = std::max<size_t>(texts, size_t{in.p[0].value} + 1);
  p->texts.assign(texts, "t");
  static rt::Database db;
  db = rt::Database{};
  MakeFuzzWorld(&db);
  auto copy = std::make_unique<rt::Process>(*p);
  db.processes[0] = std::move(p);
  db.processes[1] = std::move(copy);
  (void)rt::CheckDatabase(db);  // the check before play takes whatever the decoder accepts
  rt::Game g(&db, "");
  g.SetHeadless(true);
  g.SetStuckLimit(20000);
  g.SetSeed(rt::kWalkthroughSeed);  // chance as a walkthrough's: a failing input fails again
  g.Reset();
  for (uint8_t verb : {255, 1, 20}) {
    g.state().flags[33] = verb;
    g.RunProcess(0);
    if (g.stop() != rt::Stop::kNone) break;
  }
  return 0;
}
