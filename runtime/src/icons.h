// Icons: small pictures in the screen's palette, drawn over the frame with
// colour 0 left transparent. File ADV\<n>.ICN, little-endian:
//   "ICN", width (16 bits, 1-320), height (16 bits, 1-200),
//   width x height colour numbers, row after row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct Icon {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;
};

constexpr size_t kIconHeadSize = 7;

// "" when read, else why not (Spanish, code page 850).
std::string DecodeIcon(const uint8_t* data, size_t size, Icon* out);
std::vector<uint8_t> IconBytes(const Icon& icon);
std::string LoadIcon(int n, Icon* out);
// Over a frame (320x200, or an SVGA mode's) at pixel (x, y), clipped at
// its edges.
void DrawIcon(const Icon& icon, int x, int y, uint8_t* frame, int frame_width = 320, int frame_height = 200);

}  // namespace rt
