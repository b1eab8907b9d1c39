/*
 * Splits an exact-size GLIFOS.DAT image into its interface font, which must load as the older
 * form, and the picture bytes that follow it.
 */
#include "glifos_data.h"

namespace fonts {

bool ParseGlifosData(const std::vector<uint8_t>& bytes, GlifosData* data) {
  if (bytes.size() != kGlifosDataBytes) return false;
  if (LoadGameFont(bytes.data(), kGlyphArea8, &data->font) != FontForm::kOlder) return false;
  data->pictures.assign(bytes.begin() + static_cast<std::ptrdiff_t>(kGlyphArea8), bytes.end());
  return true;
}

}  // namespace fonts
