// Game fonts: the character sets an adventure draws its text with.
//
// Current form (height H), no header or padding:
//   offset 0          220 glyph slots of 8 x H bytes; slot s holds code s + 31
//                     (slot 0 holds no character), column by column: the pixel
//                     of column x, row y is byte x * H + y of its slot
//   offset 1760 * H   220 widths, one per slot; byte 0 is the nominal width
// Pixel values: 0 background, 1 ink, 2 shadow colour.
//
// Older form: the 14080-byte glyph area of an 8-row font alone; every width is
// the count of ink pixels in the top row of slot 0.
// Eight-row bitmap set (2064 bytes): 16 ignored bytes, then 256 characters of
// 8 row bytes, most significant bit leftmost.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fonts {

constexpr int kSlots = 220;
constexpr int kFirstCode = 32;   // slot 1
constexpr int kLastCode = 250;   // slot 219
constexpr int kGlyphColumns = 8;
constexpr int kEditorHeight = 8;
constexpr int kMaxHeight = 255;  // one byte per row count is all the layout needs
constexpr size_t kGlyphArea8 = size_t{kSlots} * kGlyphColumns * kEditorHeight;  // 14080
constexpr size_t kFileSize8 = kGlyphArea8 + kSlots;                              // 14300
constexpr size_t kBitmapSetSize = 2064;
constexpr size_t kBitmapSetHeader = 16;

constexpr uint8_t kBackground = 0;
constexpr uint8_t kInk = 1;
constexpr uint8_t kShadow = 2;

// Shown by the editor when a file is none of the forms it accepts.
inline constexpr std::string_view kInvalidFontMessage =
    "Fichero n\xA2 v\xA0lido, s\xA2lo se aceptan fonts de 8 pixels de alto.";

struct GameFont {
  int height = kEditorHeight;
  std::vector<uint8_t> pixels;          // kSlots * 8 * height bytes
  std::array<uint8_t, kSlots> widths{};  // as stored: any byte a file held

  // Every pixel 0 and every width, byte 0 included, set to `width`.
  static GameFont Blank(int height, uint8_t width);

  size_t SlotSize() const { return size_t{kGlyphColumns} * static_cast<size_t>(height); }
  uint8_t* Slot(int slot) { return pixels.data() + static_cast<size_t>(slot) * SlotSize(); }
  const uint8_t* Slot(int slot) const {
    return pixels.data() + static_cast<size_t>(slot) * SlotSize();
  }
  uint8_t& Pixel(int slot, int x, int y) {
    return Slot(slot)[static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y)];
  }
  uint8_t Pixel(int slot, int x, int y) const {
    return Slot(slot)[static_cast<size_t>(x) * static_cast<size_t>(height) + static_cast<size_t>(y)];
  }
};

inline int SlotOfCode(int code) { return code - kFirstCode + 1; }

// The width a drawing or editing routine may use: a stored width outside 1..8
// (only a damaged file holds one) is taken as 8.
uint8_t UsableWidth(const GameFont& font, int slot);

enum class FontForm { kCurrent, kOlder, kBitmapSet, kInvalid };

// The editor's load: the size decides the form (2064 bytes: bitmap set;
// up to 14080 bytes: older form, missing glyph bytes 0; exactly 14300: current
// form; anything else invalid). Always 8 rows. `font` is untouched when invalid.
FontForm LoadGameFont(const uint8_t* data, size_t size, GameFont* font);

// The current form, for any height: glyph area then width table.
std::vector<uint8_t> GameFontBytes(const GameFont& font);

// Loads a font file (ADV\3.FNT) by the editor's rules. Returns the DOS error of
// the read; *form is kInvalid for a file of the wrong size.
int ReadGameFontFile(std::string_view name, GameFont* font, FontForm* form);
// Writes the current form over the file without leaving it half-written.
int SaveGameFont(std::string_view name, const GameFont& font);

}  // namespace fonts
