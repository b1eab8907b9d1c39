// Any bytes as a line of orders for the parser, and as a walkthrough file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game.h"
#include "parser.h"
#include "runtime_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rt::Database db;
  if (db.locations.empty()) MakeFuzzWorld(&db);
  rt::Parser parser(&db);
  parser.SetLine(std::string(reinterpret_cast<const char*>(data), size));
  rt::Order o;
  size_t n = 0;
  while (parser.Next(&o)) ++n;
  if (n == 0) __builtin_trap();  // a line is at least one order
  rt::Walkthrough w;
  rt::ParseWalkthrough(std::vector<uint8_t>(data, data + size), "F.REC", &w);
  return 0;
}
