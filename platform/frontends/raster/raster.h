// The VGA as pixels, for the frontends that draw them (the window, the web
// page): text mode with a character set, mode 13h with each pixel doubled, the
// SVGA modes pixel for pixel. Pixels are 0xAARRGGBB.
#pragma once
#include <cstdint>
#include <vector>

#include "../../src/machine_state.h"

namespace pc::internal {

class Raster {
 public:
  static constexpr int kWidth = 640;   // 80 x 8 and 320 x 2
  static constexpr int kHeight = 400;  // 25 x 16 and 200 x 2; 480 in a 640x480 mode

  // Makes the picture again when something it depends on changed since the
  // last call; false when nothing did. `standard_font` (256 x 16 bytes) draws
  // the text while the machine still has the adapter's own set.
  bool Update(const MachineState* m, const uint8_t* standard_font);
  // Forgets the last picture: the next Update makes it whole.
  void Invalidate() { last_.clear(); }

  const std::vector<uint32_t>& pixels() const { return pixels_; }
  int height() const { return height_; }

 private:
  void DrawText(const MachineState* m, const uint8_t* standard_font);

  std::vector<uint32_t> pixels_ = std::vector<uint32_t>(static_cast<size_t>(kWidth) * kHeight, 0xFF000000u);
  int height_ = kHeight;
  std::vector<uint8_t> last_;
};

}  // namespace pc::internal
