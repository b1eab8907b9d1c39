// Writes the readable source of NORMAL.FNT from Debian console fonts: each
// code page 850 character takes the glyph that the first font able to show
// it maps to the character's Unicode code point (PSF1 fonts with a Unicode
// table, 8 pixels wide, 16 lines high, already uncompressed).
//
//   psf_to_text OUT.txt FONT.psf [MORE.psf ...]
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pc/cp850.h"

namespace {

// One loaded font: glyphs holds its 16-byte patterns back to back, and by_code_point maps a
// Unicode code point to a glyph index.
struct Psf {
  std::string name;
  std::vector<uint8_t> glyphs;  // 16 bytes each
  std::map<uint32_t, int> by_code_point;
};

bool ReadPsf1(const std::string& path, Psf* font) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  // The PSF1 magic is 36h 04h; byte 3 is the glyph height, which must be 16.
  if (b.size() < 4 || b[0] != 0x36 || b[1] != 0x04 || b[3] != 16) return false;
  // Bit 0 of the mode byte selects 512 glyphs instead of 256.
  int count = (b[2] & 0x01) ? 512 : 256;
  size_t table = 4 + static_cast<size_t>(count) * 16;
  // The file must hold every glyph and set a Unicode-table mode bit, otherwise there is no table
  // to map code points.
  if (b.size() < table || !(b[2] & 0x06)) return false;
  font->name = path;
  font->glyphs.assign(b.begin() + 4, b.begin() + static_cast<long>(table));
  int glyph = 0;
  bool in_sequence = false;
  // The table is a run of little-endian 16-bit entries: FFFF closes the current glyph's list and
  // FFFE starts its sequences. The loop stops when the glyphs or the bytes run out.
  for (size_t i = table; i + 1 < b.size() && glyph < count; i += 2) {
    uint16_t v = static_cast<uint16_t>(b[i] | (b[i + 1] << 8));
    if (v == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (v == 0xFFFE) {
      in_sequence = true;  // combining sequences are not single characters
    } else if (!in_sequence) {
      // emplace keeps the first glyph listed for a code point, so a later glyph that claims the
      // same code point does not replace it.
      font->by_code_point.emplace(v, glyph);
    }
  }
  return true;
}

// Pointers that console fonts draw under their geometric-shape names.
const std::map<uint32_t, uint32_t> kAlike = {{0x25BA, 0x25B6}, {0x25C4, 0x25C0}};

// Decodes the first character of well-formed UTF-8 by its lead byte: "é" is C3 A9, giving (3 << 6)
// | 29h = E9h.
uint32_t FirstCodePoint(const char* utf8) {
  auto s = reinterpret_cast<const unsigned char*>(utf8);
  if (s[0] < 0x80) return s[0];
  if ((s[0] & 0xE0) == 0xC0) return ((s[0] & 0x1Fu) << 6) | (s[1] & 0x3Fu);
  if ((s[0] & 0xF0) == 0xE0) return ((s[0] & 0x0Fu) << 12) | ((s[1] & 0x3Fu) << 6) | (s[2] & 0x3Fu);
  return ((s[0] & 0x07u) << 18) | ((s[1] & 0x3Fu) << 12) | ((s[2] & 0x3Fu) << 6) | (s[3] & 0x3Fu);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: psf_to_text OUT.txt FONT.psf [MORE.psf ...]\n";
    return 2;
  }
  std::vector<Psf> fonts;
  // Fonts are kept in command-line order, and that order is their priority.
  for (int i = 2; i < argc; ++i) {
    Psf f;
    if (!ReadPsf1(argv[i], &f)) {
      std::cerr << argv[i] << ": not an 8x16 PSF1 font with a Unicode table\n";
      return 1;
    }
    fonts.push_back(std::move(f));
  }
  std::ostringstream out;
  out << "# NORMAL.FNT, the kit's 8x16 text character set in code page 850 order.\n"
      << "# Each character: a line \"char XX U+XXXX\", then 16 lines of 8 pixels,\n"
      << "# '#' lit and '.' dark, top line first. Made by data/fonts/tools/psf_to_text\n"
      << "# from Debian console fonts (package console-setup-linux):";
  for (int i = 2; i < argc; ++i) {
    std::string base = argv[i];
    out << ' ' << base.substr(base.find_last_of('/') + 1);
  }
  out << "\n";
  int missing = 0;
  for (int c = 0; c < 256; ++c) {
    // Code 0 takes the glyph of U+0020; every other code takes the code point of its code page 850
    // character.
    uint32_t cp = c == 0 ? 0x20 : FirstCodePoint(pc::cp850::ToUtf8(static_cast<uint8_t>(c)));
    const uint8_t* glyph = nullptr;
    for (const Psf& f : fonts) {
      auto it = f.by_code_point.find(cp);
      // The kAlike substitute is tried only when this font lacks the code point itself, so an
      // exact glyph in any font beats a lookalike in the same font.
      if (it == f.by_code_point.end() && kAlike.count(cp)) it = f.by_code_point.find(kAlike.at(cp));
      if (it != f.by_code_point.end()) {
        glyph = &f.glyphs[static_cast<size_t>(it->second) * 16];
        break;
      }
    }
    char head[32];
    std::snprintf(head, sizeof head, "char %02X U+%04X\n", c, cp);
    out << head;
    // A character no font can show is reported and written as 16 dark lines, and the run ends with
    // exit code 3 although the file is still written.
    if (glyph == nullptr) {
      std::cerr << "no glyph for " << head;
      ++missing;
    }
    for (int line = 0; line < 16; ++line) {
      uint8_t bits = glyph != nullptr ? glyph[line] : 0;
      // Bit 7 is the leftmost pixel, matching what fnt_from_text reads back.
      for (int x = 0; x < 8; ++x) out << ((bits & (0x80 >> x)) ? '#' : '.');
      out << '\n';
    }
  }
  // The whole text is built in memory and written in one go at the end.
  std::ofstream(argv[1], std::ios::binary) << out.str();
  return missing == 0 ? 0 : 3;
}
