// Any bytes as a Set Designer II set: the conversion stays inside the set and
// the glyphs, and every glyph and width is one the layout allows.
#include <cstddef>
#include <cstdint>

#include "set_designer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int height = converters::SetHeight(static_cast<int64_t>(size));
  if (height < 1 || height > converters::kMaxSetHeight) height = size % 17;
  fonts::GameFont font = converters::ConvertSetDesigner(data, size, height);
  for (uint8_t p : font.pixels)
    if (p > 1) __builtin_trap();
  for (uint8_t w : font.widths)
    if (w < 1 || w > 8) __builtin_trap();
  if (fonts::GameFontBytes(font).size() != 1760u * static_cast<size_t>(font.height) + 220u)
    __builtin_trap();
  return 0;
}
