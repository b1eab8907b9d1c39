/*
 * Applies the editor's tools to a working Glyph, each confined to columns 1..w once w is clamped
 * to 1..8, while rows always span 1..8. Shadows turn background beside ink into value 2, bolding
 * thickens runs of ink, and slants and shifts move pixels by one, filling with 0 and losing what
 * is pushed past the edge.
 */
#include "glyph_tools.h"

#include <algorithm>

namespace fonts {
namespace {

void Shadow(Glyph& g, int w, int step) {
  for (int r = 1; r <= 8; ++r)
    for (int c = step > 0 ? 1 : 2; step > 0 ? c <= w - 1 : c <= w; ++c)
      if (At(g, c, r) == 1 && At(g, c + step, r) == 0) At(g, c + step, r) = 2;
}

// Decided on the glyph as it was, so a run grows by one pixel only.
void Bold(Glyph& g, int w, int from) {
  const Glyph before = g;
  for (int r = 1; r <= 8; ++r)
    for (int c = 1; c <= w; ++c) {
      // kBoldRight passes −1: background becomes ink when its left neighbour was ink, growing runs
      // rightward.
      int n = c + from;
      if (At(before, c, r) == 0 && n >= 1 && n <= w && At(before, n, r) == 1) At(g, c, r) = 1;
    }
}

void RowRight(Glyph& g, int w, int r) {
  // Walking from the right copies each pixel before it is overwritten; column w's pixel is lost.
  for (int c = w; c >= 2; --c) At(g, c, r) = At(g, c - 1, r);
  At(g, 1, r) = 0;
}

void RowLeft(Glyph& g, int w, int r) {
  for (int c = 1; c <= w - 1; ++c) At(g, c, r) = At(g, c + 1, r);
  At(g, w, r) = 0;
}

}  // namespace

void ApplyTool(Tool tool, int w, Glyph* glyph) {
  Glyph& g = *glyph;
  w = std::clamp(w, 1, 8);
  switch (tool) {
    case Tool::kShadowRight: Shadow(g, w, +1); break;
    case Tool::kShadowLeft: Shadow(g, w, -1); break;
    case Tool::kBoldRight: Bold(g, w, -1); break;
    case Tool::kBoldLeft: Bold(g, w, +1); break;
    case Tool::kSlantForward:
      // The top three rows move right and the bottom three left, while rows 4 and 5 stay.
      for (int r : {1, 2, 3}) RowRight(g, w, r);
      for (int r : {6, 7, 8}) RowLeft(g, w, r);
      break;
    case Tool::kSlantBackward:
      for (int r : {6, 7, 8}) RowRight(g, w, r);
      for (int r : {1, 2, 3}) RowLeft(g, w, r);
      break;
    case Tool::kShiftUp:
      for (int c = 1; c <= w; ++c) {
        for (int r = 1; r <= 7; ++r) At(g, c, r) = At(g, c, r + 1);
        At(g, c, 8) = 0;
      }
      break;
    case Tool::kShiftDown:
      for (int c = 1; c <= w; ++c) {
        for (int r = 8; r >= 2; --r) At(g, c, r) = At(g, c, r - 1);
        At(g, c, 1) = 0;
      }
      break;
    case Tool::kShiftLeft:
      for (int r = 1; r <= 8; ++r) RowLeft(g, w, r);
      break;
    case Tool::kShiftRight:
      for (int r = 1; r <= 8; ++r) RowRight(g, w, r);
      break;
  }
}

void ToggleInk(Glyph* glyph, int column, int row) {
  uint8_t& p = At(*glyph, column, row);
  p = p == 0 ? 1 : 0;
}

void ToggleShadow(Glyph* glyph, int column, int row) {
  uint8_t& p = At(*glyph, column, row);
  p = p == 0 ? 2 : 0;
}

}  // namespace fonts
