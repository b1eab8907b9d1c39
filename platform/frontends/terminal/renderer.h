// The machine's screen → terminal bytes: only the cells that changed since
// the last frame, in 24-bit colour, CP850 glyphs as UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"

namespace pc::internal {
struct MachineState;
}

namespace pc::terminal {

struct Cell {
  uint8_t ch = ' ';
  uint8_t fg[3] = {0, 0, 0};
  uint8_t bg[3] = {0, 0, 0};
  bool operator==(const Cell&) const = default;
};

struct Frame {
  Cell cells[kTextRows][kTextColumns];
  int cursor_row = 0;  // 0-based
  int cursor_column = 0;
  bool cursor_visible = false;
};

// What a terminal smaller than 80x25 shows instead of the screen: the notice
// (UTF-8) with its words wrapped to `columns`, at most `rows` lines. Keys
// typed meanwhile are dropped, and the notice says so; a key also looks at
// the size again, for terminals whose resize went unnoticed.
std::vector<std::string> TooSmallNotice(int columns, int rows);

// What the machine shows: text through the attribute palette and the DAC;
// mode 13h as half blocks (4x8 pixels per cell); black when the display is off.
void Snapshot(const internal::MachineState* m, Frame* frame);

class Renderer {
 public:
  // The bytes that turn what the terminal shows into `frame`.
  std::string Render(const Frame& frame);
  // Forget what the terminal shows (after a resize or another program ran).
  void Invalidate() { valid_ = false; }

 private:
  void MoveTo(int row, int column, std::string* out);
  void Colours(const Cell& cell, bool need_fg, std::string* out);
  Frame sent_;
  bool valid_ = false;
  int row_ = -1, column_ = -1;  // where the terminal's cursor is; -1 unknown
  bool fg_known_ = false, bg_known_ = false;
  uint8_t fg_[3] = {}, bg_[3] = {};
  bool cursor_shown_ = false;
};

}  // namespace pc::terminal
