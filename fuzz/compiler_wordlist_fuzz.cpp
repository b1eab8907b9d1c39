// Word lists from any bytes, through the block reader as the compiler loads
// them: any size (not only multiples of 7), any length byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "context.h"
#include "driver.h"
#include "pc/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = [] {
    std::string dir = pc::dos::GetEnv("TEMP");
    pc::dos::ChangeDirectory(dir);
    pc::dos::MakeDirectory("VXKFUZZ");
    pc::dos::ChangeDirectory("VXKFUZZ");
    pc::dos::MakeDirectory("ADV");
    return true;
  }();
  (void)ready;
  // The same bytes as verbs, nouns and the third list, in thirds.
  size_t third = size / 3;
  const char* names[3] = {"ADV\\V.DAT", "ADV\\N.DAT", "ADV\\P.DAT"};
  for (int i = 0; i < 3; ++i) {
    size_t from = i == 0 ? 0 : third * static_cast<size_t>(i);
    size_t n = i == 2 ? size - from : third;
    if (pc::dos::ReplaceFile(names[i], data + from, n) != pc::dos::kOk) return 0;
  }
  vxk::Context ctx;
  try {
    vxk::LoadWordLists(ctx);
  } catch (const vxk::IoError&) {
    return 0;
  }
  uint8_t code = 0;
  std::string probe(reinterpret_cast<const char*>(data), size < 6 ? size : 6);
  ctx.verbs.Find(probe, &code);
  ctx.nouns.Find(probe.substr(1), &code);
  ctx.third.Find("", &code);
  if (ctx.verbs.size() + ctx.nouns.size() + ctx.third.size() > size / 7 + 1) __builtin_trap();
  return 0;
}
