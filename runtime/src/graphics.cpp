#include "graphics.h"

#include <algorithm>
#include <cstring>

#include "pc/machine.h"

namespace rt {

bool Graphics::Enter() {
  if (active_) return true;
  if (!pc::HaveMachine()) return false;
  pc::SetVideoMode(0x13);
  if (!pc::GraphicsShown()) {
    pc::SetVideoMode(3);
    return false;
  }
  active_ = true;
  return true;
}

void Graphics::Leave() {
  if (!active_) return;
  active_ = false;
  if (pc::HaveMachine()) pc::SetVideoMode(3);
}

std::string Graphics::LoadFont(int n) {
  std::string name = std::to_string(n) + ".FNT";
  fonts::GameFont f;
  fonts::FontForm form{};
  if (fonts::ReadGameFontFile(name, &f, &form) != 0) return name + ": no se puede leer la fuente";
  if (form == fonts::FontForm::kInvalid) return name + ": no es una fuente de juego";
  if (f.height != 8) return name + ": la fuente no tiene 8 pixels de alto";
  font_ = std::move(f);
  return "";
}

// 1 ink, 2 shadow (drawn black), 0 paper.
void Graphics::Glyph(uint8_t code, uint8_t rows[8][8]) const {
  std::memset(rows, 0, 64);
  if (font_ && code >= fonts::kFirstCode && code <= fonts::kLastCode) {
    int slot = fonts::SlotOfCode(code);
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y) rows[y][x] = font_->Pixel(slot, x, y) > 2 ? 0 : font_->Pixel(slot, x, y);
    return;
  }
  if (font_ || !pc::HaveMachine()) return;
  // No game font: the machine's 8x16 set, every other row.
  const uint8_t* g = pc::TextFont() + code * 16;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) rows[y][x] = (g[y * 2] >> (7 - x)) & 1;
}

void Graphics::Render(const Screen& screen, uint8_t* frame) const {
  std::memset(frame, 0, pc::kFrameWidth * pc::kFrameHeight);
  if (shown_) {
    for (int y = 0; y < picture_.height; ++y) {
      int fy = y_ + y;
      if (fy < 0 || fy >= pc::kFrameHeight) continue;
      for (int x = 0; x < picture_.width; ++x) {
        int fx = x_ + x;
        if (fx < 0 || fx >= pc::kFrameWidth) continue;
        frame[fy * pc::kFrameWidth + fx] = picture_.pixels[static_cast<size_t>(y) * picture_.width + x];
      }
    }
  }
  for (const Placed& p : icons_) DrawIcon(p.icon, p.x, p.y, frame);
  uint8_t rows[8][8];
  for (int r = 0; r < pc::kTextRows; ++r)
    for (int c = 0; c < kGraphicsColumns; ++c) {
      uint8_t ch = screen.Char(r, c), attr = screen.Attr(r, c);
      uint8_t ink = attr & 0x0F, paper = attr >> 4 & 0x0F;
      bool see_through = ch == ' ' && paper == 0;
      if (see_through) continue;
      Glyph(ch, rows);
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          uint8_t v = rows[y][x];
          frame[(r * 8 + y) * pc::kFrameWidth + c * 8 + x] = v == 1 ? ink : v == 2 ? 0 : paper;
        }
    }
}

// A game that draws an icon every turn must not grow the list for ever: an
// icon at the place of an earlier one of the same size replaces it.
void Graphics::AddIcon(const Icon& icon, int x, int y) {
  std::erase_if(icons_, [&](const Placed& p) {
    return p.x == x && p.y == y && p.icon.width == icon.width && p.icon.height == icon.height;
  });
  if (icons_.size() >= 64) icons_.erase(icons_.begin());
  icons_.push_back({icon, x, y});
}

void Graphics::Present(const Screen& screen) {
  if (!active_ || !pc::HaveMachine()) return;
  if (shown_ && !faded_)
    for (int i = 0; i < 256; ++i)
      pc::SetDac(static_cast<uint8_t>(i), picture_.palette[i * 3], picture_.palette[i * 3 + 1],
                 picture_.palette[i * 3 + 2]);
  Render(screen, pc::FrameBuffer());
}

void Graphics::Fade(const Screen& screen, int steps) {
  if (!active_ || !pc::HaveMachine()) return;
  Present(screen);
  uint8_t from[256][3];
  for (int i = 0; i < 256; ++i) pc::GetDac(static_cast<uint8_t>(i), &from[i][0], &from[i][1], &from[i][2]);
  steps = std::max(steps, 1);
  for (int s = 1; s <= steps; ++s) {
    for (int i = 0; i < 256; ++i)
      pc::SetDac(static_cast<uint8_t>(i), static_cast<uint8_t>(from[i][0] * (steps - s) / steps),
                 static_cast<uint8_t>(from[i][1] * (steps - s) / steps),
                 static_cast<uint8_t>(from[i][2] * (steps - s) / steps));
    if (s < steps) pc::WaitRetrace();
  }
  faded_ = true;
}

}  // namespace rt
