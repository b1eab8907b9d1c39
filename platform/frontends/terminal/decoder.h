// Terminal input → BIOS keys and mouse reports. A pure function over bytes,
// so every sequence a terminal may send is testable as a string.
//
// Understood: UTF-8 text; C0 controls; Esc as Alt prefix (metaSendsEscape);
// CSI and SS3 cursor, editing and function keys with xterm modifiers; the
// Linux console's F1-F5; xterm's modifyOtherKeys (CSI 27;m;c~); the kitty
// keyboard protocol (CSI c;m u); bracketed paste (typed, never commands);
// SGR mouse reports (CSI < b;x;y M/m).
//
// The prefix key (F12 or Ctrl-]) reaches keys that a window manager, the
// terminal or the Linux console keeps for itself: prefix then a key gives its
// Alt form (F12 F4 = Alt-F4, F12 p = Alt-P), the prefix twice then a key its
// Ctrl form (F12 F12 F1 = Ctrl-F1, F12 F12 Left = Ctrl-Left), three times then
// a digit a function key (F12 F12 F12 1 = F1, ... 0 = F10).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc::terminal {

struct InputEvent {
  enum Kind { kKey, kMouse } kind = kKey;
  uint16_t key = 0;     // BIOS key: scan << 8 | character
  uint8_t shift = 0;    // BIOS shift flags while it was pressed
  int column = 0;       // mouse: 0-based cell
  int row = 0;
  int buttons = 0;      // mouse: left 1, right 2, middle 4
  bool operator==(const InputEvent&) const = default;
};

struct DecoderState {
  uint8_t erase = 0x7F;  // the terminal's erase character: Backspace
  bool pasting = false;
  bool pasted_cr = false;  // CR LF in pasted text is one Enter
  int prefix = 0;        // prefix keys seen before the next key
  int mouse_buttons = 0;
};

// Decodes the complete events at the start of `bytes` and returns how many
// bytes were used. A sequence cut short stays unused, unless `final` (no more
// bytes came within the short timeout): then a lone Esc is the Esc key and a
// cut sequence is dropped.
size_t Decode(std::string_view bytes, bool final, DecoderState* state, std::vector<InputEvent>* out);

}  // namespace pc::terminal
