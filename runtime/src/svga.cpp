#include "svga.h"

#include <algorithm>

#include "adapters.h"
#include "game.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "svga_cfg.h"

namespace rt {

namespace {

std::string Hex(unsigned v) {
  std::string digits;
  do {
    digits.insert(digits.begin(), "0123456789ABCDEF"[v & 15]);
    v >>= 4;
  } while (v != 0);
  return digits + "h";
}

SvgaChoice WithNote(std::string why) {
  SvgaChoice c = DefaultSvga();
  c.note = std::string(svga::kCfgName) + ": " + why + "; se usa VESA 640x400";
  return c;
}

}  // namespace

SvgaChoice DefaultSvga() {
  SvgaChoice c;
  c.mode = 0x100;
  c.function = pc::kModeSetVesa;
  pc::SvgaModeSize(c.mode, c.function, &c.width, &c.height);
  return c;
}

SvgaChoice SvgaFromBytes(const std::vector<uint8_t>& bytes) {
  svga::Choice stored;
  if (bytes.size() != svga::kCfgBytes || !svga::ReadCfg(bytes, &stored))
    return WithNote("fichero da\xA4" "ado (" + std::to_string(bytes.size()) + " bytes, no " +
                    std::to_string(svga::kCfgBytes) + ")");
  // Row 0 of VIDSEL's list is the default itself.
  if (stored.mode == 0 && stored.function == 0) return DefaultSvga();
  int row = svga::RowOfChoice(stored.mode, stored.function, stored.row);
  const svga::Adapter& a = svga::Adapters()[static_cast<size_t>(row)];
  SvgaChoice c;
  c.mode = stored.mode;
  c.function = stored.function;
  if (row == 0 || a.mode != stored.mode || a.function != stored.function ||
      !pc::SvgaModeSize(c.mode, c.function, &c.width, &c.height))
    return WithNote("ninguna tarjeta de la lista tiene el modo " + Hex(stored.mode) + " con la funci\xA2n " +
                    Hex(stored.function));
  return c;
}

SvgaChoice ReadSvgaChoice() {
  std::string name(svga::kCfgName);
  if (!pc::dos::FileExists(name)) return DefaultSvga();
  std::vector<uint8_t> bytes;
  // Far more than the file ever holds: a huge one is damaged all the same.
  if (int e = pc::dos::ReadFile(name, &bytes, 4096); e != pc::dos::kOk) {
    if (e == pc::dos::kNotEnoughMemory) return WithNote("fichero da\xA4" "ado (demasiado grande)");
    return WithNote("no se puede leer (error " + std::to_string(e) + ")");
  }
  return SvgaFromBytes(bytes);
}

}  // namespace rt

// ---- the game's screen mode ----

namespace rt {

// Where nothing can show pictures (a terminal without a picture protocol
// and no desktop) the game stays on the text screen, says so once, and
// does not ask the terminal again.
bool Game::EnterGraphics(const std::string& what) {
  if (gfx_.active()) return true;
  if (graphics_refused_) return false;
  if (!gfx_.Enter()) {
    MediaNote("este terminal no puede mostrar gr\xA0" "ficos (" + std::to_string(gfx_.width()) + "x" +
              std::to_string(gfx_.height()) + "): se sigue en modo texto sin mostrar " + what);
    graphics_refused_ = true;
    return false;
  }
  EnterGraphicsCells();
  return true;
}

// The cells of the graphics screen as it starts, from the text screen's
// windows with whatever `winat` and `winsize` made of them. A cell of mode
// 13h is 8 pixels wide, half a text cell of the 640-pixel grid the windows
// were placed on: every window keeps its place and rows, at half its
// columns. An SVGA mode has the text screen's cells, mapped already from
// its size by `mode`. Setting the mode cleared the screen.
void Game::EnterGraphicsCells() {
  if (!gfx_.svga())
    for (int i = 0; i < kWindows; ++i) {
      TextWindow& t = screen_.Win(i);
      t.left /= 2;
      t.width = std::max(1, (t.width + 1) / 2);
      t.row = std::min(t.row, t.height - 1);
      t.col = 0;
    }
  screen_.ClearAll();
  // Setting the mode made the border 0.
  if (media_.border != 0) pc::SetBorderColour(media_.border);
}

// `mode 0` is 320x200; any other, the SVGA mode of SVGA.CFG. On the text
// screen it changes the size the windows are mapped from.
void Game::ModeCommand(int m) {
  media_.video_mode = static_cast<uint8_t>(m);
  const SvgaChoice* svga = nullptr;
  if (m != 0) {
    if (!svga_) {
      svga_ = ReadSvgaChoice();
      if (!svga_->note.empty()) MediaNote(svga_->note);
    }
    svga = &*svga_;
  }
  if (!gfx_.active()) {
    gfx_.Choose(svga);
    screen_.Setup(db_->windows, svga != nullptr ? svga->width : pc::kFrameWidth,
                  svga != nullptr ? svga->height : pc::kFrameHeight, true);
    return;
  }
  int w = gfx_.width(), h = gfx_.height();
  if (!gfx_.Choose(svga))
    MediaNote("la tarjeta no acepta el modo SVGA " + std::to_string(svga->width) + "x" +
              std::to_string(svga->height) + ": se sigue en 320x200");
  // The windows of W.DAT afresh, mapped from the mode's own size (mode
  // 13h: from the 640-pixel grid, so that 320 pixels give 40 cells).
  if (gfx_.svga()) {
    screen_.Setup(db_->windows, gfx_.width(), gfx_.height(), true);
  } else {
    screen_.Setup(db_->windows, kGraphicsMapWidth, pc::kFrameHeight, true);
  }
  if (w != gfx_.width() || h != gfx_.height()) {
    screen_.ClearAll();
    if (media_.border != 0) pc::SetBorderColour(media_.border);
  }
}

}  // namespace rt
