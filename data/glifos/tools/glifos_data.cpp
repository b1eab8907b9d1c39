// GLIFOS.DAT, the font editor's own data, from its readable sources:
// bytes 0-14079 the interface font (a game font of the older form, slot 0's
// top row holding its width as ink), then 14 button pictures of 32x32 bytes,
// column by column (byte 32 x + y), colours of the default palette.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// 220 slots of 64 bytes fill bytes 0-14079; the 14 pictures of 32x32 bytes follow, so the file is
// 28416 bytes.
constexpr int kSlots = 220, kSlotBytes = 64, kPictures = 14, kPictureSide = 32, kButtonSide = 16;
constexpr int kIconSide = 14;
// Palette indices of a button's face, its lit edge and its shaded edge.
constexpr uint8_t kFace = 7, kLight = 15, kDark = 8;

// Ends the program with status 1, so no caller ever continues after a fault.
[[noreturn]] void Fail(const std::string& why) {
  std::fprintf(stderr, "glifos_data: %s\n", why.c_str());
  std::exit(1);
}

std::vector<std::string> Lines(const char* path) {
  std::ifstream in(path);
  if (!in) Fail(std::string("cannot read ") + path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && !line.starts_with("# ")) out.push_back(line);  // pixel rows may begin with #
  return out;
}

// "slot 00" / "char XX U+XXXX", then 8 rows of 6 pixels.
void ReadFont(const char* path, std::vector<uint8_t>* out) {
  std::vector<std::string> lines = Lines(path);
  std::vector<bool> seen(kSlots, false);
  // Each entry is exactly 9 lines, a header and 8 rows, so one stray line shifts every later
  // entry.
  for (size_t i = 0; i < lines.size(); i += 9) {
    std::istringstream head(lines[i]);
    std::string kind, hex;
    head >> kind >> hex;
    // "slot XX" names a slot in hex; "char XX" names a character code, stored at XX-31: char 20
    // (32) goes to slot 1 and char FA (250) to slot 219, the last one.
    int slot = kind == "slot" ? std::stoi(hex, nullptr, 16) : std::stoi(hex, nullptr, 16) - 31;
    if (slot < 0 || slot >= kSlots || i + 8 >= lines.size()) Fail("bad font entry: " + lines[i]);
    // A repeated entry overwrites the earlier one; seen only checks that each slot appears.
    seen[slot] = true;
    for (int y = 0; y < 8; ++y) {
      const std::string& row = lines[i + 1 + y];
      if (row.size() != 6) Fail("font row of " + lines[i] + " is not 6 pixels");
      // Pixel (x, y) of slot s is stored column by column at s*64 + 8x + y; slot 2, x 3, y 5 gives
      // byte 157. The 6 columns fill 48 of the 64 bytes, and the rest stay 0.
      for (int x = 0; x < 6; ++x) {
        uint8_t v = row[x] == '#' ? 1 : row[x] == '+' ? 2 : row[x] == '.' ? 0 : 255;
        if (v == 255) Fail("bad pixel in " + lines[i]);
        (*out)[slot * kSlotBytes + x * 8 + y] = v;
      }
    }
  }
  for (int s = 0; s < kSlots; ++s)
    if (!seen[s]) Fail("font slot " + std::to_string(s) + " missing");
}

using Square = std::array<uint8_t, kButtonSide * kButtonSide>;  // row by row

void ReadPictures(const char* path, std::vector<uint8_t>* out) {
  std::vector<std::string> lines = Lines(path);
  std::map<char, uint8_t> colours;
  std::map<std::string, Square> buttons;
  Square black{};
  // "black", an all-zero square, can be used by pictures without being defined in the file.
  buttons["black"] = black;
  std::vector<bool> seen(kPictures, false);
  for (size_t i = 0; i < lines.size(); ++i) {
    std::istringstream w(lines[i]);
    std::string kind;
    w >> kind;
    if (kind == "colour") {
      std::string key;
      int value;
      w >> key >> value;
      // Only the first character of the key counts, and a later line for the same character
      // replaces its colour.
      colours[key[0]] = static_cast<uint8_t>(value);
    } else if (kind == "button") {
      std::string name;
      w >> name;
      Square sq;
      // A bevel: left and bottom edges dark, then top and right light. Light is written last, so
      // the top-left and bottom-right corners come out light.
      for (int y = 0; y < kButtonSide; ++y)
        for (int x = 0; x < kButtonSide; ++x) {
          uint8_t c = kFace;
          if (x == 0 || y == kButtonSide - 1) c = kDark;
          if (y == 0 || x == kButtonSide - 1) c = kLight;
          sq[y * kButtonSide + x] = c;
        }
      if (i + kIconSide >= lines.size()) Fail("button " + name + " is cut short");
      for (int y = 0; y < kIconSide; ++y) {
        const std::string& row = lines[i + 1 + y];
        if (row.size() != kIconSide) Fail("button " + name + ": a row is not 14 pixels");
        for (int x = 0; x < kIconSide; ++x) {
          auto c = colours.find(row[x]);
          if (c == colours.end()) Fail("button " + name + ": unknown colour " + row[x]);
          // The 14x14 icon goes inside the 1-pixel border at offset (1, 1), leaving the bevel
          // visible on all four sides.
          sq[(y + 1) * kButtonSide + x + 1] = c->second;
        }
      }
      buttons[name] = sq;
      // Skips the icon lines so the loop resumes at the next entry.
      i += kIconSide;
    } else if (kind == "picture") {
      int n;
      std::string part[4];
      // The four buttons form the picture's quarters: 0 top left, 1 top right, 2 bottom left, 3
      // bottom right. Each must be defined earlier in the file.
      w >> n >> part[0] >> part[1] >> part[2] >> part[3];
      if (n < 0 || n >= kPictures) Fail("bad picture number");
      seen[n] = true;
      for (int q = 0; q < 4; ++q) {
        auto b = buttons.find(part[q]);
        if (b == buttons.end()) Fail("picture " + std::to_string(n) + ": no button " + part[q]);
        int ox = (q % 2) * kButtonSide, oy = (q / 2) * kButtonSide;
        // Written column by column after the font: picture n, quarter 3, x 0, y 0 sits at 14080 +
        // 1024n + 16*32 + 16.
        for (int y = 0; y < kButtonSide; ++y)
          for (int x = 0; x < kButtonSide; ++x)
            (*out)[kSlots * kSlotBytes + n * kPictureSide * kPictureSide + (ox + x) * kPictureSide + oy + y] =
                b->second[y * kButtonSide + x];
      }
    } else {
      Fail("unknown line: " + lines[i]);
    }
  }
  for (int n = 0; n < kPictures; ++n)
    if (!seen[n]) Fail("picture " + std::to_string(n) + " missing");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) Fail("usage: glifos_data FONT.txt BUTTONS.txt OUT");
  // The buffer starts zeroed, so any byte neither reader writes stays 0.
  std::vector<uint8_t> out(kSlots * kSlotBytes + kPictures * kPictureSide * kPictureSide, 0);
  ReadFont(argv[1], &out);
  ReadPictures(argv[2], &out);
  std::ofstream f(argv[3], std::ios::binary);
  f.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
  // Checked after the write, so a failure on open and a failure on write are both reported.
  if (!f) Fail(std::string("cannot write ") + argv[3]);
  return 0;
}
