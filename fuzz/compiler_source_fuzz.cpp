// Source text from any bytes: logical and physical lines mixed as the
// process compiler mixes them (a WRITE text reads on physically); lines stay
// within 255 characters and the reader always comes to an end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxk::SourceReader reader;
  reader.OpenBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string line;
  size_t reads = 0;
  while (!reader.AtEnd()) {
    bool got = (reads++ % 3 == 2) ? reader.ReadPhysicalLine(&line) : reader.ReadLine(&line);
    if (line.size() > vxk::kMaxLineChars) __builtin_trap();
    if (got && reads > size + 1) __builtin_trap();  // every read takes a line
    vxk::FoldPrefix(&line, 5);
    vxk::FoldText(&line);
  }
  if (reader.ReadLine(&line) || !line.empty()) __builtin_trap();
  return 0;
}
