/*
 * Converts between the ICN byte layout and an Icon, and draws icons over a frame: LoadIcon reads
 * the numbered file and hands its bytes to DecodeIcon, IconBytes writes the same head and pixels
 * back, and DrawIcon paints an icon's pixels into a frame buffer.
 */
#include "icons.h"

#include <algorithm>

#include "pc/bytes.h"
#include "pc/dos.h"

namespace rt {

std::string DecodeIcon(const uint8_t* data, size_t size, Icon* out) {
  *out = Icon{};
  if (size < kIconHeadSize) return "icono incompleto";
  if (data[0] != 'I' || data[1] != 'C' || data[2] != 'N') return "no es un icono ICN";
  int w = pc::GetU16(data + 3), h = pc::GetU16(data + 5);
  if (w < 1 || w > 320 || h < 1 || h > 200) return "medidas del icono no v\xA0lidas";
  size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  // Safe to subtract, as size already covers the head; a 10x4 icon needs 7 + 40 = 47 bytes, and
  // any further bytes are ignored.
  if (size - kIconHeadSize < n) return "icono incompleto";
  out->width = w;
  out->height = h;
  out->pixels.assign(data + kIconHeadSize, data + kIconHeadSize + n);
  return "";
}

std::vector<uint8_t> IconBytes(const Icon& icon) {
  // Sized once: the pixels are copied in place, with no growth of the head.
  std::vector<uint8_t> b(kIconHeadSize + icon.pixels.size());
  b[0] = 'I';
  b[1] = 'C';
  b[2] = 'N';
  pc::PutU16(&b[3], static_cast<uint16_t>(icon.width));
  pc::PutU16(&b[5], static_cast<uint16_t>(icon.height));
  std::copy(icon.pixels.begin(), icon.pixels.end(), b.begin() + kIconHeadSize);
  return b;
}

std::string LoadIcon(int n, Icon* out) {
  std::vector<uint8_t> bytes;
  const std::string name = std::to_string(n) + ".ICN";
  if (pc::dos::ReadFile(name, &bytes) != pc::dos::kOk) return "no se encuentra el icono " + name;
  std::string why = DecodeIcon(bytes.data(), bytes.size(), out);
  // Success stays "", and only a reason gets the file name in front.
  return why.empty() ? why : name + ": " + why;
}

void DrawIcon(const Icon& icon, int x, int y, uint8_t* frame, int frame_width, int frame_height) {
  for (int r = 0; r < icon.height; ++r)
    for (int c = 0; c < icon.width; ++c) {
      int px = x + c, py = y + r;
      uint8_t v = icon.pixels[static_cast<size_t>(r) * icon.width + c];
      // Colour 0 is skipped as transparent, and each pixel off the frame is dropped on its own.
      if (v != 0 && px >= 0 && px < frame_width && py >= 0 && py < frame_height) frame[py * frame_width + px] = v;
    }
}

}  // namespace rt
