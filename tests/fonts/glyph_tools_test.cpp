// The glyph tools on rows and columns written as digits, left to right.
#include "glyph_tools.h"

#include <gtest/gtest.h>

#include <string>

namespace fonts {
namespace {

// Sets only the given row, its first digit at column 1; every other cell stays 0.
Glyph WithRow(int row, const std::string& pixels) {
  Glyph g{};
  for (size_t c = 0; c < pixels.size(); ++c) At(g, static_cast<int>(c) + 1, row) = static_cast<uint8_t>(pixels[c] - '0');
  return g;
}

// Reads all eight columns, so cells beyond the width a tool was given show too.
std::string RowOf(const Glyph& g, int row) {
  std::string s;
  for (int c = 1; c <= 8; ++c) s.push_back(static_cast<char>('0' + At(g, c, row)));
  return s;
}

// Each case fills one row, applies one tool at width w and compares that row; for example
// kShadowRight at w=3 turns the background cell after 11 into 2, while a lone ink at column w gets
// no shadow.
TEST(GlyphTools, RowsThroughEachTool) {
  struct Case {
    Tool tool;
    int width, row;
    std::string before, after;
  } cases[] = {
      {Tool::kShadowRight, 3, 1, "11000000", "11200000"},
      {Tool::kShadowRight, 3, 1, "00100000", "00100000"},  // column w has no neighbour inside
      {Tool::kShadowRight, 8, 4, "10101000", "12121200"},
      {Tool::kShadowLeft, 5, 2, "01010000", "21210000"},
      {Tool::kShadowLeft, 5, 2, "10000000", "10000000"},
      {Tool::kShadowLeft, 4, 2, "00001000", "00001000"},   // beyond w: untouched
      {Tool::kBoldRight, 5, 3, "10100000", "11110000"},
      {Tool::kBoldRight, 3, 3, "00100000", "00100000"},    // no growth past w
      {Tool::kBoldRight, 8, 3, "12000000", "12000000"},    // shadow is not background
      {Tool::kBoldLeft, 5, 3, "00101000", "01111000"},
      {Tool::kSlantForward, 5, 1, "11001000", "01100000"},  // rows 1-3 right, column w dropped
      {Tool::kSlantForward, 5, 4, "11001000", "11001000"},  // rows 4-5 stay
      {Tool::kSlantForward, 5, 8, "11001000", "10010000"},  // rows 6-8 left
      {Tool::kSlantBackward, 5, 2, "11001000", "10010000"},
      {Tool::kSlantBackward, 5, 6, "11001000", "01100000"},
      {Tool::kShiftLeft, 4, 5, "12110000", "21100000"},
      {Tool::kShiftLeft, 4, 5, "00001111", "00001111"},
      {Tool::kShiftRight, 4, 5, "12110000", "01210000"},
      {Tool::kShiftRight, 1, 5, "10000000", "00000000"},
  };
  for (const Case& c : cases) {
    Glyph g = WithRow(c.row, c.before);
    ApplyTool(c.tool, c.width, &g);
    // Tool number, width and input row identify the failing case.
    EXPECT_EQ(RowOf(g, c.row), c.after) << static_cast<int>(c.tool) << " w=" << c.width << " " << c.before;
  }
}

// Row 1 is ink and row 8 shadow across all eight columns; at width 6 only columns 1-6 move, the
// row pushed off the edge is lost rather than wrapped, and the row left behind is empty.
TEST(GlyphTools, VerticalShiftsMoveColumnsInsideTheWidthOnly) {
  Glyph g{};
  for (int c = 1; c <= 8; ++c) {
    At(g, c, 1) = 1;
    At(g, c, 8) = 2;
  }
  Glyph up = g;
  ApplyTool(Tool::kShiftUp, 6, &up);
  EXPECT_EQ(RowOf(up, 1), "00000011");
  EXPECT_EQ(RowOf(up, 7), "22222200");
  EXPECT_EQ(RowOf(up, 8), "00000022");
  Glyph down = g;
  ApplyTool(Tool::kShiftDown, 6, &down);
  EXPECT_EQ(RowOf(down, 1), "00000011");
  EXPECT_EQ(RowOf(down, 2), "11111100");
  EXPECT_EQ(RowOf(down, 8), "00000022");
}

// Ink clicks turn background into ink and shadow into background; shadow clicks turn ink into
// background and background into shadow.
TEST(GlyphTools, GridClicks) {
  Glyph g{};
  At(g, 2, 2) = 2;
  At(g, 3, 3) = 1;
  ToggleInk(&g, 1, 1);
  ToggleInk(&g, 2, 2);  // a shadow pixel becomes background, not ink
  ToggleShadow(&g, 3, 3);
  ToggleShadow(&g, 4, 4);
  EXPECT_EQ(At(g, 1, 1), 1);
  EXPECT_EQ(At(g, 2, 2), 0);
  EXPECT_EQ(At(g, 3, 3), 0);
  EXPECT_EQ(At(g, 4, 4), 2);
}

}  // namespace
}  // namespace fonts
