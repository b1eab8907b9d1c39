/*
 * Turns a Set Designer II character set into a game font. The set is a 16-byte header followed by
 * `height` bytes per character, one byte per row with bit 7 leftmost; the font stores each glyph
 * column by column. RunFuenconv takes the height from the file size, reads the header and the
 * codes up to kLastCode, and passes them to ConvertSetDesigner, which skips the codes before
 * kFirstCode. Glyphs outside the fixed list are moved to the left edge and sized by their
 * rightmost ink; the fixed codes keep the blank font's width.
 */
#include "set_designer.h"

#include <algorithm>
#include <array>

#include "pc/bytes.h"
#include "pc/dos.h"
#include "pc/out.h"

namespace converters {
namespace {

constexpr std::array<int, 19> kFixedCodes = {32, 33, 34, 39, 40, 41, 44, 45, 46, 47,
                                             58, 59, 62, 63, 95, 96, 168, 173, 250};
constexpr int kBlankRowShift = 9;

// A blank row gives 9, more than any real count (0-7), so blank rows never limit the shift. For
// example, 0x10 gives 3.
int LeadingZeros(uint8_t row) {
  if (row == 0) return kBlankRowShift;
  int n = 0;
  while ((row & 0x80) == 0) {
    row = static_cast<uint8_t>(row << 1);
    ++n;
  }
  return n;
}

// Rows 0x18 and 0x06 have 3 and 5 leading zeros, so both shift by 3, giving 0xC0 and 0x30. A glyph
// with no ink is left as it is.
void LeftAlign(uint8_t* rows, int height) {
  int shift = kBlankRowShift;
  for (int y = 0; y < height; ++y) shift = std::min(shift, LeadingZeros(rows[y]));
  if (shift == kBlankRowShift) return;
  for (int y = 0; y < height; ++y) rows[y] = static_cast<uint8_t>(rows[y] << shift);
}

// Runs after LeftAlign, so ink starts in column 1. The width is the rightmost inked column plus
// one blank column: ink 0xE0 ends in column 3 and gives 4. A glyph inked in column 8 stays 8, and
// a blank glyph gets kFixedWidth.
uint8_t ProportionalWidth(const uint8_t* rows, int height) {
  uint8_t ink = 0;
  for (int y = 0; y < height; ++y) ink |= rows[y];
  if (ink == 0) return kFixedWidth;
  int rightmost = 8;  // columns 1 (most significant bit) to 8
  while ((ink & (1 << (8 - rightmost))) == 0) --rightmost;
  return static_cast<uint8_t>(rightmost == 8 ? 8 : rightmost + 1);
}

}  // namespace

// Files shorter than the header give 0. Leftover bytes below one full row per character are
// dropped, and the result is capped at the int maximum.
int SetHeight(int64_t size) {
  if (size < static_cast<int64_t>(kSetHeader)) return 0;
  int64_t h = (size - static_cast<int64_t>(kSetHeader)) / kSetCharacters;
  return static_cast<int>(std::min<int64_t>(h, 0x7FFFFFFF));
}

// Only codes 0 to kLastCode are read; any rows after them in the file are not.
size_t SetBytesRead(int height) {
  return kSetHeader + static_cast<size_t>(fonts::kLastCode + 1) * static_cast<size_t>(height);
}

bool IsFixedPosition(int code) {
  return std::find(kFixedCodes.begin(), kFixedCodes.end(), code) != kFixedCodes.end();
}

fonts::GameFont ConvertSetDesigner(const uint8_t* set, size_t size, int height) {
  // The clamp keeps the reads within the kMaxSetHeight-byte rows array; a height of 0 gives empty
  // glyphs.
  height = std::clamp(height, 0, kMaxSetHeight);
  fonts::GameFont font = fonts::GameFont::Blank(height, kFixedWidth);
  pc::ByteReader in(set, size);
  in.Skip(kSetHeader + size_t{fonts::kFirstCode} * static_cast<size_t>(height));
  for (int code = fonts::kFirstCode; code <= fonts::kLastCode; ++code) {
    uint8_t rows[kMaxSetHeight] = {};
    in.Bytes(rows, static_cast<size_t>(height));
    int slot = fonts::SlotOfCode(code);
    if (!IsFixedPosition(code)) {
      LeftAlign(rows, height);
      font.widths[static_cast<size_t>(slot)] = ProportionalWidth(rows, height);
    }
    uint8_t* glyph = font.Slot(slot);  // column by column
    // Column x takes bit 7 - x of each row, one 0 or 1 byte per pixel, top to bottom.
    for (int x = 0; x < fonts::kGlyphColumns; ++x)
      for (int y = 0; y < height; ++y) *glyph++ = (rows[y] >> (7 - x)) & 1;
  }
  return font;
}

int RunFuenconv(const std::vector<std::string>& args) {
  pc::OutLine("FUENCONV 1.0, Conversor de fonts de Set Designer II a formato VXR");
  if (args.size() < 2) {
    pc::OutLine("");
    pc::OutLine("Sintaxis:   FUENCONV InFile[.FNT] OutFile[.FNT]");
    pc::OutLine("");
    pc::OutLine("Por ejemplo: FUENCONV Alps.FNT 124");
    pc::OutLine("");
    return 0;
  }
  std::string in_name = pc::dos::WithDefaultExtension(args[0], "FNT");
  std::string out_name = pc::dos::WithDefaultExtension(args[1], "FNT");

  pc::dos::File file;
  pc::dos::Check(pc::dos::Open(in_name, pc::dos::Access::kRead, &file));
  int64_t size = 0;
  pc::dos::Check(file.Size(&size));
  // The 16-byte header is read before anything else, as a whole.
  if (size < static_cast<int64_t>(kSetHeader)) pc::dos::RunError(pc::dos::kDiskReadError);
  // The header check above means size is at least 16 here, so a height below 1 means there are too
  // few bytes for a row of every character.
  int height = SetHeight(size);
  if (height < 1 || height > kMaxSetHeight) {
    pc::OutLine("");
    pc::OutLine("Error: el juego de caracteres ha de tener de 1 a 16 l\xA1neas de alto.");
    return 1;
  }
  std::vector<uint8_t> set(SetBytesRead(height));
  pc::dos::Check(file.ReadExact(set.data(), set.size()));
  pc::dos::Check(file.Close());

  fonts::GameFont font = ConvertSetDesigner(set.data(), set.size(), height);
  pc::dos::Check(fonts::SaveGameFont(out_name, font));
  pc::OutLine("");
  pc::OutLine("OK. Transformaci\xA2n realizada.");
  return 0;
}

}  // namespace converters
