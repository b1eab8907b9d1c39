/*
 * Keeps each window's write position over a buffer of two bytes per cell, character then
 * attribute: the machine's text memory, or a static array when no machine runs. Write cuts text
 * into words and spaces and passes characters to PutChar, which wraps through LineFeed. LineFeed
 * moves down or scrolls and, when a page has filled since the player last read, calls on_more.
 * Every character written, and every line break, is also appended to transcript. Setup maps the
 * W.DAT rectangles onto windows and selects window 0.
 */
#include "screen.h"

#include <algorithm>

#include "pc/machine.h"

namespace rt {

namespace {

uint8_t g_cells[pc::kTextBytes];  // the screen when no machine runs (scripts)

// Used by Capital: only a-z and the listed accented letters change; every other byte passes
// through unchanged.
uint8_t Upper850(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  switch (c) {
    case 0xA0: return 0xB5;  // á
    case 0x82: return 0x90;  // é
    case 0xA1: return 0xD6;  // í
    case 0xA2: return 0xE0;  // ó
    case 0xA3: return 0xE9;  // ú
    case 0xA4: return 0xA5;  // ñ
    case 0x81: return 0x9A;  // ü
    default: return c;
  }
}

bool IsBlank(uint8_t c) { return c == ' ' || c == '\n' || c == '\r'; }

}  // namespace

TextWindow MapWindow(const PixelWindow& w, int screen_w, int screen_h) {
  auto span = [](int a, int b, int pixels, int cells, int* first, int* count) {
    int lo = a * cells / pixels;
    // With a 320-pixel width and 80 columns, pixels 0-3 give lo 0 and hi (4*80+319)/320-1 = 0, so
    // one cell; pixels 4-7 give cell 1.
    int hi = ((b + 1) * cells + pixels - 1) / pixels - 1;  // last cell the rectangle touches
    lo = std::clamp(lo, 0, cells - 1);
    // Clamping hi to at least lo keeps every window at least one cell wide and high, even for an
    // inverted or off-screen rectangle.
    hi = std::clamp(hi, lo, cells - 1);
    *first = lo;
    *count = hi - lo + 1;
  };
  TextWindow t;
  span(w.x0, w.xf, screen_w, pc::kTextColumns, &t.left, &t.width);
  span(w.y0, w.yf, screen_h, pc::kTextRows, &t.top, &t.height);
  return t;
}

Screen::Screen() : cells_(pc::HaveMachine() ? pc::TextMemory() : g_cells) {}

void Screen::Setup(const std::array<PixelWindow, kWindows>& table, int screen_w, int screen_h,
                   bool keep_colours) {
  cells_ = pc::HaveMachine() ? pc::TextMemory() : g_cells;
  for (int i = 0; i < kWindows; ++i) {
    TextWindow t = MapWindow(table[i], screen_w, screen_h);
    // Only ink and paper carry over; position and line count start again from the defaults.
    if (keep_colours) {
      t.ink = windows_[i].ink;
      t.paper = windows_[i].paper;
    }
    windows_[i] = t;
  }
  current_ = 0;
  capital_ = false;
}

void Screen::Select(int w) {
  if (w >= 0 && w < kWindows) current_ = w;
}

void Screen::Put(int row, int col, uint8_t ch, uint8_t attr) {
  // Out-of-screen cells are ignored here, and read back as a blank with attribute 0.
  if (row < 0 || row >= pc::kTextRows || col < 0 || col >= pc::kTextColumns) return;
  uint8_t* p = cells_ + (row * pc::kTextColumns + col) * 2;
  p[0] = ch;
  p[1] = attr;
}

uint8_t Screen::Char(int row, int col) const {
  if (row < 0 || row >= pc::kTextRows || col < 0 || col >= pc::kTextColumns) return ' ';
  return cells_[(row * pc::kTextColumns + col) * 2];
}

uint8_t Screen::Attr(int row, int col) const {
  if (row < 0 || row >= pc::kTextRows || col < 0 || col >= pc::kTextColumns) return 0;
  return cells_[(row * pc::kTextColumns + col) * 2 + 1];
}

void Screen::PlaceCursor() {
  if (!pc::HaveMachine()) return;
  TextWindow& w = Cur();
  // After a full line, col can equal width until the next character wraps, so the cursor is held
  // on the last column.
  pc::SetCursorPosition(w.top + w.row, w.left + std::min(w.col, w.width - 1));
}

void Screen::Cls(int n) {
  TextWindow& w = Win(n);
  for (int r = 0; r < w.height; ++r)
    for (int c = 0; c < w.width; ++c) Put(w.top + r, w.left + c, ' ', w.Attr());
  w.row = w.col = 0;
  w.lines = 0;
}

void Screen::ClearAll() {
  for (int r = 0; r < pc::kTextRows; ++r)
    for (int c = 0; c < pc::kTextColumns; ++c) Put(r, c, ' ', 0x07);
  for (auto& w : windows_) w.row = w.col = w.lines = 0;
}

void Screen::Scroll(int lines) {
  TextWindow& w = Cur();
  lines = std::clamp(lines, 1, w.height);
  for (int r = 0; r < w.height; ++r)
    for (int c = 0; c < w.width; ++c) {
      int from = r + lines;
      uint8_t ch = ' ', at = w.Attr();
      if (from < w.height) {
        const uint8_t* p = cells_ + ((w.top + from) * pc::kTextColumns + w.left + c) * 2;
        ch = p[0];
        at = p[1];
      }
      Put(w.top + r, w.left + c, ch, at);
    }
}

void Screen::ClrEol() {
  TextWindow& w = Cur();
  for (int c = w.col; c < w.width; ++c) Put(w.top + w.row, w.left + c, ' ', w.Attr());
}

void Screen::Home() {
  Cur().row = 0;
  Cur().col = 0;
}

void Screen::Invert() {
  TextWindow& w = Cur();
  std::swap(w.ink, w.paper);
}

void Screen::At(int row, int col) {
  TextWindow& w = Cur();
  w.row = std::clamp(row, 0, w.height - 1);
  w.col = std::clamp(col, 0, w.width - 1);
}

void Screen::LineFeed() {
  TextWindow& w = Cur();
  w.col = 0;
  // The check comes before the count is raised, so at most height-1 new lines appear before the
  // pause; a one-line window never pauses.
  if (more_ && on_more && w.height > 1 && w.lines >= w.height - 1) {
    on_more();
    w.lines = 0;
  }
  ++w.lines;
  if (w.row + 1 < w.height) {
    ++w.row;
  } else {
    // On the bottom row the window scrolls instead of moving down.
    Scroll(1);
  }
}

// A line the window wrapped ends in the transcript without its blanks.
void Screen::WrapTranscript() {
  while (!transcript.empty() && transcript.back() == ' ') transcript.pop_back();
  transcript += '\n';
}

void Screen::NewLine() {
  // Only explicit breaks are recorded here; a wrap records its own break through WrapTranscript.
  transcript += '\n';
  LineFeed();
}

void Screen::PutChar(uint8_t c) {
  TextWindow& w = Cur();
  // Wrapping waits for the next character, so a line that exactly fills the window does not leave
  // an empty line after it.
  if (w.col >= w.width) LineFeed();
  // Spaces do not use up the capital; it applies to the next visible character.
  if (capital_ && c != ' ') {
    c = Upper850(c);
    capital_ = false;
  }
  Put(w.top + w.row, w.left + w.col, c, w.Attr());
  transcript += static_cast<char>(c);
  ++w.col;
  if (on_char) on_char(c);
}

// Words never break at the window's edge unless longer than a whole line;
// a space that falls at the edge is not carried to the next line.
void Screen::Write(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '\r' || c == '\n') {
      // A CR LF pair counts as a single line break.
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      NewLine();
      ++i;
      continue;
    }
    if (c == ' ') {
      TextWindow& w = Cur();
      // At the edge the space becomes the line break instead of being written.
      if (w.col < w.width) {
        PutChar(' ');
      } else {
        WrapTranscript();
        LineFeed();
      }
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !IsBlank(static_cast<uint8_t>(text[end]))) ++end;
    int len = static_cast<int>(end - i);
    TextWindow& w = Cur();
    // With width 10, col 7 and "llave" (5), 12 > 10 moves the word down; a word longer than the
    // line stays and is split by PutChar's wrapping.
    if (w.col > 0 && w.col + len > w.width && len <= w.width) {
      WrapTranscript();
      LineFeed();
    }
    for (; i < end; ++i) PutChar(static_cast<uint8_t>(text[i]));
  }
}

}  // namespace rt
