/*
 * Turns the adventure's picture files into a Picture. A TWK file is checked and its rows are
 * unscrambled from four interleaved quarters. A GRF file is given its PCX start back on a copy,
 * converted to TWK in memory through PcxToTwk, and then decoded as TWK. LoadPicture picks the file
 * and prefixes any reason with its name.
 */
#include "pictures.h"

#include <algorithm>

#include "pc/bytes.h"
#include "pc/dos.h"
#include "pcx_twk.h"

namespace rt {

namespace {
constexpr uint8_t kGrfMark[3] = {'V', 'X', 'R'};
// What velado overwrote: ZSoft, version 5 (256 colours), run-length coded.
constexpr uint8_t kPcxStart[3] = {10, 5, 1};
}  // namespace

std::string DecodeTwk(const uint8_t* data, size_t size, Picture* out) {
  using converters::kTwkHeadSize;
  using converters::kPaletteSize;
  if (size < kTwkHeadSize + kPaletteSize) return "fichero TWK incompleto";
  if (data[0] != converters::kTwkFormat) return "no es un dibujo TWK";
  int w = pc::GetU16(data + 1), h = pc::GetU16(data + 3);
  // Each row is stored as four equal quarters, so the width must divide by four.
  if (w == 0 || h == 0 || w % 4 != 0 || w > converters::kMaxTwkWidth || h > converters::kMaxTwkHeight)
    return "medidas del dibujo TWK no v\xA0lidas";
  // Sizes are multiplied as size_t so that large widths and heights cannot overflow an int.
  size_t need = kTwkHeadSize + kPaletteSize + static_cast<size_t>(w) * static_cast<size_t>(h);
  if (size < need) return "fichero TWK incompleto";
  Picture p;
  p.width = w;
  p.height = h;
  // Only the low six bits of each palette byte are kept, matching the 0-63 range of
  // Picture::palette.
  for (size_t i = 0; i < kPaletteSize; ++i) p.palette[i] = data[kTwkHeadSize + i] & 0x3F;
  p.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
  const size_t quarter = static_cast<size_t>(w) / 4;
  const uint8_t* rows = data + kTwkHeadSize + kPaletteSize;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = rows + static_cast<size_t>(y) * static_cast<size_t>(w);
    uint8_t* dst = p.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(w);
    // Quarter k holds pixels k, k+4, k+8…; with w = 8 (quarter 2), pixel 5 is read from byte 1*2 +
    // 1 = 3.
    for (size_t x = 0; x < static_cast<size_t>(w); ++x) dst[x] = src[(x % 4) * quarter + x / 4];
  }
  *out = std::move(p);
  return "";
}

std::string DecodeGrf(const uint8_t* data, size_t size, Picture* out) {
  if (size < converters::kPcxHeaderSize + converters::kPaletteSize) return "fichero GRF incompleto";
  if (!std::equal(kGrfMark, kGrfMark + 3, data)) return "dibujo GRF sin marcar (no pas\xA2 por VELADO)";
  // The mark is replaced on a copy, so the caller's bytes are never changed.
  std::vector<uint8_t> pcx(data, data + size);
  std::copy(kPcxStart, kPcxStart + 3, pcx.begin());
  std::vector<uint8_t> twk;
  switch (converters::PcxToTwk(pcx.data(), pcx.size(), &twk)) {
    case converters::kTeselaOk: break;
    case converters::kTeselaWidthNotMultipleOf4: return "ancho del dibujo GRF no m\xA3ltiplo de 4";
    // Any other converter result is reported as a picture too large.
    default: return "dibujo GRF demasiado grande";
  }
  return DecodeTwk(twk.data(), twk.size(), out);
}

std::string LoadPicture(int n, Picture* out) {
  std::vector<uint8_t> bytes;
  std::string base = std::to_string(n);
  // A readable .TWK wins even when it fails to decode; the .GRF is then not tried.
  if (pc::dos::ReadFile(base + ".TWK", &bytes) == pc::dos::kOk) {
    std::string why = DecodeTwk(bytes.data(), bytes.size(), out);
    return why.empty() ? why : base + ".TWK: " + why;
  }
  if (pc::dos::ReadFile(base + ".GRF", &bytes) == pc::dos::kOk) {
    std::string why = DecodeGrf(bytes.data(), bytes.size(), out);
    return why.empty() ? why : base + ".GRF: " + why;
  }
  return "no se encuentra el dibujo " + base + ".TWK ni " + base + ".GRF";
}

}  // namespace rt
