// Any bytes as a Melody Maker DAT file, read in two pieces: the records are
// whole and the same as when read at once.
#include <cstddef>
#include <cstdint>

#include "dat_snd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  soundconv::DatReader whole, split;
  whole.Feed(data, size);
  whole.Finish();
  size_t cut = size > 0 ? data[0] % (size + 1) : 0;
  split.Feed(data, cut);
  split.Feed(data + cut, size - cut);
  split.Finish();
  if (whole.snd() != split.snd() || whole.snd().size() % 4 != 0) __builtin_trap();
  return 0;
}
