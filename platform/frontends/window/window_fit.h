// The size a window of the kit opens at: the VGA picture at the largest
// whole scale that fits the display's usable area (crisp pixels, the
// aspect kept), leaving room for the window's own frame and title. Only a
// display smaller than the picture itself gets a smooth scale below 1.
#pragma once

namespace pc::window {

// What the window manager adds around a window (title bar, borders); SDL
// cannot tell before the window exists.
constexpr int kFrameAllowanceX = 16;
constexpr int kFrameAllowanceY = 48;

struct WindowFit {
  int width = 0, height = 0;  // the window's inside
  double scale = 1;           // of the picture in it
  bool operator==(const WindowFit&) const = default;
};

// `usable_*`: the display's usable area (desktop less its panels); 0 or less
// when unknown, which gives scale 2 (a usual desktop's size).
WindowFit FitWindow(int picture_width, int picture_height, int usable_width, int usable_height);

}  // namespace pc::window
