// Saver 2: the kit's name bouncing off the edges, changing colour at each.
#include <string_view>

#include "saver_common.h"

int main() {
  return saver::Run([] {
    static constexpr std::string_view kName = " VX PARSER ";
    static int x = 30, y = 12, dx = 1, dy = 1;
    static uint8_t colour = 0x1F;
    // The name is erased at its old place first, so moving it leaves no trail.
    for (size_t i = 0; i < kName.size(); ++i) saver::Put(x + static_cast<int>(i), y, ' ', 0x07);
    int width = static_cast<int>(kName.size());
    // The bounce is judged on the next position: with width 11, at x=70 with dx=1 the last column
    // would reach 81, so dx flips. The new colour has a background of 1-7 times 0x10, never black,
    // with foreground 0x0F.
    if (x + dx < 1 || x + dx + width - 1 > 80) dx = -dx, colour = static_cast<uint8_t>(0x10 * (1 + saver::Random(7)) + 0x0F);
    if (y + dy < 1 || y + dy > 25) dy = -dy, colour = static_cast<uint8_t>(0x10 * (1 + saver::Random(7)) + 0x0F);
    x += dx;
    y += dy;
    for (size_t i = 0; i < kName.size(); ++i)
      saver::Put(x + static_cast<int>(i), y, static_cast<uint8_t>(kName[i]), colour);
  });
}
