/*
 * Turns the machine's screen into a grid of cells (Snapshot) and sends a terminal only what
 * differs from the grid it last sent (Renderer::Render), as cursor moves, 24-bit colour codes,
 * erases and CP850 glyphs in UTF-8. It also word-wraps the notice shown when the terminal is too
 * small. The Renderer remembers the terminal's cursor position and current colours, so repeated
 * moves and colour codes are left out. Invalidate makes the next Render reset attributes and
 * redraw every cell.
 */
#include "renderer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "../../src/machine_state.h"
#include "pc/cp850.h"

namespace pc::terminal {

namespace {

// Characters of UTF-8 text (its continuation bytes do not count).
int Width(const std::string& utf8) {
  // Counts the bytes that are not 10xxxxxx continuation bytes, so "año" (4 bytes) counts 3.
  int n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

}  // namespace

std::vector<std::string> TooSmallNotice(int columns, int rows) {
  const std::string paragraphs[] = {
      "Hace falta una ventana de al menos 80x25 caracteres; esta tiene " + std::to_string(columns) + "x" +
          std::to_string(rows) + ".",
      "Agrande la ventana para seguir, y pulse una tecla si no vuelve sola.",
      "Lo que se teclee mientras tanto no cuenta.",
  };
  std::vector<std::string> lines;
  // Clamping to 1 keeps the cut loop below advancing by at least one character, even when the
  // terminal reports zero columns.
  const int width = std::max(columns, 1);
  for (const std::string& paragraph : paragraphs) {
    std::string line;
    size_t at = 0;
    while (at < paragraph.size()) {
      size_t end = paragraph.find(' ', at);
      if (end == std::string::npos) end = paragraph.size();
      std::string word = paragraph.substr(at, end - at);
      at = end + 1;
      // A word that no longer fits after a space flushes the line first: at width 10, "Agrande la"
      // (7+1+2) fits, then "ventana" would make 18, so it starts a new line.
      if (!line.empty() && Width(line) + 1 + Width(word) > width) {
        lines.push_back(line);
        line.clear();
      }
      // A word wider than the terminal is cut where the row ends.
      while (Width(word) > width) {
        size_t cut = 0;
        // Each step takes one character plus its continuation bytes, so no UTF-8 sequence is
        // split: at width 3, "ñandú" yields "ñan" and leaves "dú".
        for (int n = 0; n < width; ++n) {
          ++cut;
          while (cut < word.size() && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) ++cut;
        }
        lines.push_back(word.substr(0, cut));
        word.erase(0, cut);
      }
      line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) lines.push_back(line);
  }
  // Drops lines beyond the terminal's height; a negative row count leaves none.
  if (static_cast<int>(lines.size()) > rows) lines.resize(static_cast<size_t>(std::max(rows, 0)));
  return lines;
}
namespace {

bool Blank(uint8_t ch) { return ch == ' ' || ch == 0 || ch == 0xFF; }

// Blanks show only their background: the foreground does not matter.
bool SameLook(const Cell& a, const Cell& b) {
  // Two blanks with the same background look alike whatever their glyph or foreground, so such a
  // change sends nothing.
  if (Blank(a.ch) && Blank(b.ch)) return std::memcmp(a.bg, b.bg, 3) == 0;
  return a == b;
}

void Append(std::string* out, const char* fmt, int a, int b = 0, int c = 0) {
  char buf[32];
  int n = std::snprintf(buf, sizeof buf, fmt, a, b, c);
  out->append(buf, static_cast<size_t>(n));
}

constexpr int kEraseRun = 8;  // from here on erasing beats writing spaces

}  // namespace

void Snapshot(const internal::MachineState* m, Frame* frame) {
  // With the display off, every cell becomes a space on black and the cursor stays hidden.
  bool on = m->display_on.load() != 0;
  frame->cursor_visible = false;
  if (!on) {
    for (auto& row : frame->cells)
      for (auto& cell : row) cell = Cell{};
    return;
  }
  int width = 0, height = 0;
  if (internal::GraphicsFrame(m, &width, &height)) {
    // Each cell: an upper half block, the mean of its top half of pixels in
    // the foreground and of its bottom half in the background (4x4 pixels
    // each in mode 13h, 8x8 at 640x400).
    for (int r = 0; r < kTextRows; ++r)
      for (int c = 0; c < kTextColumns; ++c) {
        Cell& cell = frame->cells[r][c];
        cell.ch = 0xDF;
        // Integer scaling picks each cell's pixels: at 320x200 a cell covers x 4c..4c+3 and y
        // 8r..8r+7, split at y0+4.
        int x0 = c * width / kTextColumns, x1 = (c + 1) * width / kTextColumns;
        int y0 = r * height / kTextRows, y2 = (r + 1) * height / kTextRows, y1 = (y0 + y2) / 2;
        for (int half = 0; half < 2; ++half) {
          int sum[3] = {0, 0, 0}, count = 0;
          for (int y = half == 0 ? y0 : y1; y < (half == 0 ? y1 : y2); ++y)
            for (int x = x0; x < x1; ++x, ++count) {
              uint8_t p = m->frame[y * width + x];
              for (int k = 0; k < 3; ++k) sum[k] += m->dac[p][k];
            }
          uint8_t* out = half == 0 ? cell.fg : cell.bg;
          for (int k = 0; k < 3; ++k) {
            int v = count > 0 ? sum[k] / count : 0;
            // DAC components are 6-bit; shifting up and repeating the top bits spans 0..255: 63
            // becomes 252|3 = 255, 32 becomes 130.
            out[k] = static_cast<uint8_t>((v << 2) | (v >> 4));
          }
        }
      }
    return;
  }
  uint8_t rgb[16][3];
  for (int i = 0; i < 16; ++i) internal::TextColourRgb(m, i, rgb[i]);
  for (int r = 0; r < kTextRows; ++r)
    for (int c = 0; c < kTextColumns; ++c) {
      // Two bytes per cell: glyph, then attribute (low nibble foreground, bits 4-6 background).
      const uint8_t* t = m->text + (r * kTextColumns + c) * 2;
      Cell& cell = frame->cells[r][c];
      cell.ch = t[0];
      std::memcpy(cell.fg, rgb[t[1] & 15], 3);
      std::memcpy(cell.bg, rgb[(t[1] >> 4) & 7], 3);  // bit 7 blinks; not shown
    }
  uint32_t shape = m->cursor_shape.load();
  // Hidden when bit 13 is set or the start scanline (bits 8-12) lies below the end (bits 0-4):
  // 0x0607 shows, 0x0700 hides.
  frame->cursor_visible = (shape & 0x2000) == 0 && ((shape >> 8) & 0x1F) <= (shape & 0x1F);
  frame->cursor_row = static_cast<int>(m->cursor_row.load());
  frame->cursor_column = static_cast<int>(m->cursor_column.load());
}

void Renderer::MoveTo(int row, int column, std::string* out) {
  if (row == row_ && column == column_) return;
  // A relative move is used only on the same row with a known column; otherwise an absolute
  // position is sent, with the column omitted for column 0.
  if (row == row_ && column_ >= 0 && column > column_) {
    int n = column - column_;
    if (n == 1) out->append("\x1b[C");
    else Append(out, "\x1b[%dC", n);
  } else if (column == 0) {
    Append(out, "\x1b[%dH", row + 1);
  } else {
    Append(out, "\x1b[%d;%dH", row + 1, column + 1);
  }
  row_ = row;
  column_ = column;
}

void Renderer::Colours(const Cell& cell, bool need_fg, std::string* out) {
  // Foreground is sent only for visible glyphs and only when it changed; both colours share one
  // SGR sequence.
  bool fg = need_fg && (!fg_known_ || std::memcmp(fg_, cell.fg, 3) != 0);
  bool bg = !bg_known_ || std::memcmp(bg_, cell.bg, 3) != 0;
  if (!fg && !bg) return;
  out->append("\x1b[");
  if (fg) Append(out, "38;2;%d;%d;%d", cell.fg[0], cell.fg[1], cell.fg[2]);
  if (fg && bg) out->push_back(';');
  if (bg) Append(out, "48;2;%d;%d;%d", cell.bg[0], cell.bg[1], cell.bg[2]);
  out->push_back('m');
  if (fg) {
    std::memcpy(fg_, cell.fg, 3);
    fg_known_ = true;
  }
  std::memcpy(bg_, cell.bg, 3);
  bg_known_ = true;
}

std::string Renderer::Render(const Frame& frame) {
  std::string out;
  // cursor_shown_ = true ensures a hidden cursor is explicitly hidden on the first frame after
  // invalidation.
  if (!valid_) {
    out = "\x1b[0m";
    fg_known_ = bg_known_ = false;
    row_ = column_ = -1;
    cursor_shown_ = true;  // force a decision below
  }
  for (int r = 0; r < kTextRows; ++r) {
    const Cell* row = frame.cells[r];
    Cell* sent = sent_.cells[r];
    for (int c = 0; c < kTextColumns;) {
      if (valid_ && SameLook(row[c], sent[c])) {
        ++c;
        continue;
      }
      // A run of blanks of one background: erase instead of writing spaces.
      int end = c;
      while (end < kTextColumns && Blank(row[end].ch) && std::memcmp(row[end].bg, row[c].bg, 3) == 0) ++end;
      // Erasing does not move the cursor, so column_ stays at c, as MoveTo recorded.
      if (end - c >= kEraseRun || (end == kTextColumns && end > c)) {
        MoveTo(r, c, &out);
        Colours(row[c], false, &out);
        if (end == kTextColumns) out.append("\x1b[K");
        else Append(&out, "\x1b[%dX", end - c);
        for (int k = c; k < end; ++k) sent[k] = row[k];
        c = end;
        continue;
      }
      MoveTo(r, c, &out);
      Colours(row[c], !Blank(row[c].ch), &out);
      out += Blank(row[c].ch) ? " " : cp850::ToUtf8(row[c].ch);
      sent[c] = row[c];
      // Autowrap is off: at the last column the cursor stays put.
      column_ = c + 1 < kTextColumns ? c + 1 : -1;
      ++c;
    }
  }
  // The cursor is placed last, so it ends at the machine's cursor; ?25h is sent only if it was
  // hidden.
  if (frame.cursor_visible) {
    MoveTo(frame.cursor_row, frame.cursor_column, &out);
    if (!cursor_shown_) out.append("\x1b[?25h");
  } else if (cursor_shown_) {
    out.append("\x1b[?25l");
  }
  cursor_shown_ = frame.cursor_visible;
  sent_.cursor_visible = frame.cursor_visible;
  valid_ = true;
  return out;
}

}  // namespace pc::terminal
