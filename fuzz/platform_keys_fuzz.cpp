// Terminal input is outside input: any bytes decode without a crash, every
// byte is used once the timeout has passed, and a split read decodes alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "../platform/frontends/terminal/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  pc::terminal::DecoderState whole_state;
  std::vector<pc::terminal::InputEvent> whole;
  if (pc::terminal::Decode(bytes, true, &whole_state, &whole) != size) std::abort();

  // The same bytes in two reads, the first not final.
  size_t cut = size / 2;
  pc::terminal::DecoderState st;
  std::vector<pc::terminal::InputEvent> split;
  std::string rest(bytes.substr(0, cut));
  size_t used = pc::terminal::Decode(rest, false, &st, &split);
  if (used > rest.size()) std::abort();
  rest = rest.substr(used) + std::string(bytes.substr(cut));
  if (pc::terminal::Decode(rest, true, &st, &split) != rest.size()) std::abort();
  if (split != whole) std::abort();
  for (const auto& e : split)
    if (e.kind == pc::terminal::InputEvent::kMouse && (e.column < 0 || e.row < 0)) std::abort();
  return 0;
}
