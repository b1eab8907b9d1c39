/*
 * Converts game font files to and from the in-memory GameFont. LoadGameFont picks the form from
 * the byte count alone: a bitmap set is unpacked into column-major pixels, the current form is
 * copied with its width table, and the older form takes every width from slot 0's top row.
 * ReadGameFontFile reads the whole file and hands it to LoadGameFont, while SaveGameFont always
 * writes the current form built by GameFontBytes.
 */
#include "game_font.h"

#include <algorithm>

#include "pc/bytes.h"
#include "pc/dos.h"

namespace fonts {
namespace {

constexpr uint8_t kMaxWidth = 8;

void LoadBitmapSet(const uint8_t* data, GameFont* font) {
  *font = GameFont::Blank(kEditorHeight, kMaxWidth);
  // Only codes 32 to 250 are unpacked; the other entries of the 256 are skipped.
  for (int code = kFirstCode; code <= kLastCode; ++code) {
    // Each character has 8 row bytes after the 16-byte header, so code 65 starts at byte 16 + 520
    // = 536.
    const uint8_t* rows = data + kBitmapSetHeader + size_t{8} * static_cast<size_t>(code);
    for (int y = 0; y < kEditorHeight; ++y)
      for (int x = 0; x < kGlyphColumns; ++x)
        font->Pixel(SlotOfCode(code), x, y) = (rows[y] >> (7 - x)) & 1;
  }
}

}  // namespace

GameFont GameFont::Blank(int height, uint8_t width) {
  GameFont f;
  f.height = height;
  f.pixels.assign(size_t{kSlots} * kGlyphColumns * static_cast<size_t>(height), kBackground);
  f.widths.fill(width);
  return f;
}

uint8_t UsableWidth(const GameFont& font, int slot) {
  uint8_t w = font.widths[static_cast<size_t>(slot)];
  // A width of 0 or of 9 and above is treated as 8.
  return w >= 1 && w <= kMaxWidth ? w : kMaxWidth;
}

FontForm LoadGameFont(const uint8_t* data, size_t size, GameFont* font) {
  if (size == kBitmapSetSize) {
    LoadBitmapSet(data, font);
    return FontForm::kBitmapSet;
  }
  // Shorter inputs are accepted, with any missing glyph bytes left 0 by Blank. Sizes from 14081 to
  // 14299, or above 14300, leave `font` untouched.
  if (size > kGlyphArea8 && size != kFileSize8) return FontForm::kInvalid;
  GameFont f = GameFont::Blank(kEditorHeight, 0);
  std::copy_n(data, std::min(size, kGlyphArea8), f.pixels.begin());
  if (size == kFileSize8) {
    std::copy_n(data + kGlyphArea8, kSlots, f.widths.begin());
    *font = std::move(f);
    return FontForm::kCurrent;
  }
  // Slot 0 carries the older form's width as a row of ink pixels.
  uint8_t width = 0;
  // Five ink pixels in slot 0's top row give every slot width 5.
  for (int x = 0; x < kGlyphColumns; ++x)
    if (f.Pixel(0, x, 0) == kInk) ++width;
  f.widths.fill(width);
  *font = std::move(f);
  return FontForm::kOlder;
}

std::vector<uint8_t> GameFontBytes(const GameFont& font) {
  pc::ByteWriter w;
  w.Bytes(font.pixels.data(), font.pixels.size());
  w.Bytes(font.widths.data(), font.widths.size());
  return std::move(w.bytes());
}

int ReadGameFontFile(std::string_view name, GameFont* font, FontForm* form) {
  *form = FontForm::kInvalid;
  pc::dos::File f;
  int err = pc::dos::Open(name, pc::dos::Access::kRead, &f);
  if (err != pc::dos::kOk) return err;
  int64_t size = 0;
  err = f.Size(&size);
  if (err != pc::dos::kOk) return err;
  // Every accepted form is at most 14300 bytes; a larger file is refused unread.
  if (static_cast<uint64_t>(size) > kFileSize8) return pc::dos::kOk;
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  err = f.ReadExact(bytes.data(), bytes.size());
  if (err != pc::dos::kOk) return err;
  *form = LoadGameFont(bytes.data(), bytes.size(), font);
  return pc::dos::kOk;
}

int SaveGameFont(std::string_view name, const GameFont& font) {
  return pc::dos::ReplaceFile(name, GameFontBytes(font));
}

}  // namespace fonts
