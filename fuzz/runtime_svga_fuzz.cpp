// Any bytes as SVGA.CFG: always a mode the machine's adapter takes, at its
// size, and the default with a note unless the file is whole and names an
// adapter's mode.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/machine.h"
#include "svga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  rt::SvgaChoice c = rt::SvgaFromBytes(bytes);
  int w = 0, h = 0;
  if (!pc::SvgaModeSize(c.mode, c.function, &w, &h) || w != c.width || h != c.height) __builtin_trap();
  if (size != 289 && c.note.empty()) __builtin_trap();
  rt::SvgaChoice d = rt::DefaultSvga();
  if (!c.note.empty() && (c.mode != d.mode || c.function != d.function)) __builtin_trap();
  return 0;
}
