// Word lists from any bytes, through the block reader as the compiler loads
// them: any size (not only multiples of 7), any length byte, and blocks of
// every small size so records straddle block ends everywhere.
#include <cstddef>
#include <cstdint>
#include <string>

#include "context.h"
#include "driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  vxk::BlockReader reader(1 + data[0] % 40);
  reader.StartBytes(bytes);
  vxk::WordList list;
  vxk::Progress progress;
  vxk::ReadWordList(reader, &list, &progress);
  if (progress.steps() != bytes.size() / 7) __builtin_trap();
  if (list.size() > progress.steps()) __builtin_trap();
  // Every word read is found again, with the code of its first occurrence.
  for (size_t at = 0; at + 7 <= bytes.size(); at += 7) {
    size_t length = static_cast<uint8_t>(bytes[at]) < 5 ? static_cast<uint8_t>(bytes[at]) : 5;
    std::string_view word = bytes.substr(at + 1, length);
    uint8_t code = 0;
    if (!list.Find(word, &code)) __builtin_trap();
    for (size_t first = 0; first <= at; first += 7) {
      size_t l = static_cast<uint8_t>(bytes[first]) < 5 ? static_cast<uint8_t>(bytes[first]) : 5;
      if (bytes.substr(first + 1, l) == word) {
        if (code != static_cast<uint8_t>(bytes[first + 6])) __builtin_trap();
        break;
      }
    }
  }
  return 0;
}
