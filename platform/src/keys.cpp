// BIOS keys by name: scan code << 8 | character, as interrupt 16h function 00h
// returns them on a Spanish keyboard.
#include <cctype>
#include <string>

#include "keys.h"
#include "machine_state.h"
#include "pc/cp850.h"

namespace pc::internal {
namespace {

struct Named {
  const char* name;
  uint8_t scan;
};

// Keys that give character 0 and a scan code, plain and with modifiers.
struct Extended {
  const char* name;
  uint8_t plain, shift, ctrl, alt;  // 0: that combination gives no key
};

constexpr Extended kExtended[] = {
    {"F1", 0x3B, 0x54, 0x5E, 0x68},  {"F2", 0x3C, 0x55, 0x5F, 0x69},
    {"F3", 0x3D, 0x56, 0x60, 0x6A},  {"F4", 0x3E, 0x57, 0x61, 0x6B},
    {"F5", 0x3F, 0x58, 0x62, 0x6C},  {"F6", 0x40, 0x59, 0x63, 0x6D},
    {"F7", 0x41, 0x5A, 0x64, 0x6E},  {"F8", 0x42, 0x5B, 0x65, 0x6F},
    {"F9", 0x43, 0x5C, 0x66, 0x70},  {"F10", 0x44, 0x5D, 0x67, 0x71},
    {"Home", 0x47, 0x47, 0x77, 0},   {"Up", 0x48, 0x48, 0, 0},
    {"PgUp", 0x49, 0x49, 0x84, 0},   {"Left", 0x4B, 0x4B, 0x73, 0},
    {"Right", 0x4D, 0x4D, 0x74, 0},  {"End", 0x4F, 0x4F, 0x75, 0},
    {"Down", 0x50, 0x50, 0, 0},      {"PgDn", 0x51, 0x51, 0x76, 0},
    {"Ins", 0x52, 0x52, 0, 0},       {"Del", 0x53, 0x53, 0, 0},
};

// Other spellings accepted for the same keys.
constexpr struct {
  const char* alias;
  const char* name;
} kAliases[] = {{"PageUp", "PgUp"}, {"PageDown", "PgDn"}, {"PgDown", "PgDn"},
                {"Insert", "Ins"},  {"Delete", "Del"},    {"Escape", "Esc"},
                {"Return", "Enter"}, {"BackSpace", "Backspace"}, {"BTab", "Shift-Tab"}};

// Scan codes of the main block, by the character the key gives unshifted
// on a Spanish keyboard (the US letters sit on the same keys).
uint8_t ScanOfCharacter(uint8_t c) {
  // Each string is one key row, left to right, as the key gives it unshifted; kFirst holds the
  // scan code of each row's first key.
  static constexpr char kRows[][14] = {
      "1234567890'\xAD", "qwertyuiop`+", "asdfghjkl\xA4\xEF", "<zxcvbnm,.-"};
  static constexpr uint8_t kFirst[] = {0x02, 0x10, 0x1E, 0x56};
  // A capital shares its key with the lower-case letter, so it is looked up as that letter.
  if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c + 32);
  for (int r = 0; r < 4; ++r)
    for (int i = 0; kRows[r][i] != 0; ++i)
      if (static_cast<uint8_t>(kRows[r][i]) == c) {
        // In the bottom row the first key has its own code, 0x56; the rest count up from 0x2C. For
        // example, 'z' at index 1 gives 0x2C and 'm' at index 7 gives 0x32.
        if (r == 3) return i == 0 ? 0x56 : static_cast<uint8_t>(0x2C + i - 1);
        // For example, 'q' (row 1, index 0) gives 0x10 and 'e' (index 2) gives 0x12.
        return static_cast<uint8_t>(kFirst[r] + i);
      }
  // These are characters found in no row. Zero means no known key, and CharacterKey then gives
  // scan 0 with the character.
  switch (c) {
    // Shifted forms on the Spanish layout, and their US places.
    case '!': return 0x02; case '"': return 0x03; case '#': return 0x04;
    case '$': return 0x05; case '%': return 0x06; case '&': return 0x07;
    case '/': return 0x08; case '(': return 0x09; case ')': return 0x0A;
    case '=': return 0x0B; case '?': return 0x0C; case 0xA8: return 0x0D;  // ¿
    case 0xAD: return 0x0D;  // ¡
    case '^': return 0x1A; case '*': return 0x1B; case '[': return 0x1A;
    case ']': return 0x1B; case 0xA5: return 0x27;  // Ñ
    case 0x80: case 0x87: return 0x2B;  // Ç ç
    case '{': return 0x28; case '}': return 0x2B; case ';': return 0x33;
    case ':': return 0x34; case '_': return 0x35; case '>': return 0x56;
    case 0xA7: case 0xA6: case '\\': return 0x29;  // º ª
    case '@': return 0x03; case '|': return 0x02; case '~': return 0x05;
    case ' ': return 0x39;
    // Vowels written with the dead accent key carry the vowel's scan code.
    case 0xA0: case 0xB5: return 0x1E;  // á Á
    case 0x82: case 0x90: return 0x12;  // é É
    case 0xA1: case 0xD6: return 0x17;  // í Í
    case 0xA2: case 0xE0: return 0x18;  // ó Ó
    case 0xA3: case 0xE9: case 0x81: case 0x9A: return 0x16;  // ú Ú ü Ü
    default: return 0;
  }
}

// Compares byte by byte with tolower, so only letters fold; multi-byte text must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// One character given as UTF-8 (or ASCII), as CP850; -1 when not one.
int SingleCharacter(std::string_view s) {
  // A single byte is taken as it is, with no UTF-8 conversion.
  if (s.size() == 1) return static_cast<uint8_t>(s[0]);
  std::string cp;
  // One UTF-8 character is at most four bytes, so a longer name can't be a single character.
  if (s.empty() || s.size() > 4) return -1;
  // The conversion must succeed and give exactly one CP850 byte.
  if (pc::cp850::FromUtf8(s, &cp) != 0 || cp.size() != 1) return -1;
  return static_cast<uint8_t>(cp[0]);
}

// For example, Key(0x1E, 'a') gives 0x1E61.
uint16_t Key(uint8_t scan, uint8_t ch) { return static_cast<uint16_t>(scan << 8 | ch); }

}  // namespace

uint16_t CharacterKey(uint8_t c) { return Key(ScanOfCharacter(c), c); }

// Letters fold to capitals and give character 0. Digits 1-9 give scan codes 0x78 and up, so '3'
// gives 0x7A00. Anything not handled gives 0.
uint16_t AltKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  if (c >= 'A' && c <= 'Z') return Key(ScanOfCharacter(c), 0);
  if (c >= '1' && c <= '9') return Key(static_cast<uint8_t>(0x78 + c - '1'), 0);
  if (c == '0') return Key(0x81, 0);
  if (c == '-') return Key(0x82, 0);
  if (c == '=') return Key(0x83, 0);
  return 0;
}

uint16_t CtrlKey(uint8_t c) {
  if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 32);
  // A letter gives control character 1-26. For example, 'c' becomes 'C', scan 0x2E and character
  // 3, so the key is 0x2E03.
  if (c >= 'A' && c <= 'Z') return Key(ScanOfCharacter(c), static_cast<uint8_t>(c - 'A' + 1));
  switch (c) {
    case '[': return Key(0x1A, 0x1B);
    case '\\': return Key(0x2B, 0x1C);
    case ']': return Key(0x1B, 0x1D);
    case '6': return Key(0x07, 0x1E);
    case '-': return Key(0x0C, 0x1F);
    default: return 0;
  }
}

uint16_t ExtendedKey(std::string_view name, uint8_t shift_flags) {
  for (const auto& e : kExtended) {
    if (!EqualNoCase(name, e.name)) continue;
    // Alt wins over Ctrl and Ctrl over Shift, so Ctrl-Shift-F1 takes the ctrl column, 0x5E.
    uint8_t scan = (shift_flags & kAltFlag)     ? e.alt
                   : (shift_flags & kCtrlFlag)  ? e.ctrl
                   : (shift_flags & kShiftFlag) ? e.shift
                                                : e.plain;
    // A zero entry, as for Alt-Up, means that key does not exist.
    return scan == 0 ? 0 : Key(scan, 0);
  }
  return 0;
}

uint16_t KeyForName(std::string_view name) {
  // This first pass lets a whole name expand to a modified one, e.g. "BTab" becomes "Shift-Tab"
  // before the prefixes are read.
  for (const auto& a : kAliases)
    if (EqualNoCase(name, a.alias)) name = a.name;
  // A bare character, with no modifier, returns here; for example, "a" gives 0x1E61.
  if (int c = SingleCharacter(name); c >= 0) return CharacterKey(static_cast<uint8_t>(c));

  uint8_t mods = 0;
  for (;;) {
    size_t dash = name.find('-');
    // The loop stops at a name with no dash, a leading dash or a trailing dash. So "Ctrl--" takes
    // Ctrl and leaves "-" as the key, and "-" alone is never split.
    if (dash == std::string_view::npos || dash == 0 || dash + 1 >= name.size()) break;
    std::string_view mod = name.substr(0, dash);
    if (EqualNoCase(mod, "Shift")) mods |= kShiftFlag;
    else if (EqualNoCase(mod, "Ctrl")) mods |= kCtrlFlag;
    else if (EqualNoCase(mod, "Alt")) mods |= kAltFlag;
    else break;
    // An unknown prefix has already ended the loop, so what is left is the rest after known
    // modifiers.
    name = name.substr(dash + 1);
  }
  // Aliases are matched again for the part after the prefixes, so "Ctrl-Return" finds "Enter".
  for (const auto& a : kAliases)
    if (EqualNoCase(name, a.alias)) name = a.name;

  struct Plain {
    const char* name;
    uint16_t key, shift, ctrl, alt;
  };
  // Whole BIOS words per modifier; 0 means the combination gives no key, e.g. Alt-Enter or
  // Ctrl-Tab.
  static constexpr Plain kPlain[] = {
      {"Enter", 0x1C0D, 0x1C0D, 0x1C0A, 0},
      {"Esc", 0x011B, 0x011B, 0x011B, 0},
      {"Tab", 0x0F09, 0x0F00, 0, 0},
      {"Backspace", 0x0E08, 0x0E08, 0x0E7F, 0},
      {"Space", 0x3920, 0x3920, 0x3920, 0x3920},
  };
  for (const auto& p : kPlain) {
    if (!EqualNoCase(name, p.name)) continue;
    return (mods & kAltFlag) ? p.alt : (mods & kCtrlFlag) ? p.ctrl : (mods & kShiftFlag) ? p.shift : p.key;
  }
  // This covers function and cursor-block names with the gathered modifiers.
  if (uint16_t k = ExtendedKey(name, mods); k != 0) return k;
  // A single character reaches here only with modifiers; without them it returned earlier.
  if (int c = SingleCharacter(name); c >= 0 && mods != 0) {
    if (mods & kAltFlag) return AltKey(static_cast<uint8_t>(c));
    if (mods & kCtrlFlag) return CtrlKey(static_cast<uint8_t>(c));
    // The character keeps its unshifted form, so Shift-a gives 'a' with its scan code.
    return CharacterKey(static_cast<uint8_t>(c));  // Shift-a: as typed
  }
  // The name is unknown, or its modifier combination gives no key.
  return 0;
}

}  // namespace pc::internal
