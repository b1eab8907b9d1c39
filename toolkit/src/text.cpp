/*
 * Byte-wise text helpers: case mapping that also covers a fixed set of single-byte accented
 * letters, right padding with spaces, a signed 32-bit integer parser with optional hexadecimal,
 * and a shared string of blanks. Each function works on its own copy or view, and only Blanks
 * keeps state, a string built once.
 */
#include "toolkit/text.h"

#include <limits>

namespace tk {

// Each byte is mapped on its own. Accented lowercase vowels with no capital entry become plain
// ASCII capitals, so LowerSpanish cannot give the accent back.
std::string UpperSpanish(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case 0x81: c = 0x9A; break;  // ü → Ü
      case 0x82: c = 'E'; break;   // é
      case 0x87: c = 0x80; break;  // ç → Ç
      case 0xA0: c = 'A'; break;   // á
      case 0xA1: c = 'I'; break;   // í
      case 0xA2: c = 'O'; break;   // ó
      case 0xA3: c = 'U'; break;   // ú
      case 0xA4: c = 0xA5; break;  // ñ → Ñ
      default:
        if (c >= 'a' && c <= 'z') c = static_cast<uint8_t>(c - 'a' + 'A');
    }
    ch = static_cast<char>(c);
  }
  return out;
}

// Only the three capitals listed here get their accented lowercase back; 'E' becomes 'e', never an
// accented byte.
std::string LowerSpanish(std::string_view text) {
  std::string out(text);
  for (char& ch : out) {
    auto c = static_cast<uint8_t>(ch);
    switch (c) {
      case 0xA5: c = 0xA4; break;  // Ñ → ñ
      case 0x80: c = 0x87; break;  // Ç → ç
      case 0x9A: c = 0x81; break;  // Ü → ü
      default:
        if (c >= 'A' && c <= 'Z') c = static_cast<uint8_t>(c - 'A' + 'a');
    }
    ch = static_cast<char>(c);
  }
  return out;
}

// Never truncates: text already as long as width, or longer, comes back whole.
std::string PadRight(std::string_view text, size_t width) {
  std::string out(text);
  if (out.size() < width) out.append(width - out.size(), ' ');
  return out;
}

// Accepts leading spaces, one sign, an optional '$' for hexadecimal, then one or more digits. Any
// other byte, trailing spaces included, gives the default NumberRead. Example: "-$80000000"
// reaches magnitude 2^31, which equals the negative limit and gives the int32 minimum, while
// "$80000000" is rejected.
NumberRead ReadNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  }
  // The magnitude may reach 2^31 only for a negative number.
  const int64_t limit = negative ? int64_t{1} << 31 : (int64_t{1} << 31) - 1;
  int64_t magnitude = 0;
  size_t digits = 0;
  for (; i < text.size(); ++i, ++digits) {
    char c = text[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return {};
    // Checking after every digit keeps magnitude under 2^31 * 16 + 15, well inside int64, so it
    // cannot overflow before the limit test.
    magnitude = magnitude * base + d;
    if (magnitude > limit) return {};
  }
  if (digits == 0) return {};
  // Negating a magnitude of 2^31 gives -2^31, which still fits int32.
  return {static_cast<int32_t>(negative ? -magnitude : magnitude), true};
}

// Built on the first call, so the returned view stays valid for the rest of the program.
std::string_view Blanks() {
  static const std::string blanks(255, ' ');
  return blanks;
}

}  // namespace tk
