// The pop-up menu all pull-down menus are made of.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace tk {

// The original's menus held ten items; Utilidades has room for the two
// ways of publishing beside its nine, so a table holds a few more (the
// enabled set below has bits for sixteen).
constexpr int kMenuItems = 12;

struct MenuTable {
  uint8_t item_count = 0;  // 1-kMenuItems
  uint8_t text_width = 0;  // width of the texts without their '#'
  uint8_t exit_mode = 0;   // 0 Enter; 1 + Esc; 2 + Left/Right; 3 + F1
  std::array<std::string_view, kMenuItems> items{};  // '#' before the hot letter
  std::array<uint8_t, 2> enabled{0xFF, 0xFF};
  uint8_t normal_attr = 0x70;
  uint8_t selected_attr = 0x20;
  uint8_t disabled_attr = 0x78;
  uint8_t shadow_attr = 0x08;  // not read: the shadow is always 08h
  uint8_t hot_colour = 0x04;
};

// Bit (80h shr (n mod 8)) of byte (n div 8): most significant bit first.
bool ItemEnabled(const std::array<uint8_t, 2>& set, int n);

constexpr uint8_t kMenuEsc = 0;
constexpr uint8_t kMenuLeft = 255;   // -1 as a signed byte
constexpr uint8_t kMenuRight = 254;  // -2
constexpr uint8_t kMenuHelp = 253;   // -3

// Shows the menu with its frame at (x, y) and returns 0 (Esc), the chosen
// item 1-kMenuItems, or 255/254/253 for Left/Right/F1 as the exit mode allows. The
// screen under it comes back whatever the result. At least one item must
// be enabled.
uint8_t PopupMenu(int x, int y, const MenuTable& table);

}  // namespace tk
