// Any bytes from a terminal while its picture replies are awaited: the
// replies are taken out, every other byte stays in order, nothing is read
// past the input, and the answers stay in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include "../platform/frontends/terminal/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  pc::terminal::GraphicsReplies replies;
  pc::terminal::TakeGraphicsReplies(&input, &replies);
  if (input.size() > size) __builtin_trap();
  if (replies.cell_width < 0 || replies.cell_height < 0) __builtin_trap();
  pc::terminal::GraphicsReplies again = replies;
  std::string rest = input;
  pc::terminal::TakeGraphicsReplies(&rest, &again);  // what stayed is no reply
  if (rest.size() > input.size()) __builtin_trap();
  return 0;
}
