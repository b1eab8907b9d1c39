// Any bytes as a PCX picture made into an icon: whatever the window and the
// row length field say, the conversion stays in bounds and the icon holds
// exactly width x height colours of an allowed size.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pcx_twk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> icn;
  if (converters::PcxToIcn(data, size, &icn) == converters::kTeselaOk) {
    if (icn.size() < converters::kIcnHeadSize || icn[0] != 'I' || icn[1] != 'C' || icn[2] != 'N')
      __builtin_trap();
    size_t w = static_cast<size_t>(icn[3] | (icn[4] << 8));
    size_t h = static_cast<size_t>(icn[5] | (icn[6] << 8));
    if (w < 1 || w > 320 || h < 1 || h > 200 || icn.size() != converters::kIcnHeadSize + w * h)
      __builtin_trap();
  } else if (!icn.empty()) {
    __builtin_trap();
  }
  return 0;
}
