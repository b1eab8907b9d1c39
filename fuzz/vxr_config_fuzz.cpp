// Any bytes as VXR.CFG: decoding never reads past the file or a field, and
// what is decoded survives being written and read again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "environment/config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vxr::Configuration c = vxr::DecodeConfiguration(std::vector<uint8_t>(data, data + size));
  std::vector<uint8_t> once = vxr::EncodeConfiguration(c);
  if (vxr::EncodeConfiguration(vxr::DecodeConfiguration(once)) != once) abort();
  return 0;
}
