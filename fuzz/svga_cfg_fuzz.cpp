// Any bytes as SVGA.CFG: the reader never reads past the file and the row it
// selects is one of the table's.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adapters.h"
#include "svga_cfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  svga::Choice choice;
  if (!svga::ReadCfg(bytes, &choice)) return 0;
  int row = svga::RowOfChoice(choice.mode, choice.function, choice.row);
  if (row < 0 || row >= static_cast<int>(svga::Adapters().size())) __builtin_trap();
  return 0;
}
