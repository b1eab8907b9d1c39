// EDVXR.OVR as any bytes: the look-up answers or calls the file damaged,
// and a record it finds is one the file holds.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "editor/position.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  for (std::string_view name : {"5.VXR", "", "ABCDEFGHIJKLMNOP"}) {
    edvxr::PositionLookUp found = edvxr::FindPosition(bytes, name);
    if (found.damaged) continue;
    size_t records = size / edvxr::kPositionRecordBytes;
    if (found.index > records) std::abort();
    if (found.index < records) {
      auto record = edvxr::EncodePosition(found.position, name);
      const uint8_t* stored = data + found.index * edvxr::kPositionRecordBytes;
      for (size_t i = 0; i < 9; ++i)
        if (record[i] != stored[i]) std::abort();
    }
  }
  return 0;
}
