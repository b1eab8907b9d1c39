// Any bytes as a TWK and as a GRF picture: refused with a reason, or read
// whole, with every pixel inside the picture's own size.
#include <cstddef>
#include <cstdint>

#include "pictures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool grf : {false, true}) {
    rt::Picture p;
    std::string why = grf ? rt::DecodeGrf(data, size, &p) : rt::DecodeTwk(data, size, &p);
    if (why.empty() != (p.width > 0)) __builtin_trap();
    if (why.empty() && p.pixels.size() != static_cast<size_t>(p.width) * static_cast<size_t>(p.height))
      __builtin_trap();
  }
  return 0;
}
