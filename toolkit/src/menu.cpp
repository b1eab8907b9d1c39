/*
 * Runs a modal pop-up menu. PopupMenu copies the table into a local Menu, saves the screen beneath
 * into the shared MenuScreen copy, draws the frame, items and shadow, then polls keys until one
 * closes the menu, and finally restores the screen. Menu keeps the highlighted item in current
 * (1-based) and skips disabled items when it moves, so PopupMenu first checks that at least one
 * item is enabled. Drawing switches CurrentFrameStyle to single for the rest of the run.
 */
#include "toolkit/menu.h"

#include <string>

#include "pc/console.h"
#include "toolkit/screen.h"

namespace tk {
namespace con = pc::console;

// One copy shared by every menu; StartToolkit sets its size, and each PopupMenu call saves into it
// and restores from it.
SavedScreen& MenuScreen() {
  static SavedScreen screen;
  return screen;
}

bool ItemEnabled(const std::array<uint8_t, 2>& set, int n) {
  // Numbers outside 0-15 read as disabled, so no n can index past the two bytes.
  if (n < 0 || n >= 16) return false;
  return (set[n / 8] & (0x80 >> (n % 8))) != 0;
}

namespace {

constexpr uint8_t kNoKey = 0xAF;  // matches no item and no exit key
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50, kScanLeft = 0x4B, kScanRight = 0x4D,
                  kScanF1 = 0x3B;

uint8_t AsciiUpper(uint8_t c) { return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 32) : c; }

struct Menu {
  int x, y;
  MenuTable table;
  int current = 1;

  bool Enabled(int n) const { return ItemEnabled(table.enabled, n); }
  // Moves forward, wrapping from item_count to 1, until current is enabled. The loop ends only
  // because PopupMenu has made sure an enabled item exists.
  void SkipForward() {
    while (!Enabled(current)) current = current >= table.item_count ? 1 : current + 1;
  }
  void SkipBackward() {
    while (!Enabled(current)) current = current <= 1 ? table.item_count : current - 1;
  }

  void Draw() const {
    CurrentFrameStyle = SingleFrame;
    con::TextAttr(table.normal_attr);
    DrawFrame(x, y, table.text_width + 4, table.item_count + 2, CurrentFrameStyle);
    for (int i = 1; i <= table.item_count; ++i) {
      std::string_view text = table.items[i - 1];
      size_t hash = text.find('#');
      std::string shown(text);
      if (hash != std::string_view::npos) shown.erase(hash, 1);
      // Each row is the text without its '#', padded to text_width + 1 and written after a leading
      // blank, so it fills the text_width + 2 columns inside the frame.
      shown.resize(table.text_width + 1, ' ');
      uint8_t attr = i == current ? table.selected_attr
                     : Enabled(i) ? table.normal_attr
                                  : table.disabled_attr;
      con::GotoXY(x + 1, y + i);
      con::TextAttr(attr);
      con::Write(" " + shown);
      // The hot letter is written again in hot_colour, on the row's background. It sits at p =
      // hash + 1 because the row starts with a blank and the '#' was removed. For "#Ultimo", hash
      // 0 puts 'U' at x + 2. Disabled rows get no hot letter.
      if (attr != table.disabled_attr && hash != std::string_view::npos && hash + 1 < text.size()) {
        int p = static_cast<int>(hash) + 1;
        con::GotoXY(x + 1 + p, y + i);
        con::TextAttr(static_cast<uint8_t>((attr & 0xF0) + table.hot_colour));
        con::Write(text.substr(hash + 1, 1));
      }
    }
    con::TextAttr(table.normal_attr);
  }

  // The frame spans columns x to x + w + 3 and rows y to y + n + 1. The shadow darkens the two
  // columns to its right from row y + 1 down, and the row below it from column x + 2.
  void DrawShadow() const {
    int w = table.text_width, n = table.item_count;
    for (int c = x + 2; c <= x + w + 5; ++c) SetCellAttribute(c, y + n + 2, 0x08);
    for (int r = y + 1; r <= y + n + 1; ++r) {
      SetCellAttribute(x + w + 4, r, 0x08);
      SetCellAttribute(x + w + 5, r, 0x08);
    }
  }

  // The first enabled item whose hot letter is the key; later items are not
  // looked at, so of two with the same letter the first wins.
  bool SelectByHotLetter(uint8_t key) {
    for (int i = 1; i <= table.item_count; ++i) {
      if (!Enabled(i)) continue;
      std::string_view text = table.items[i - 1];
      size_t hash = text.find('#');
      if (hash == std::string_view::npos || hash + 1 >= text.size()) continue;
      if (AsciiUpper(static_cast<uint8_t>(text[hash + 1])) == key) {
        current = i;
        return true;
      }
    }
    return false;
  }

  // Exit modes are cumulative: each mode accepts its own key and those of every lower mode, and
  // Enter always closes.
  bool Closes(const PolledKey& key) const {
    if (key.character == kEnter) return true;
    int mode = table.exit_mode;
    if (mode >= 1 && key.character == kEsc) return true;
    if (mode >= 2 && key.extended && (key.scan == kScanLeft || key.scan == kScanRight))
      return true;
    if (mode >= 3 && key.extended && key.scan == kScanF1) return true;
    return false;
  }
};

}  // namespace

uint8_t PopupMenu(int x, int y, const MenuTable& table) {
  Menu menu{x, y, table};
  // An item count outside 1-kMenuItems returns as if Esc, with nothing drawn.
  if (menu.table.item_count < 1 || menu.table.item_count > kMenuItems) return kMenuEsc;
  // Outside the invariant (nothing enabled) the search would never end.
  bool any = false;
  for (int i = 1; i <= menu.table.item_count; ++i) any = any || menu.Enabled(i);
  if (!any) return kMenuEsc;

  SaveScreen(MenuScreen());
  CursorOff();
  uint8_t saved_attr = con::TextAttr();
  menu.SkipForward();
  menu.Draw();
  menu.DrawShadow();

  PolledKey key;
  // kNoKey makes every pass before the first key do nothing.
  key.character = kNoKey;
  for (;;) {
    // When no key arrives, PollKey clears scan but keeps character. An arrow therefore acts only
    // once, while an unmatched letter is looked up again on each pass without effect.
    if (PollKey(key)) ResetIdle();
    con::GotoXY(70, 24);
    IdleTest();
    if (key.extended && key.scan == kScanDown) {
      menu.current = menu.current >= menu.table.item_count ? 1 : menu.current + 1;
      menu.SkipForward();
      menu.Draw();
    } else if (key.extended && key.scan == kScanUp) {
      menu.current = menu.current <= 1 ? menu.table.item_count : menu.current - 1;
      menu.SkipBackward();
      menu.Draw();
    }
    uint8_t upper = AsciiUpper(key.character);
    if ((upper >= '0' && upper <= '9') || (upper >= 'A' && upper <= 'Z')) {
      if (menu.SelectByHotLetter(upper)) {
        // A matched hot letter turns into Enter on that item, so it closes the menu at once in
        // every exit mode.
        key.character = kEnter;
        menu.Draw();
      }
    }
    if (menu.Closes(key)) break;
  }

  RestoreScreen(MenuScreen());
  uint8_t result;
  // Left and F1 are told apart by scan code; any other closing key that remains, which Closes only
  // allows for Right, gives kMenuRight.
  if (key.character == kEsc) result = kMenuEsc;
  else if (key.character == kEnter) result = static_cast<uint8_t>(menu.current);
  else if (key.scan == kScanLeft) result = kMenuLeft;
  else if (key.scan == kScanF1) result = kMenuHelp;
  else result = kMenuRight;
  CursorOn();
  // The caller's attribute comes back, and the cursor is switched on, whatever the result.
  con::TextAttr(saved_attr);
  return result;
}

}  // namespace tk
