// Any bytes as a VOC file: the SFX never holds more samples than the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "voc_sfx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> sfx;
  if (soundconv::VocToSfx(data, size, &sfx) == soundconv::VocResult::kConverted) {
    size_t n = static_cast<size_t>(sfx[24] | (sfx[25] << 8));
    if (sfx.size() != 27 + n || (n > 0 && 36 + n > size)) __builtin_trap();
  }
  return 0;
}
