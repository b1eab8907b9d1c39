/*
 * Picks the window's inside size: the largest whole scale that fits the usable area less the frame
 * allowance, a fractional scale only when scale 1 does not fit, and scale 2 when the area is
 * unknown.
 */
#include "window_fit.h"

#include <algorithm>
#include <cmath>

namespace pc::window {

WindowFit FitWindow(int picture_width, int picture_height, int usable_width, int usable_height) {
  constexpr int kUnknownScale = 2;
  if (usable_width <= 0 || usable_height <= 0)
    return {picture_width * kUnknownScale, picture_height * kUnknownScale, kUnknownScale};
  const int room_x = std::max(1, usable_width - kFrameAllowanceX);
  const int room_y = std::max(1, usable_height - kFrameAllowanceY);
  // For a 640x400 picture on 1366x768, the room is 1350x720, so min(2, 1) gives scale 1.
  const int whole = std::min(room_x / picture_width, room_y / picture_height);
  if (whole >= 1) return {picture_width * whole, picture_height * whole, static_cast<double>(whole)};
  const double smooth = std::min(static_cast<double>(room_x) / picture_width,
                                 static_cast<double>(room_y) / picture_height);
  // Rounded down, each side at least one pixel.
  return {std::max(1, static_cast<int>(std::floor(picture_width * smooth))),
          std::max(1, static_cast<int>(std::floor(picture_height * smooth))), smooth};
}

}  // namespace pc::window
