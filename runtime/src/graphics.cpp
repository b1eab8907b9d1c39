#include "graphics.h"

#include <algorithm>
#include <cstring>

#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"

namespace rt {

namespace {

// The kit's NORMAL.FNT (16-byte header, 256 x 16 bytes), for a machine whose
// character set is still the adapter's own, which is not ours to draw.
const std::vector<uint8_t>& KitTextFont() {
  static const std::vector<uint8_t> font = [] {
    std::vector<uint8_t> bytes;
    if (pc::dos::ReadFile(pc::exec::InstallDirectory() + "/NORMAL.FNT", &bytes) == pc::dos::kOk &&
        bytes.size() == 16 + pc::kFontBytes)
      return std::vector<uint8_t>(bytes.begin() + 16, bytes.end());
    return std::vector<uint8_t>(pc::kFontBytes, 0);
  }();
  return font;
}

}  // namespace

bool Graphics::SetMode() {
  if (svga()) return pc::SetSvgaMode(svga_.mode, svga_.function);
  pc::SetVideoMode(0x13);
  return true;
}

bool Graphics::Choose(const SvgaChoice* svga) {
  SvgaChoice want = svga != nullptr ? *svga : SvgaChoice{};
  bool same = want.mode == svga_.mode && want.function == svga_.function && want.width == svga_.width &&
              want.height == svga_.height;
  svga_ = want;
  if (!active_ || same || !pc::HaveMachine()) return true;
  if (SetMode()) return true;
  svga_ = SvgaChoice{};
  SetMode();
  return false;
}

bool Graphics::Enter() {
  if (active_) return true;
  if (!pc::HaveMachine()) return false;
  if (!SetMode()) {
    svga_ = SvgaChoice{};
    SetMode();
  }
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

// 1 ink, 2 shadow (drawn black), 0 paper. Mode 13h fills the first 8 rows;
// an SVGA mode all 16, each row of a game font twice.
void Graphics::Glyph(uint8_t code, uint8_t rows[16][8]) const {
  std::memset(rows, 0, 16 * 8);
  const int n = svga() ? 16 : 8;
  if (font_ && code >= fonts::kFirstCode && code <= fonts::kLastCode) {
    int slot = fonts::SlotOfCode(code);
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < n; ++y) {
        uint8_t v = font_->Pixel(slot, x, y * 8 / n);
        rows[y][x] = v > 2 ? 0 : v;
      }
    return;
  }
  if (font_ || !pc::HaveMachine()) return;
  // No game font: the machine's 8x16 set (every other row in mode 13h), or
  // the kit's while the machine has the adapter's own.
  const uint8_t* set = pc::TextFont();
  if (std::all_of(set, set + pc::kFontBytes, [](uint8_t b) { return b == 0; })) set = KitTextFont().data();
  const uint8_t* g = set + code * 16;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < 8; ++x) rows[y][x] = (g[y * 16 / n] >> (7 - x)) & 1;
}

void Graphics::Render(const Screen& screen, uint8_t* frame) const {
  const int w = width(), h = height();
  std::memset(frame, 0, static_cast<size_t>(w) * static_cast<size_t>(h));
  if (shown_) {
    // Only the part on the screen: the rows and columns that fall on it.
    int x0 = std::max(0, -x_), x1 = std::min(picture_.width, w - x_);
    for (int y = std::max(0, -y_); y < picture_.height && y_ + y < h; ++y)
      if (x0 < x1)
        std::memcpy(frame + static_cast<size_t>(y_ + y) * w + x_ + x0,
                    picture_.pixels.data() + static_cast<size_t>(y) * picture_.width + x0,
                    static_cast<size_t>(x1 - x0));
  }
  for (const Placed& p : icons_) DrawIcon(p.icon, p.x, p.y, frame, w, h);
  uint8_t rows[16][8];
  const int glyph_rows = svga() ? 16 : 8;
  for (int r = 0; r < pc::kTextRows; ++r) {
    const int top = RowTop(r), span = RowTop(r + 1) - top;
    // A 640x480 row of 19 or 20 pixels has the glyph in its middle.
    const int above = std::max(0, (span - glyph_rows) / 2);
    for (int c = 0; c < columns(); ++c) {
      uint8_t ch = screen.Char(r, c), attr = screen.Attr(r, c);
      uint8_t ink = attr & 0x0F, paper = attr >> 4 & 0x0F;
      bool see_through = ch == ' ' && paper == 0;
      if (see_through) continue;
      Glyph(ch, rows);
      for (int y = 0; y < span; ++y) {
        int gy = y - above;
        uint8_t* out = frame + static_cast<size_t>(top + y) * w + c * 8;
        for (int x = 0; x < 8; ++x) {
          uint8_t v = gy >= 0 && gy < glyph_rows ? rows[gy][x] : 0;
          out[x] = v == 1 ? ink : v == 2 ? 0 : paper;
        }
      }
    }
  }
}

void Graphics::Blit(const uint8_t* pixels, int w, int h) const {
  if (!active_ || !pc::HaveMachine()) return;
  const int fw = width(), fh = height();
  uint8_t* frame = pc::FrameBuffer();
  for (int y = 0; y < h && y < fh; ++y)
    std::memcpy(frame + static_cast<size_t>(y) * fw, pixels + static_cast<size_t>(y) * w,
                static_cast<size_t>(std::min(w, fw)));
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
