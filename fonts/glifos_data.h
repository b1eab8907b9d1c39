// GLIFOS.DAT, beside the kit's programs: the editor's interface font (a
// game font of the older form, width 6, pixel value 2 a built-in shadow) and
// its 14 button pictures of 32x32 bytes, column by column (byte 32 x + y).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "game_font.h"

namespace fonts {

constexpr std::string_view kGlifosDataName = "GLIFOS.DAT";
constexpr int kPictureCount = 14;
constexpr int kPictureSide = 32;
constexpr size_t kPictureBytes = kPictureSide * kPictureSide;
constexpr size_t kGlifosDataBytes = kGlyphArea8 + kPictureCount * kPictureBytes;  // 28416

struct GlifosData {
  GameFont font;  // the interface font
  std::vector<uint8_t> pictures;  // kPictureCount * kPictureBytes
  const uint8_t* Picture(int n) const { return pictures.data() + static_cast<size_t>(n) * kPictureBytes; }
};

// False for anything but the exact size.
bool ParseGlifosData(const std::vector<uint8_t>& bytes, GlifosData* data);

}  // namespace fonts
