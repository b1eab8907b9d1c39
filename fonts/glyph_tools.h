// The font editor's tools on its working glyph: 8 columns of 8 rows laid
// out like a font slot (byte 8 x column + row). Columns and rows are counted
// from 1 as on the editing grid; every tool acts on columns 1..w only.
#pragma once
#include <array>
#include <cstdint>

namespace fonts {

using Glyph = std::array<uint8_t, 64>;

inline uint8_t& At(Glyph& g, int column, int row) { return g[(column - 1) * 8 + (row - 1)]; }
inline uint8_t At(const Glyph& g, int column, int row) { return g[(column - 1) * 8 + (row - 1)]; }

enum class Tool {
  kShadowRight, kShadowLeft, kBoldRight, kBoldLeft, kSlantForward, kSlantBackward,
  kShiftUp, kShiftDown, kShiftLeft, kShiftRight,
};

void ApplyTool(Tool tool, int width, Glyph* glyph);

// A click on a grid cell: the left button toggles ink, the right shadow;
// anything that is not background becomes background.
void ToggleInk(Glyph* glyph, int column, int row);
void ToggleShadow(Glyph* glyph, int column, int row);

}  // namespace fonts
