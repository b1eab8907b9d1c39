// Drawing of the font editor straight into the 320x200 frame buffer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "game_font.h"
#include "glifos_data.h"
#include "glyph_tools.h"

namespace fonts::screen {

constexpr int kChartTop = 12;
constexpr int kChartPerRow = 20;
constexpr int kFrameLeft = 200, kFrameTop = 118, kFrameBottom = 190;
constexpr int kPointerSide = 9;
constexpr uint8_t kPaper = 0, kCurrentPaper = 4, kFrameColour = 4;

void PutPixel(int x, int y, uint8_t colour);  // clipped to the screen
void FillRect(int x0, int y0, int x1, int y1, uint8_t colour);  // inclusive

// The interface font's text state: position, ink, paper and second colour.
struct Pen {
  int x = 0, y = 0;
  uint8_t ink = 15, paper = 0, second = 7;
};
void DrawText(const GameFont& ui_font, Pen* pen, std::string_view cp850);

void DrawPicture(const GlifosData& data, int n, int x, int y);
void DrawAllPictures(const GlifosData& data);
void DrawTitleBar(const GameFont& ui_font);
void DrawStatusBand();
void DrawChartCode(const GameFont& font, int code, uint8_t paper);
void DrawChart(const GameFont& font);
void DrawWidthFrame(int width, uint8_t colour);
void EraseFrameEdges(int width);       // top, bottom and right edge
void EraseLastColumnFrame(int width);  // top and bottom over the last column, and the right edge
void DrawGrid(const Glyph& glyph, int width);
void DrawPreview(const Glyph& glyph, int width);
std::string StatusText(std::string_view set, int code, int font_width, int width);
void DrawStatusLine(const GameFont& ui_font, std::string_view text);

// The 9x9 arrow with its own save-under.
class Pointer {
 public:
  void Show(int x, int y);
  void Hide();
  void MoveTo(int x, int y);  // while shown
  bool shown() const { return shown_; }

 private:
  void Save();
  void Draw();
  void Restore();
  bool shown_ = false;
  int x_ = 0, y_ = 0;
  uint8_t under_[kPointerSide * kPointerSide] = {};
};

}  // namespace fonts::screen
