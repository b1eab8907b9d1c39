// The adventure's screen in mode 13h: the shown picture under the text of
// the windows. The windows keep their cells; in this mode a cell is 8x8
// pixels (40x25), so a W.DAT rectangle covers the cells its pixels touch.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game_font.h"
#include "icons.h"
#include "pictures.h"
#include "screen.h"

namespace rt {

constexpr int kGraphicsColumns = 40;
// The width Screen::Setup maps W.DAT from so that 320 pixels give 40 cells.
constexpr int kGraphicsMapWidth = 640;

class Graphics {
 public:
  bool active() const { return active_; }
  // Mode 13h when something can show it; false leaves the text screen.
  bool Enter();
  void Leave();

  // `picture n`: "" when loaded, else why not (Spanish, code page 850).
  std::string Load(int n) { return LoadPicture(n, &picture_); }
  bool loaded() const { return picture_.width > 0; }
  void Show(bool on, int x = 0, int y = 0) {
    icons_.clear();
    shown_ = on && loaded();
    faded_ = false;
    x_ = x;
    y_ = y;
  }
  bool shown() const { return shown_; }
  // An animation's last frame stays on the screen as its picture.
  void Keep(Picture p) {
    picture_ = std::move(p);
    Show(true);
  }
  // `font n`: ADV\<n>.FNT, 8 rows high; "" or why not.
  std::string LoadFont(int n);

  // Draws the frame (320x200 colour numbers) from the picture and the cells.
  // A blank cell on paper 0 lets the picture through.
  void Render(const Screen& screen, uint8_t* frame) const;
  // Render into video memory, with the picture's palette unless faded.
  void Present(const Screen& screen);
  // `fade n`: the whole palette to black in n retraces (at once for 0); it
  // stays black until a picture is shown again.
  void Fade(const Screen& screen, int steps);
  const Picture& picture() const { return picture_; }
  // `drawicon`: stays over the picture until another picture is shown.
  void AddIcon(const Icon& icon, int x, int y);

 private:
  void Glyph(uint8_t code, uint8_t rows[8][8]) const;
  bool active_ = false, shown_ = false, faded_ = false;
  int x_ = 0, y_ = 0;
  Picture picture_;
  struct Placed {
    Icon icon;
    int x, y;
  };
  std::vector<Placed> icons_;
  std::optional<fonts::GameFont> font_;
};

}  // namespace rt
