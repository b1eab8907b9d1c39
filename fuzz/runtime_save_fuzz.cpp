// Any bytes as a saved game: refused, or accepted only when whole and in
// range; what an accepted one restores saves and loads back unchanged.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game.h"
#include "runtime_fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static rt::Database db;
  if (db.locations.empty()) MakeFuzzWorld(&db);
  rt::Game g(&db, "");
  g.SetHeadless(true);
  g.Reset();
  std::vector<uint8_t> bytes(data, data + size);
  if (!g.Deserialize(bytes)) return 0;
  std::vector<uint8_t> again = g.Serialize();
  if (!g.Deserialize(again) || g.Serialize() != again) __builtin_trap();
  return 0;
}
