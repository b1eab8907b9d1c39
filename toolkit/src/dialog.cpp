/*
 * Implements the shared dialog pieces on the machine console: a one-line field editor, a modal
 * message box, menu-bar labels, a beep that stays quiet during bursts, palette setting, and a
 * diagonal highlight sweep. EditLine polls with IdleTest until a key arrives and then calls
 * ResetIdle, so the idle hook can run while a field waits. MessageBox draws straight over the
 * screen and finishes by showing BaseScreen, so BaseScreen must have been saved before any message
 * appears. InsertMode is global and keeps its state from one EditLine call to the next.
 */
#include "toolkit/dialog.h"

#include <algorithm>
#include <vector>

#include "pc/console.h"
#include "pc/machine.h"
#include "toolkit/text.h"

namespace tk {
namespace con = pc::console;

bool InsertMode = true;
SavedScreen BaseScreen;

void ShowBaseScreen() { ShowSavedScreen(BaseScreen); }

namespace {

constexpr uint8_t kBackspace = 8;
constexpr uint8_t kScanEnd = 0x4F, kScanHome = 0x47, kScanRight = 0x4D, kScanLeft = 0x4B,
                  kScanIns = 0x52, kScanDel = 0x53, kScanShiftTab = 0x0F;

// Redraws the whole field from (x0, y0). A longer text is cut at the field width, and a shorter
// one is followed by blanks that wipe what an earlier, longer text left. m - size never exceeds
// the 255 blanks available, because EditLine clamps m.
void DrawField(const std::string& text, int maximum, int x0, int y0) {
  con::GotoXY(x0, y0);
  size_t m = static_cast<size_t>(maximum);
  if (text.size() >= m) {
    con::Write(std::string_view(text).substr(0, m));
  } else {
    con::Write(text);
    con::Write(Blanks().substr(0, m - text.size()));
  }
}

}  // namespace

uint8_t EditLine(std::string& s, int maximum, FieldCase letters) {
  const int m = std::clamp(maximum, 1, 255);
  const int x0 = con::WhereX(), y0 = con::WhereY();
  int p = 0;
  // Del as the very first key clears the whole text rather than one character.
  bool first_key = true;
  PolledKey key;
  for (;;) {
    CursorOff();
    DrawField(s, m, x0, y0);
    con::GotoXY(x0 + p, y0);
    CursorOn();

    for (;;) {
      IdleTest();
      if (PollKey(key)) break;
    }
    ResetIdle();
    CursorOff();
    uint8_t c = key.character;
    char typed = static_cast<char>(c);
    // Only insertion uses upper; overwrite stores typed, so the case option affects inserted
    // letters alone.
    char upper = (c >= 'a' && c <= 'z' && letters == FieldCase::kUpper) ? static_cast<char>(c - 32) : typed;
    int length = static_cast<int>(s.size());

    if (key.extended) {
      switch (key.scan) {
        case kScanEnd: p = length; break;
        case kScanHome: p = 0; break;
        case kScanRight:
          if (p < length) ++p;
          else Beep();
          break;
        case kScanLeft:
          if (p > 0) --p;
          else Beep();
          break;
        case kScanIns: InsertMode = !InsertMode; break;
        case kScanDel:
          if (first_key) s.clear();
          else if (p < length) s.erase(p, 1);
          else Beep();
          break;
        default: break;
      }
    } else if (c >= 32 && InsertMode) {
      // In insert mode a full field refuses the character with a beep, and the cursor stays where
      // it was.
      if (length < m) {
        s.insert(s.begin() + p, upper);
        ++p;
      } else {
        Beep();
      }
    } else if (c >= 32) {
      if (p == m) {
        Beep();
      } else {
        ++p;
        // Overwriting past the end first pads the text with blanks to the full width. For example,
        // with m = 5, s = "ab" and p = 2, p becomes 3, s becomes "ab   ", and then s[2] is set,
        // leaving trailing spaces in the result.
        if (length < p) s = (s + std::string(m, ' ')).substr(0, m);
        s[p - 1] = typed;
      }
    } else if (c == kBackspace) {
      if (p > 0) {
        s.erase(p - 1, 1);
        --p;
      } else {
        Beep();
      }
    }
    first_key = false;
    // Tab, Enter and Esc are below 32 and are not backspace, so they leave the text unchanged.
    // Editing ends only after the key has been handled.
    if (c == 9 || c == 13 || c == 27 || (key.extended && key.scan == kScanShiftTab)) break;
  }
  DrawField(s, m, x0, y0);
  con::GotoXY(x0 + p, y0);
  // Shift+Tab arrives as an extended key with character 0, so it is mapped to 15 here. Every other
  // exit returns its own character.
  return key.extended && key.scan == kScanShiftTab ? kExitShiftTab : key.character;
}

uint8_t MessageBox(std::string_view t) {
  // For a 20-character text, x = 29 and w = 24, so the box spans columns 29-52 and the text starts
  // at column 31.
  int x = 39 - static_cast<int>(t.size()) / 2;
  int w = static_cast<int>(t.size()) + 4;
  uint8_t caller_attr = con::TextAttr();
  // The temporary window limits ClrScr to the box's area. The full 80x25 window is set again
  // before the frame is drawn, since DrawFrame positions in screen coordinates.
  con::Window(x, 10, x + w - 1, 14);
  con::TextAttr(0x4E);
  con::ClrScr();
  con::Window(1, 1, 80, 25);
  DrawFrame(x, 10, w, 5, CurrentFrameStyle);
  con::GotoXY(x + 2, 12);
  con::Write(t);
  con::TextAttr(caller_attr);
  // Flushing first keeps a key typed ahead from closing the box unseen. Flushing afterwards leaves
  // no stray key for the caller.
  FlushKeys();
  PolledKey key = WaitKey();
  FlushKeys();
  ShowBaseScreen();
  return key.character;
}

void BarLabel(std::string_view label) {
  size_t tilde = label.find('~');
  // The search for E2h starts at the tilde, so an E2h before it does not count. The two marker
  // characters themselves are never written.
  size_t mark = label.find('\xE2', tilde == std::string_view::npos ? 0 : tilde);
  if (tilde == std::string_view::npos || mark == std::string_view::npos) {
    con::TextAttr(0x70);
    con::Write(label);
  } else {
    con::TextAttr(0x70);
    con::Write(label.substr(0, tilde));
    con::TextAttr(0x74);
    con::Write(label.substr(tilde + 1, mark - tilde - 1));
    con::TextAttr(0x70);
    con::Write(label.substr(mark + 1));
  }
  // Leaves the console on attribute 1Fh whatever was set before the call.
  con::TextAttr(0x1F);
}

// Keys typed ahead past a field's end (a paste) beep once for the burst:
// 400 ms a key would hold a pasted page for minutes.
void Beep() {
  static bool beeped = false;
  static uint32_t last_tick = 0;
  uint32_t now = pc::TickCount();
  // A beep that comes within 18 ticks of the last one, while another key is already waiting, is
  // skipped and only moves the window on. The now >= last_tick test keeps a tick count that has
  // wrapped back from looking like a burst.
  bool burst = beeped && now >= last_tick && now - last_tick < 18;
  if (burst && pc::KeyWaiting()) {
    last_tick = now;
    return;
  }
  pc::Sound(100);
  pc::Delay(400);
  pc::NoSound();
  beeped = true;
  // The stamp is taken after the 400 ms sound, so the 18-tick window counts from its end.
  last_tick = pc::TickCount();
}

void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  pc::SetDac(index, red, green, blue);
}

void Glint(int left, int top, int right, int bottom, uint8_t colour) {
  uint8_t* video = pc::TextMemory();
  struct Cell {
    int offset;
    uint8_t attr;
  };
  std::vector<Cell> changed;
  // k walks the diagonals, and cell (z, y) is lit when z = k - (y - top). With top 5, bottom 7 and
  // left 10, k = 12 lights (12,5), (11,6) and (10,7). k runs to right + (bottom - top), so the
  // streak leaves the rectangle completely.
  for (int k = left; k <= right + (bottom - top); ++k) {
    changed.clear();
    for (int y = top; y <= bottom; ++y) {
      int z = k - (y - top);
      if (z < left || z > right || z < 1 || z > 80 || y < 1 || y > 25) continue;
      int offset = ((y - 1) * 80 + (z - 1)) * 2 + 1;
      changed.push_back({offset, video[offset]});
      // Keeps the high nibble of the attribute and adds colour in place of the low one.
      video[offset] = static_cast<uint8_t>((video[offset] & 0xF0) + colour);
    }
    pc::WaitRetrace();
    // Old attributes come back right after the retrace, so only one diagonal is lit in each frame.
    for (const Cell& cell : changed) video[cell.offset] = cell.attr;
  }
}

}  // namespace tk
