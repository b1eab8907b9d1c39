// Any bytes as a PCX picture: the conversion never reads or writes out of
// bounds and always ends, whatever the window and the run codes say.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx_twk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> twk;
  if (converters::PcxToTwk(data, size, &twk) == converters::kTeselaOk) {
    size_t w = static_cast<size_t>(twk[1] | (twk[2] << 8));
    size_t h = static_cast<size_t>(twk[3] | (twk[4] << 8));
    if (twk.size() != 773 + w * h) __builtin_trap();
  }
  return 0;
}
