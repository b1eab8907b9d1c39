/*
 * Renders a machine's screen into ARGB pixels. Text modes go through a 16-line font and a
 * 16-colour palette. Graphics frames go through the DAC, copied one to one at full width or
 * doubled both ways at half width and half height. Update first gathers everything the picture
 * depends on into one byte vector and compares it with the last snapshot, so an unchanged screen
 * returns false without redrawing. The pixel buffer is as tall as a full-width graphics frame and
 * kHeight otherwise, and it is reallocated in black whenever that height changes.
 */
#include "raster.h"

#include <algorithm>

namespace pc::internal {
namespace {

uint32_t Argb(const uint8_t dac[3]) {
  // DAC components are 6-bit, 0..63. Shifting left by two and copying the top two bits into the
  // bottom spreads them over 0..255: 63 gives 252|3 = 255, and 32 gives 128|2 = 130.
  auto c = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return 0xFF000000u | c(dac[0]) << 16 | c(dac[1]) << 8 | c(dac[2]);
}

}  // namespace

bool Raster::Update(const MachineState* m, const uint8_t* standard_font) {
  // Only when something the picture depends on changed.
  std::vector<uint8_t> now;
  uint32_t mode = m->video_mode.load();
  now.push_back(static_cast<uint8_t>(mode));
  now.push_back(static_cast<uint8_t>(m->display_on.load()));
  now.insert(now.end(), &m->dac[0][0], &m->dac[0][0] + sizeof m->dac);
  now.push_back(static_cast<uint8_t>(m->border.load()));
  int fw = 0, fh = 0;
  bool graphics = GraphicsFrame(m, &fw, &fh);
  if (graphics) {
    now.push_back(static_cast<uint8_t>(fh >> 8));
    now.insert(now.end(), m->frame, m->frame + static_cast<size_t>(fw) * static_cast<size_t>(fh));
  } else {
    now.insert(now.end(), m->text, m->text + sizeof m->text);
    now.insert(now.end(), m->font, m->font + sizeof m->font);
    now.push_back(static_cast<uint8_t>(m->font_standard.load()));
    for (uint32_t v : {m->cursor_shape.load(), m->cursor_row.load(), m->cursor_column.load()})
      for (int i = 0; i < 4; ++i) now.push_back(static_cast<uint8_t>(v >> (i * 8)));
  }
  if (now == last_) return false;
  // Swapping in the new snapshot means the next call compares against this picture.
  last_.swap(now);
  // A 640x480 mode gets a taller picture.
  int height = graphics && fw == kWidth ? fh : kHeight;
  if (height != height_) {
    height_ = height;
    pixels_.assign(static_cast<size_t>(kWidth) * static_cast<size_t>(height), 0xFF000000u);
  }
  if (!m->display_on.load()) {
    std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u);
  } else if (graphics && fw == kWidth) {
    uint32_t colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = Argb(m->dac[i]);
    for (size_t i = 0, n = static_cast<size_t>(fw) * static_cast<size_t>(fh); i < n; ++i)
      pixels_[i] = colours[m->frame[i]];
  } else if (graphics && fw * 2 == kWidth && fh * 2 == kHeight) {
    for (int y = 0; y < fh; ++y)
      for (int x = 0; x < fw; ++x) {
        uint32_t c = Argb(m->dac[m->frame[y * fw + x]]);
        uint32_t* p = &pixels_[(y * 2) * kWidth + x * 2];
        // Each frame pixel becomes a 2x2 block, so a half-size frame fills the whole picture.
        p[0] = p[1] = p[kWidth] = p[kWidth + 1] = c;
      }
  } else if (!graphics) {
    DrawText(m, standard_font);
  }
  return true;
}

void Raster::DrawText(const MachineState* m, const uint8_t* standard_font) {
  // font_standard picks the caller's standard font over the machine's loaded one. Each glyph is 16
  // bytes, one per line, with the leftmost pixel in bit 7.
  const uint8_t* font = m->font_standard.load() ? standard_font : m->font;
  uint32_t colours[16];
  for (int i = 0; i < 16; ++i) {
    uint8_t rgb[3];
    TextColourRgb(m, i, rgb);
    colours[i] = 0xFF000000u | rgb[0] << 16 | rgb[1] << 8 | rgb[2];
  }
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) {
      uint8_t ch = m->text[(r * kTextColumns + c) * 2], attr = m->text[(r * kTextColumns + c) * 2 + 1];
      // The foreground takes all four low attribute bits, but the background takes only bits 4..6,
      // so bit 7 never changes the background colour.
      uint32_t fg = colours[attr & 15], bg = colours[(attr >> 4) & 7];
      for (int line = 0; line < 16; ++line) {
        uint8_t bits = font[ch * 16 + line];
        uint32_t* p = &pixels_[(r * 16 + line) * kWidth + c * 8];
        for (int x = 0; x < 8; ++x) p[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  uint32_t shape = m->cursor_shape.load();
  int start = (shape >> 8) & 0x1F, end = shape & 0x1F;
  if ((shape & 0x2000) == 0 && start <= end) {
    int r = static_cast<int>(m->cursor_row.load()), c = static_cast<int>(m->cursor_column.load());
    uint8_t attr = m->text[(r * kTextColumns + c) * 2 + 1];
    // The BIOS shape counts 8 lines; the 16-line cell doubles it.
    for (int line = start * 2; line <= end * 2 + 1 && line < 16; ++line)
      for (int x = 0; x < 8; ++x) pixels_[(r * 16 + line) * kWidth + c * 8 + x] = colours[attr & 15];
  }
}

}  // namespace pc::internal
