/*
 * Converts between single-byte DOS text and UTF-8 through one 256-entry table that gives each
 * byte's UTF-8 form. Decoding looks a byte up directly, and encoding searches the same table, so
 * the two directions always agree. A compile-time table uppercases bytes. A strict UTF-8 scanner
 * backs both validation and the editor-text conversion, which reports the line and column of the
 * first character that has no byte of its own.
 */
#include "pc/cp850.h"

#include <array>

namespace pc::cp850 {
namespace {

// Indexed by byte. Every entry is one well-formed UTF-8 sequence, which DecodeUtf8 relies on.
constexpr const char* kGlyphs[256] = {
    " ", "\xe2\x98\xba", "\xe2\x98\xbb", "\xe2\x99\xa5", "\xe2\x99\xa6", "\xe2\x99\xa3", "\xe2\x99\xa0", "\xe2\x80\xa2",  // 00
    "\xe2\x97\x98", "\xe2\x97\x8b", "\xe2\x97\x99", "\xe2\x99\x82", "\xe2\x99\x80", "\xe2\x99\xaa", "\xe2\x99\xab", "\xe2\x98\xbc",  // 08
    "\xe2\x96\xba", "\xe2\x97\x84", "\xe2\x86\x95", "\xe2\x80\xbc", "\xc2\xb6", "\xc2\xa7", "\xe2\x96\xac", "\xe2\x86\xa8",  // 10
    "\xe2\x86\x91", "\xe2\x86\x93", "\xe2\x86\x92", "\xe2\x86\x90", "\xe2\x88\x9f", "\xe2\x86\x94", "\xe2\x96\xb2", "\xe2\x96\xbc",  // 18
    " ", "!", "\x22", "#", "$", "%", "&", "'",  // 20
    "(", ")", "*", "+", ",", "-", ".", "/",  // 28
    "0", "1", "2", "3", "4", "5", "6", "7",  // 30
    "8", "9", ":", ";", "<", "=", ">", "?",  // 38
    "@", "A", "B", "C", "D", "E", "F", "G",  // 40
    "H", "I", "J", "K", "L", "M", "N", "O",  // 48
    "P", "Q", "R", "S", "T", "U", "V", "W",  // 50
    "X", "Y", "Z", "[", "\x5c", "]", "^", "_",  // 58
    "`", "a", "b", "c", "d", "e", "f", "g",  // 60
    "h", "i", "j", "k", "l", "m", "n", "o",  // 68
    "p", "q", "r", "s", "t", "u", "v", "w",  // 70
    "x", "y", "z", "{", "|", "}", "~", "\xe2\x8c\x82",  // 78
    "\xc3\x87", "\xc3\xbc", "\xc3\xa9", "\xc3\xa2", "\xc3\xa4", "\xc3\xa0", "\xc3\xa5", "\xc3\xa7",  // 80
    "\xc3\xaa", "\xc3\xab", "\xc3\xa8", "\xc3\xaf", "\xc3\xae", "\xc3\xac", "\xc3\x84", "\xc3\x85",  // 88
    "\xc3\x89", "\xc3\xa6", "\xc3\x86", "\xc3\xb4", "\xc3\xb6", "\xc3\xb2", "\xc3\xbb", "\xc3\xb9",  // 90
    "\xc3\xbf", "\xc3\x96", "\xc3\x9c", "\xc3\xb8", "\xc2\xa3", "\xc3\x98", "\xc3\x97", "\xc6\x92",  // 98
    "\xc3\xa1", "\xc3\xad", "\xc3\xb3", "\xc3\xba", "\xc3\xb1", "\xc3\x91", "\xc2\xaa", "\xc2\xba",  // A0
    "\xc2\xbf", "\xc2\xae", "\xc2\xac", "\xc2\xbd", "\xc2\xbc", "\xc2\xa1", "\xc2\xab", "\xc2\xbb",  // A8
    "\xe2\x96\x91", "\xe2\x96\x92", "\xe2\x96\x93", "\xe2\x94\x82", "\xe2\x94\xa4", "\xc3\x81", "\xc3\x82", "\xc3\x80",  // B0
    "\xc2\xa9", "\xe2\x95\xa3", "\xe2\x95\x91", "\xe2\x95\x97", "\xe2\x95\x9d", "\xc2\xa2", "\xc2\xa5", "\xe2\x94\x90",  // B8
    "\xe2\x94\x94", "\xe2\x94\xb4", "\xe2\x94\xac", "\xe2\x94\x9c", "\xe2\x94\x80", "\xe2\x94\xbc", "\xc3\xa3", "\xc3\x83",  // C0
    "\xe2\x95\x9a", "\xe2\x95\x94", "\xe2\x95\xa9", "\xe2\x95\xa6", "\xe2\x95\xa0", "\xe2\x95\x90", "\xe2\x95\xac", "\xc2\xa4",  // C8
    "\xc3\xb0", "\xc3\x90", "\xc3\x8a", "\xc3\x8b", "\xc3\x88", "\xc4\xb1", "\xc3\x8d", "\xc3\x8e",  // D0
    "\xc3\x8f", "\xe2\x94\x98", "\xe2\x94\x8c", "\xe2\x96\x88", "\xe2\x96\x84", "\xc2\xa6", "\xc3\x8c", "\xe2\x96\x80",  // D8
    "\xc3\x93", "\xc3\x9f", "\xc3\x94", "\xc3\x92", "\xc3\xb5", "\xc3\x95", "\xc2\xb5", "\xc3\xbe",  // E0
    "\xc3\x9e", "\xc3\x9a", "\xc3\x9b", "\xc3\x99", "\xc3\xbd", "\xc3\x9d", "\xc2\xaf", "\xc2\xb4",  // E8
    "\xc2\xad", "\xc2\xb1", "\xe2\x80\x97", "\xc2\xbe", "\xc2\xb6", "\xc2\xa7", "\xc3\xb7", "\xc2\xb8",  // F0
    "\xc2\xb0", "\xc2\xa8", "\xc2\xb7", "\xc2\xb9", "\xc2\xb3", "\xc2\xb2", "\xe2\x96\xa0", "\xc2\xa0",  // F8
};

// Starts as identity and lifts a to z by 32 (0x71 becomes 0x51). It then maps each listed byte of
// a pair to its partner; every other byte maps to itself.
constexpr std::array<uint8_t, 256> MakeUpper() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  for (int c = 'a'; c <= 'z'; ++c) t[c] = static_cast<uint8_t>(c - 32);
  constexpr uint8_t pairs[][2] = {
      {0x81, 0x9A}, {0x82, 0x90}, {0x83, 0xB6}, {0x84, 0x8E}, {0x85, 0xB7}, {0x86, 0x8F},
      {0x87, 0x80}, {0x88, 0xD2}, {0x89, 0xD3}, {0x8A, 0xD4}, {0x8B, 0xD8}, {0x8C, 0xD7},
      {0x8D, 0xDE}, {0x91, 0x92}, {0x93, 0xE2}, {0x94, 0x99}, {0x95, 0xE3}, {0x96, 0xEA},
      {0x97, 0xEB}, {0x9B, 0x9D}, {0xA0, 0xB5}, {0xA1, 0xD6}, {0xA2, 0xE0}, {0xA3, 0xE9},
      {0xA4, 0xA5}, {0xC6, 0xC7}, {0xD0, 0xD1}, {0xE4, 0xE5}, {0xE7, 0xE8}, {0xEC, 0xED}};
  for (const auto& p : pairs) t[p[0]] = p[1];
  return t;
}
constexpr std::array<uint8_t, 256> kUpper = MakeUpper();

// Does no checking and reads as many bytes as the lead announces, so callers give it only table
// entries and sequences already checked. For example, D0 80 gives (0x10 << 6) | 0x00 = 0x400.
uint32_t DecodeUtf8(const char* s) {
  const auto* u = reinterpret_cast<const unsigned char*>(s);
  if (u[0] < 0x80) return u[0];
  if (u[0] < 0xE0) return ((u[0] & 0x1Fu) << 6) | (u[1] & 0x3Fu);
  if (u[0] < 0xF0) return ((u[0] & 0x0Fu) << 12) | ((u[1] & 0x3Fu) << 6) | (u[2] & 0x3Fu);
  return ((u[0] & 0x07u) << 18) | ((u[1] & 0x3Fu) << 12) | ((u[2] & 0x3Fu) << 6) | (u[3] & 0x3Fu);
}

}  // namespace

// The glyph form of any byte, the low control codes included, unlike the string form below.
const char* ToUtf8(uint8_t c) { return kGlyphs[c]; }

std::string ToUtf8(std::string_view cp850) {
  std::string out;
  out.reserve(cp850.size());
  for (char c : cp850) {
    auto b = static_cast<uint8_t>(c);
    // Inside text (names, arguments) the low codes are characters, not glyphs.
    if (b < 0x20 || b == 0x7F) out.push_back(c);
    else out += kGlyphs[b];
  }
  return out;
}

// ASCII maps to itself. Other code points are searched in the upper half first, then 1 to 0x1F,
// then 0x7F, so where two bytes share a form the upper-half byte is returned; -1 when no byte has
// it.
int FromCodePoint(uint32_t cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  for (int b = 0x80; b < 256; ++b)
    if (DecodeUtf8(kGlyphs[b]) == cp) return b;
  for (int b = 1; b < 0x20; ++b)
    if (DecodeUtf8(kGlyphs[b]) == cp) return b;
  if (cp == DecodeUtf8(kGlyphs[0x7F])) return 0x7F;
  return -1;
}

int FromUtf8(std::string_view utf8, std::string* out, char missing) {
  int bad = 0;
  out->clear();
  size_t i = 0;
  while (i < utf8.size()) {
    auto b = static_cast<unsigned char>(utf8[i]);
    // Length from the lead byte only: a stray continuation byte or a lead of 0xF8 or above gives
    // 0. Overlong forms are not rejected here.
    size_t len = b < 0x80 ? 1 : b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
    bool ok = len != 0 && i + len <= utf8.size();
    for (size_t k = 1; ok && k < len; ++k)
      ok = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
    // Each bad byte becomes one `missing` and the scan moves on by a single byte, so with missing
    // '?' the input a, 0xFF, b gives "a?b" and returns 1.
    if (!ok) {
      out->push_back(missing);
      ++bad;
      ++i;
      continue;
    }
    char buf[5] = {};
    utf8.copy(buf, len, i);
    int c = FromCodePoint(DecodeUtf8(buf));
    // A well-formed sequence that no byte stands for costs one `missing` for the whole sequence.
    if (c < 0) {
      out->push_back(missing);
      ++bad;
    } else {
      out->push_back(static_cast<char>(c));
    }
    i += len;
  }
  return bad;
}

uint8_t DosUpper(uint8_t c) { return kUpper[c]; }

// Returns the sequence's length, or 0 for a malformed one (lead 0x80 to 0xC1 or above 0xF4, a bad
// continuation byte, an overlong form, a surrogate, or a value past 0x10FFFF). Returns -1 when n
// ends before the sequence does. p[0] is read unconditionally, so n must be at least 1.
int Utf8Sequence(const char* p, size_t n, uint32_t* code_point) {
  auto b = [&](size_t i) { return static_cast<uint8_t>(p[i]); };
  uint8_t lead = b(0);
  int len = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (len <= 1) {
    *code_point = lead;
    return len;
  }
  // Keeps the lead's payload bits: 0xFF >> 3 = 0x1F for two bytes, 0x0F for three, 0x07 for four.
  uint32_t cp = lead & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    if (static_cast<size_t>(k) >= n) return -1;
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
    // After two bytes, cp holds the lead bits and six more: ED A0 gives 0x360, whose top bits 0x1B
    // mark a surrogate, and F4 90 gives 0x110, past the last code point.
    if (k == 1) {
      // The second byte settles overlong forms, surrogates and the top.
      if ((len == 3 && cp < 0x20) || (len == 3 && (cp >> 5) == 0x1B) || (len == 4 && cp < 0x10) ||
          (len == 4 && cp > 0x10F))
        return 0;
    }
  }
  *code_point = cp;
  return len;
}

// Empty text is valid. A sequence cut off at the end fails, because Utf8Sequence returns -1 for
// it.
bool ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    uint32_t cp = 0;
    int len = Utf8Sequence(text.data() + i, text.size() - i, &cp);
    if (len <= 0) return false;
    i += static_cast<size_t>(len);
  }
  return true;
}

// line and column count on from the values passed in: column is the code point's position in its
// line and is reset to 0 after each newline. A non-ASCII character with no upper-half byte (one
// that only the low codes show, or none at all) stops the conversion.
std::optional<TextFault> Utf8TextToCp850(std::string_view utf8, std::string* out, int32_t line,
                                         int32_t column) {
  out->clear();
  out->reserve(utf8.size());
  size_t line_start = 0;
  for (size_t i = 0; i < utf8.size();) {
    uint32_t cp = 0;
    int len = Utf8Sequence(utf8.data() + i, utf8.size() - i, &cp);
    if (len <= 0) len = 1, cp = 0xFFFD;  // not valid after all: no form
    i += static_cast<size_t>(len);
    ++column;
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
      if (cp == '\n') {
        ++line;
        column = 0;
        line_start = out->size();
      }
      continue;
    }
    int c = FromCodePoint(cp);
    if (c < 0x80) {
      // Keeps only the complete lines before the fault.
      out->resize(line_start);
      return TextFault{line, column};
    }
    out->push_back(static_cast<char>(c));
  }
  return std::nullopt;
}

// Text with no byte above 0x7F, or that is not valid UTF-8, is taken as DOS text already and left
// untouched with no fault. Otherwise a leading byte order mark is dropped, and the bytes are
// replaced only when every character converts.
std::optional<TextFault> EditorTextToCp850(std::string* bytes) {
  static constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  bool high = false;
  for (char c : *bytes) high |= static_cast<uint8_t>(c) >= 0x80;
  if (!high || !ValidUtf8(*bytes)) return std::nullopt;
  std::string_view in = *bytes;
  if (in.starts_with(kByteOrderMark)) in.remove_prefix(kByteOrderMark.size());
  std::string out;
  if (auto fault = Utf8TextToCp850(in, &out)) return fault;
  *bytes = std::move(out);
  return std::nullopt;
}

// Finds the first place where single-byte text reads as a multi-byte UTF-8 sequence for a
// character the upper half can show, giving its 1-based line and 1-based byte column.
std::optional<TextFault> FirstUtf8Stretch(std::string_view cp850) {
  int32_t line = 1, column = 0;
  for (size_t i = 0; i < cp850.size(); ++i) {
    ++column;
    if (cp850[i] == '\n') {
      ++line;
      column = 0;
      continue;
    }
    uint32_t cp = 0;
    if (static_cast<uint8_t>(cp850[i]) >= 0x80 && Utf8Sequence(cp850.data() + i, cp850.size() - i, &cp) > 1 &&
        FromCodePoint(cp) >= 0x80)
      return TextFault{line, column};
  }
  return std::nullopt;
}

std::string DosUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(kUpper[static_cast<uint8_t>(c)]);
  return out;
}

}  // namespace pc::cp850
