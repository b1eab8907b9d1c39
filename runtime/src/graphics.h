// The adventure's graphics screen: the shown picture under the text of the
// windows, in mode 13h or in the SVGA mode of SVGA.CFG. The windows keep
// their cells: in mode 13h a cell is 8x8 pixels (40x25); in an SVGA mode it
// is 8 pixels wide and a 25th of the height (80x25: 16 rows at 640x400,
// 19 or 20 at 640x480), so a W.DAT rectangle covers the cells its pixels
// touch, exactly where its edges fall on cell edges.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "game_font.h"
#include "pc/machine.h"
#include "icons.h"
#include "pictures.h"
#include "screen.h"
#include "svga.h"

namespace rt {

constexpr int kGraphicsColumns = 40;
// The width Screen::Setup maps W.DAT from so that 320 pixels give 40 cells.
constexpr int kGraphicsMapWidth = 640;

class Graphics {
 public:
  bool active() const { return active_; }
  // The mode Enter sets: an SVGA mode (the adapter's, of SVGA.CFG), or
  // mode 13h with none. While active, the screen changes to it at once
  // (false: it could not, and mode 13h stays).
  bool Choose(const SvgaChoice* svga);
  bool svga() const { return svga_.width > 0; }
  // The chosen mode when something can show it; false leaves the text screen.
  bool Enter();
  void Leave();
  int width() const { return svga() ? svga_.width : kFrameWidth13; }
  int height() const { return svga() ? svga_.height : kFrameHeight13; }
  int columns() const { return svga() ? pc::kTextColumns : kGraphicsColumns; }
  // The pixel rows of text row r (0-24): [RowTop(r), RowTop(r + 1)).
  int RowTop(int r) const { return r * height() / pc::kTextRows; }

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

  // Draws the frame (width() x height() colour numbers) from the picture,
  // the icons and the cells. A blank cell on paper 0 lets the picture through.
  void Render(const Screen& screen, uint8_t* frame) const;
  // Render into video memory, with the picture's palette unless faded.
  void Present(const Screen& screen);
  // `fade n`: the whole palette to black in n retraces (at once for 0); it
  // stays black until a picture is shown again.
  void Fade(const Screen& screen, int steps);
  const Picture& picture() const { return picture_; }
  // `drawicon`: stays over the picture until another picture is shown.
  void AddIcon(const Icon& icon, int x, int y);
  // An animation's frame of w x h pixels at the top left of the screen.
  void Blit(const uint8_t* pixels, int w, int h) const;

 private:
  static constexpr int kFrameWidth13 = 320, kFrameHeight13 = 200;
  // 16 rows of a glyph: 1 ink, 2 shadow, 0 paper.
  void Glyph(uint8_t code, uint8_t rows[16][8]) const;
  bool SetMode();
  bool active_ = false, shown_ = false, faded_ = false;
  SvgaChoice svga_;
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
