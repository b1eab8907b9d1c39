/*
 * Draws the font editor pixel by pixel into the 320x200 frame buffer, with every drawing routine
 * writing through PutPixel, which clips. Text uses the interface font at a 6-pixel advance,
 * mapping its values 0, 1 and 2 to a pen's paper, ink and second colour. The game font being
 * edited appears as a chart of codes, a magnified grid and a one-to-one preview, with Shade
 * turning values into paper, colour 8 for shadow or colour 15. The pointer keeps the pixels it
 * covers in a save-under, so it has to be hidden before anything beneath it is redrawn, or Restore
 * would paint the old pixels back.
 */
#include "glifos_screen.h"

#include <algorithm>

#include "glifos.h"
#include "pc/machine.h"

namespace fonts::screen {
namespace {

constexpr int kGlyphAdvance = 6;
// A character drawn at x 314 or more sends the pen to column 0, eight rows down; from x 0 the pen
// steps 0, 6, …, 312, 318, and the character at 318 ends its line.
constexpr int kWrapX = 314;

// Digits are colours, 0 transparent; the hot spot is the top-left pixel.
constexpr char kArrow[kPointerSide][kPointerSide + 1] = {
    "990000000", "919000000", "911900000", "911190000", "911119000",
    "911111900", "911999900", "919000000", "990000000",
};

// Value 0 takes the given paper, 2 (shadow) colour 8, and any other value colour 15.
uint8_t Shade(uint8_t value, uint8_t paper) { return value == 0 ? paper : value == 2 ? 8 : 15; }

// Unclipped, row-major access to the frame buffer.
uint8_t& Cell(int x, int y) { return pc::FrameBuffer()[y * pc::kFrameWidth + x]; }

}  // namespace

void PutPixel(int x, int y, uint8_t colour) {
  // Off-screen pixels are dropped, so shapes may cross the screen edge.
  if (x < 0 || y < 0 || x >= pc::kFrameWidth || y >= pc::kFrameHeight) return;
  Cell(x, y) = colour;
}

void FillRect(int x0, int y0, int x1, int y1, uint8_t colour) {
  // Both corners are inclusive; with x1 < x0 or y1 < y0 nothing is drawn.
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) PutPixel(x, y, colour);
}

void DrawText(const GameFont& ui_font, Pen* pen, std::string_view cp850) {
  for (char ch : cp850) {
    // The cast keeps codes above 127 positive before the offset, so code 32 lands in slot 1 and
    // 'A' (65) in slot 34.
    int slot = static_cast<uint8_t>(ch) - 31;
    // Codes the font has no slot for (below 32, above 250) show as paper.
    for (int x = 0; x < kGlyphAdvance; ++x)
      for (int y = 0; y < 8; ++y) {
        uint8_t v = slot >= 1 && slot < kSlots ? ui_font.Pixel(slot, x, y) : 0;
        // Paper is written too, so text fully overwrites what was under it.
        PutPixel(pen->x + x, pen->y + y, v == 0 ? pen->paper : v == 1 ? pen->ink : pen->second);
      }
    if (pen->x < kWrapX) {
      pen->x += kGlyphAdvance;
    } else {
      pen->x = 0;
      pen->y += 8;
    }
  }
}

void DrawPicture(const GlifosData& data, int n, int x0, int y0) {
  const uint8_t* p = data.Picture(n);
  // Byte x·32 + y is column x, row y; every byte, 0 included, is written.
  for (int x = 0; x < kPictureSide; ++x)
    for (int y = 0; y < kPictureSide; ++y) PutPixel(x0 + x, y0 + y, p[x * kPictureSide + y]);
}

void DrawAllPictures(const GlifosData& data) {
  // Six of the 14 pictures are placed, each by number and top-left corner; PutPixel clips what
  // falls past the right edge at x 303.
  static constexpr struct { int n, x, y; } kPlaces[] = {
      {6, 303, 118}, {1, 303, 150}, {2, 0, 118}, {7, 0, 150}, {8, 16, 150}, {0, 0, 182}};
  for (const auto& p : kPlaces) DrawPicture(data, p.n, p.x, p.y);
}

void DrawTitleBar(const GameFont& ui_font) {
  FillRect(0, 0, 319, 9, 7);
  FillRect(0, 0, 319, 0, 15);
  FillRect(0, 9, 319, 9, 15);
  // The second colour equals the paper, so the font's built-in shadow vanishes into the grey band.
  Pen pen{1, 1, 8, 7, 7};
  DrawText(ui_font, &pen, kTitleLine);
}

void DrawStatusBand() {
  // The band holds the status line that DrawStatusLine writes at y 102.
  FillRect(0, 100, 319, 111, 7);
  FillRect(0, 100, 319, 100, 15);
  FillRect(0, 111, 319, 111, 15);
}

void DrawChartCode(const GameFont& font, int code, uint8_t paper) {
  // Columns past the glyph's usable width are drawn as 0.
  int slot = SlotOfCode(code), width = UsableWidth(font, slot);
  // Cells are 16 pixels apart, 20 to a row and 8 rows tall from y 12; the 25th code after
  // kFirstCode sits at x 80, y 20.
  int x0 = 16 * ((code - kFirstCode) % kChartPerRow), y0 = kChartTop + 8 * ((code - kFirstCode) / kChartPerRow);
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 8; ++y) PutPixel(x0 + x, y0 + y, x < width ? Shade(font.Pixel(slot, x, y), paper) : 0);
}

void DrawChart(const GameFont& font) {
  for (int code = kFirstCode; code <= kLastCode; ++code) DrawChartCode(font, code, kPaper);
}

void DrawWidthFrame(int width, uint8_t colour) {
  // Grid columns are 9 pixels apart from x 200, so width 8 puts the right edge at x 272.
  int right = kFrameLeft + 9 * width;
  FillRect(kFrameLeft, kFrameTop, right, kFrameTop, colour);
  FillRect(kFrameLeft, kFrameBottom, right, kFrameBottom, colour);
  FillRect(kFrameLeft, kFrameTop + 1, kFrameLeft, kFrameBottom - 1, colour);
  FillRect(right, kFrameTop + 1, right, kFrameBottom - 1, colour);
}

// The left edge stays, since it lies at kFrameLeft for every width.
void EraseFrameEdges(int width) {
  int right = kFrameLeft + 9 * width;
  FillRect(kFrameLeft, kFrameTop, right, kFrameTop, 0);
  FillRect(kFrameLeft, kFrameBottom, right, kFrameBottom, 0);
  FillRect(right, kFrameTop + 1, right, kFrameBottom - 1, 0);
}

void EraseLastColumnFrame(int width) {
  // For width 5 this clears x 237 to 245 along the top and bottom.
  int right = kFrameLeft + 9 * width, left = right - 8;
  FillRect(left, kFrameTop, right, kFrameTop, 0);
  FillRect(left, kFrameBottom, right, kFrameBottom, 0);
  FillRect(right, kFrameTop + 1, right, kFrameBottom - 1, 0);
}

void DrawGrid(const Glyph& glyph, int width) {
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) {
      uint8_t colour = i <= width ? Shade(At(glyph, i, j), 0) : 0;
      // Cell (i, j) is an 8x8 square from x 192 + 9i, y 110 + 9j, leaving a 1-pixel gap; column 1
      // starts at x 201 and row 8 ends at y 189, inside the frame's edges at 200, 118 and 190.
      FillRect(192 + 9 * i, 110 + 9 * j, 199 + 9 * i, 117 + 9 * j, colour);
    }
}

void DrawPreview(const Glyph& glyph, int width) {
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 8; ++j) PutPixel(189 + i, 119 + j, i <= width ? Shade(At(glyph, i, j), 0) : 0);
}

std::string StatusText(std::string_view set, int code, int font_width, int width) {
  // The set name is padded or cut to 5 characters and the code to 3, so the later fields stay put
  // for codes up to 999; code 65 becomes "65 ".
  return " Font:" + (std::string(set) + "     ").substr(0, 5) + " ASCII:" + (std::to_string(code) + "   ").substr(0, 3) +
         " Anchos: Font:" + std::to_string(font_width) + " Caracter:" + std::to_string(width);
}

void DrawStatusLine(const GameFont& ui_font, std::string_view text) {
  Pen pen{0, 102, 8, 7, 7};
  DrawText(ui_font, &pen, text);
}

void Pointer::Save() {
  for (int dx = 0; dx < kPointerSide; ++dx)
    for (int dy = 0; dy < kPointerSide; ++dy) {
      int x = x_ + dx, y = y_ + dy;
      bool on = x < pc::kFrameWidth && y < pc::kFrameHeight;
      // Stored column by column (dx·9 + dy); pixels past the right or bottom edge save as 0, and
      // Restore's PutPixel drops them again.
      under_[dx * kPointerSide + dy] = on ? Cell(x, y) : 0;
    }
}

void Pointer::Restore() {
  for (int dx = 0; dx < kPointerSide; ++dx)
    for (int dy = 0; dy < kPointerSide; ++dy) PutPixel(x_ + dx, y_ + dy, under_[dx * kPointerSide + dy]);
}

void Pointer::Draw() {
  // The arrow rows are indexed [dy][dx]; '0' cells are skipped so the background shows through.
  for (int dy = 0; dy < kPointerSide; ++dy)
    for (int dx = 0; dx < kPointerSide; ++dx)
      if (char c = kArrow[dy][dx]; c != '0') PutPixel(x_ + dx, y_ + dy, static_cast<uint8_t>(c - '0'));
}

void Pointer::Show(int x, int y) {
  // A second Show while shown keeps the old position; Save runs before Draw so the arrow itself is
  // never saved.
  if (shown_) return;
  x_ = x;
  y_ = y;
  Save();
  Draw();
  shown_ = true;
}

void Pointer::Hide() {
  if (!shown_) return;
  Restore();
  shown_ = false;
}

void Pointer::MoveTo(int x, int y) {
  // The old spot is restored before the new one is saved, so the save-under never holds arrow
  // pixels.
  if (!shown_ || (x == x_ && y == y_)) return;
  Restore();
  x_ = x;
  y_ = y;
  Save();
  Draw();
}

}  // namespace fonts::screen
