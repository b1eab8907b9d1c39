// The adventure's 20 windows on the 80x25 text screen. A window of W.DAT is
// a pixel rectangle of the adventure's screen (320x200, 640x400 or 640x480);
// it covers the cells its rectangle touches proportionally, at least one.
// Text is written word by word, wrapped at the window's edge, scrolled at its
// bottom, with a "Más..." pause when a page fills before the player reads it.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "adventure.h"

namespace rt {

struct TextWindow {
  int left = 0, top = 0, width = 80, height = 25;  // cells, 0-based
  int row = 0, col = 0;                             // write position inside
  uint8_t ink = 7, paper = 0;
  int lines = 0;  // lines scrolled or begun since the player last read
  uint8_t Attr() const { return static_cast<uint8_t>((paper & 0x0F) << 4 | (ink & 0x0F)); }
};

// Maps a pixel rectangle onto cells for a screen of the given size.
TextWindow MapWindow(const PixelWindow& w, int screen_w, int screen_h);

class Screen {
 public:
  Screen();
  // A new game starts from ink 7 on paper 0; a change of screen mode keeps
  // the windows' colours.
  void Setup(const std::array<PixelWindow, kWindows>& table, int screen_w, int screen_h,
             bool keep_colours = false);
  void Select(int w);
  int current() const { return current_; }
  TextWindow& Win(int w) { return windows_[w < 0 || w >= kWindows ? current_ : w]; }
  TextWindow& Cur() { return windows_[current_]; }

  void Write(std::string_view cp850);
  void NewLine();
  void Space() { Write(" "); }
  void Cls(int w);
  void ClearAll();
  void Scroll(int lines);
  void ClrEol();
  void Home();
  void Invert();
  void At(int row, int col);
  void Capital() { capital_ = true; }
  void SetMore(bool on) { more_ = on; }
  bool More() const { return more_; }
  // A cell of the whole screen, 0-based.
  void Put(int row, int col, uint8_t ch, uint8_t attr);
  uint8_t Char(int row, int col) const;
  uint8_t Attr(int row, int col) const;
  void PlaceCursor();
  void ReadDone() {  // the player has seen the screen: pages count anew
    for (auto& w : windows_) w.lines = 0;
  }

  std::function<void()> on_more;       // show "Más..." and wait for a key
  std::function<void(int)> on_char;    // delay per character (speed)
  std::string transcript;              // every character written, in order

 private:
  void PutChar(uint8_t c);
  void LineFeed();
  void WrapTranscript();
  uint8_t* cells_;
  std::array<TextWindow, kWindows> windows_;
  int current_ = 0;
  bool capital_ = false;
  bool more_ = true;
};

}  // namespace rt
