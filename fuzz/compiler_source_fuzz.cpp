// Source text from any bytes: logical and physical lines mixed as the
// process compiler mixes them (a WRITE text reads on physically); lines stay
// within 255 characters and the reader always comes to an end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "dbfiles.h"
#include "source.h"

namespace {

void Check(const uint8_t* data, size_t size) {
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

  // Logical lines read in one pass equal physical lines with their comment
  // and leading spaces stripped, at the same line numbers.
  vxk::SourceReader fast, slow;
  fast.OpenBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  slow.OpenBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string a, b;
  while (fast.ReadLine(&a)) {
    do {
      if (!slow.ReadPhysicalLine(&b)) __builtin_trap();
      vxk::StripComment(&b);
    } while (b.empty());
    if (a != b || fast.line() != slow.line()) __builtin_trap();
  }
  while (slow.ReadPhysicalLine(&b)) {
    vxk::StripComment(&b);
    if (!b.empty()) __builtin_trap();
  }
  if (fast.line() != slow.line()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    Check(data, size);
  } catch (const vxk::IoError&) {
    // A UTF-8 source with a character outside code page 850 ends the reading
    // there, told as a read error: the readers' one way out.
  }
  return 0;
}
