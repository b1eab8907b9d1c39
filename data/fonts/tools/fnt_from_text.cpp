// Builds a text-mode character set file from its readable source:
// 16 header bytes (zero; the environment skips them), then 256 patterns of
// 16 bytes in character-code order, bit 7 the leftmost pixel. 4112 bytes.
//
//   fnt_from_text SOURCE.txt OUT.FNT
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fnt_from_text SOURCE.txt OUT.FNT\n";
    return 2;
  }
  std::ifstream in(argv[1]);
  std::vector<uint8_t> patterns(256 * 16, 0);
  std::vector<bool> seen(256, false);
  std::string line;
  // current is the code of the character being read, or -1 before the first "char" line; row
  // counts the pattern lines it has received so far.
  int current = -1, row = 0, line_number = 0;
  auto fail = [&](const std::string& why) {
    std::cerr << argv[1] << ":" << line_number << ": " << why << "\n";
    return 1;
  };
  while (std::getline(in, line)) {
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.rfind("# ", 0) == 0) continue;  // pixel rows have no space
    if (line.rfind("char ", 0) == 0) {
      // A new header is accepted only once the previous character has all 16 lines; the check
      // after the loop does the same for the last character.
      if (current >= 0 && row != 16) return fail("a character needs 16 lines");
      // Only the two characters after "char " are read, as hex: "char 4F U+004F" gives 79, so any
      // code parsed here lies in 0-255.
      current = static_cast<int>(std::stoul(line.substr(5, 2), nullptr, 16));
      if (current < 0 || current > 255 || seen[current]) return fail("bad or repeated code");
      seen[current] = true;
      row = 0;
      continue;
    }
    // A pixel line needs an open character that still has fewer than 16 lines, and exactly 8
    // pixels.
    if (current < 0 || row >= 16 || line.size() != 8) return fail("expected 8 pixels");
    uint8_t bits = 0;
    for (int x = 0; x < 8; ++x) {
      // Pixel x sets bit 7-x, so "#..#...." gives 0x90.
      if (line[x] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> x));
      else if (line[x] != '.') return fail("pixels are '#' or '.'");
    }
    // Row r of code c lands at byte c*16+r, so the output follows code order whatever the order of
    // the source.
    patterns[static_cast<size_t>(current) * 16 + static_cast<size_t>(row++)] = bits;
  }
  if (current >= 0 && row != 16) return fail("a character needs 16 lines");
  // Every one of the 256 codes must be present, since a partial set would leave unseen characters
  // blank.
  for (int c = 0; c < 256; ++c)
    if (!seen[c]) return fail("character " + std::to_string(c) + " is missing");
  std::ofstream out(argv[2], std::ios::binary);
  std::vector<char> header(16, 0);
  out.write(header.data(), 16);
  out.write(reinterpret_cast<const char*>(patterns.data()), static_cast<std::streamsize>(patterns.size()));
  return out.good() ? 0 : 1;
}
