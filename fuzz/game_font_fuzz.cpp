// Any bytes as a game font file: loading by size never reads past the file,
// and a loaded font saves in the current form.
#include <cstddef>
#include <cstdint>

#include "game_font.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fonts::GameFont font;
  if (fonts::LoadGameFont(data, size, &font) == fonts::FontForm::kInvalid) return 0;
  if (fonts::GameFontBytes(font).size() != fonts::kFileSize8) __builtin_trap();
  for (int slot = 0; slot < fonts::kSlots; ++slot) {
    uint8_t w = fonts::UsableWidth(font, slot);
    if (w < 1 || w > 8) __builtin_trap();
  }
  return 0;
}
