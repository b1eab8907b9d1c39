// Draws the example adventure's media sources, which the build then turns
// into the adventure's files with the kit's own converters:
//
//   CASA.PCX     the garden and the house, 320x80, 256 colours  (tesela)
//   LLAVE.PCX    the iron key lying on the grass, 16x7          (tesela /I)
//   PUERTA.VOC   the creak of the door, 8-bit mono              (ruidos)
//   LETRAS.FNT   a Set Designer II set of 8 rows: the kit's 5x8
//                letters of the font editor, slanted            (fuenconv)
//   CANCION.SBP  the song as a composer project, from a score   (pautas)
//   CANCION.SBM  the same song as the composer exports it (F5)
//
//   example_media <score> <font editor letters> <output folder>
//
// Everything is computed, no random source: the same files every build.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "pc/bytes.h"
#include "song.h"

namespace fs = std::filesystem;

namespace {

struct Fault {
  std::string what;
};

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Fault{p.string() + ": cannot write"};
}

std::vector<std::string> ReadLines(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw Fault{p.string() + ": cannot read"};
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// ---- Pictures --------------------------------------------------------------

struct Rgb {
  int r, g, b;  // 0-255
};

struct Image {
  int width, height;
  std::vector<uint8_t> pixels;
  Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h, 0) {}
  void Set(int x, int y, uint8_t c) {
    if (x >= 0 && x < width && y >= 0 && y < height) pixels[static_cast<size_t>(y) * width + x] = c;
  }
  void Fill(int x0, int y0, int x1, int y1, uint8_t c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Set(x, y, c);
  }
};

// An 8-bit single-plane PCX as paint programs write it: run-length coded
// rows of an even byte count, then the 256-colour palette behind 0Ch.
std::vector<uint8_t> PcxBytes(const Image& img, const std::vector<Rgb>& palette) {
  pc::ByteWriter w;
  const int line = (img.width + 1) & ~1;
  w.U8(10);  // ZSoft
  w.U8(5);   // version with a 256-colour palette
  w.U8(1);   // run-length coded
  w.U8(8);   // bits per pixel
  w.U16(0);
  w.U16(0);
  w.U16(static_cast<uint16_t>(img.width - 1));
  w.U16(static_cast<uint16_t>(img.height - 1));
  w.U16(72);
  w.U16(72);
  for (int i = 0; i < 48; ++i) w.U8(0);
  w.U8(0);
  w.U8(1);  // planes
  w.U16(static_cast<uint16_t>(line));
  w.U16(1);  // colour palette
  while (w.bytes().size() < 128) w.U8(0);
  for (int y = 0; y < img.height; ++y) {
    std::vector<uint8_t> row(img.pixels.begin() + static_cast<ptrdiff_t>(y) * img.width,
                             img.pixels.begin() + static_cast<ptrdiff_t>(y + 1) * img.width);
    row.resize(static_cast<size_t>(line), 0);
    for (size_t i = 0; i < row.size();) {
      size_t n = 1;
      while (i + n < row.size() && row[i + n] == row[i] && n < 63) ++n;
      if (n > 1 || row[i] >= 192) w.U8(static_cast<uint8_t>(192 + n));
      w.U8(row[i]);
      i += n;
    }
  }
  w.U8(12);
  for (int i = 0; i < 256; ++i) {
    Rgb c = i < static_cast<int>(palette.size()) ? palette[static_cast<size_t>(i)] : Rgb{0, 0, 0};
    w.U8(static_cast<uint8_t>(c.r));
    w.U8(static_cast<uint8_t>(c.g));
    w.U8(static_cast<uint8_t>(c.b));
  }
  return w.bytes();
}

// Colours 0-15 stay the text screen's, so the windows' ink and paper look
// the same over the picture; the picture paints with 16 and up.
enum : uint8_t {
  kSky = 16,       // 16-39, dark to light
  kSkySteps = 24,
  kSun = 40,
  kSunEdge = 41,
  kGrass = 42,     // 42-45, four greens
  kWeed = 46,
  kFlowerRed = 47,
  kFlowerYellow = 48,
  kWall = 49,
  kWallShade = 50,
  kRoof = 51,
  kRoofShade = 52,
  kWood = 53,
  kWoodDark = 54,
  kGlass = 55,
  kFrame = 56,
  kPath = 57,
  kPathShade = 58,
  kLeaves = 59,    // 59-61, three greens
  kTrunk = 62,
  kIron = 63,
  kIronLight = 64,
  kIronDark = 65,
  kChimney = 66,
};

std::vector<Rgb> Palette() {
  std::vector<Rgb> p = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                        {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                        {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                        {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};
  for (int i = 0; i < kSkySteps; ++i)
    p.push_back({40 + i * 110 / kSkySteps, 80 + i * 120 / kSkySteps, 150 + i * 100 / kSkySteps});
  p.push_back({255, 236, 140});  // sun
  p.push_back({250, 200, 90});
  for (Rgb g : {Rgb{40, 110, 30}, Rgb{55, 130, 40}, Rgb{70, 150, 50}, Rgb{90, 170, 60}}) p.push_back(g);
  p.push_back({110, 120, 40});   // weeds
  p.push_back({210, 40, 50});    // flowers
  p.push_back({240, 210, 60});
  p.push_back({220, 200, 160});  // wall
  p.push_back({180, 160, 125});
  p.push_back({150, 50, 40});    // roof
  p.push_back({110, 35, 30});
  p.push_back({120, 75, 40});    // door
  p.push_back({80, 50, 25});
  p.push_back({120, 170, 210});  // glass
  p.push_back({240, 240, 230});  // window frame
  p.push_back({180, 170, 150});  // path
  p.push_back({145, 135, 120});
  for (Rgb g : {Rgb{25, 80, 30}, Rgb{40, 105, 40}, Rgb{60, 130, 50}}) p.push_back(g);
  p.push_back({95, 65, 35});     // trunk
  p.push_back({120, 120, 130});  // iron
  p.push_back({190, 190, 200});
  p.push_back({60, 60, 70});
  p.push_back({130, 60, 50});    // chimney
  return p;
}

// A fixed hash for texture, so every build draws the same grass.
uint32_t Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

constexpr int kHouseLeft = 150, kHouseRight = 262, kWallTop = 34, kGround = 52;

Image DrawGarden() {
  Image img(320, 80);
  for (int y = 0; y < kGround; ++y) {
    uint8_t c = static_cast<uint8_t>(kSky + std::min(kSkySteps - 1, y * kSkySteps / kGround));
    img.Fill(0, y, 319, y, c);
  }
  // The sun behind the left of the sky.
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 60; ++x) {
      int dx = x - 26, dy = y - 12, d = dx * dx + dy * dy;
      if (d <= 64) img.Set(x, y, kSun);
      else if (d <= 90) img.Set(x, y, kSunEdge);
    }
  // Grass, greener near the front, with tufts of weeds: an untended garden.
  for (int y = kGround; y < 80; ++y)
    for (int x = 0; x < 320; ++x) {
      uint32_t h = Hash(x, y);
      int shade = std::min(3, (y - kGround) * 4 / (80 - kGround) + static_cast<int>(h % 3) - 1);
      img.Set(x, y, static_cast<uint8_t>(kGrass + std::max(0, shade)));
    }
  for (int x = 2; x < 320; x += 3) {
    uint32_t h = Hash(x, 999);
    if (h % 4 != 0) continue;
    int base = kGround + 4 + static_cast<int>(h % 24), tall = 3 + static_cast<int>(h / 7 % 5);
    for (int t = 0; t < tall; ++t) img.Set(x + (t > tall / 2 ? 1 : 0), base - t, kWeed);
    if (h % 5 == 0) img.Set(x + 1, base - tall, h % 2 ? kFlowerRed : kFlowerYellow);
  }
  // The path from the door to the front.
  for (int y = kGround + 2; y < 80; ++y) {
    int half = 7 + (y - kGround) / 2;
    for (int x = 206 - half; x <= 206 + half; ++x)
      img.Set(x, y, Hash(x / 4, y / 3) % 5 == 0 ? kPathShade : kPath);
  }
  // The house: chimney, roof, wall, windows, door.
  img.Fill(236, 8, 243, 24, kChimney);
  for (int y = 10; y < kWallTop; ++y) {
    int half = (y - 10) * 68 / (kWallTop - 10);
    for (int x = 206 - half; x <= 206 + half; ++x) img.Set(x, y, (x + y) % 6 == 0 ? kRoofShade : kRoof);
  }
  img.Fill(kHouseLeft, kWallTop, kHouseRight, kGround + 1, kWall);
  img.Fill(kHouseLeft, kWallTop, kHouseRight, kWallTop + 1, kWallShade);
  for (int wx : {160, 232}) {
    img.Fill(wx, 38, wx + 20, 48, kFrame);
    img.Fill(wx + 1, 39, wx + 19, 47, kGlass);
    img.Fill(wx + 10, 39, wx + 10, 47, kFrame);
    img.Fill(wx + 1, 43, wx + 19, 43, kFrame);
  }
  img.Fill(198, 38, 214, kGround + 1, kWoodDark);
  img.Fill(199, 39, 213, kGround + 1, kWood);
  for (int x = 202; x <= 210; x += 4) img.Fill(x, 40, x, kGround, kWoodDark);
  img.Set(211, 46, kIronLight);
  // An old tree on the left.
  img.Fill(60, 30, 66, 70, kTrunk);
  for (int y = 0; y < 46; ++y)
    for (int x = 24; x < 104; ++x) {
      int dx = x - 63, dy = y - 22, d = dx * dx * 2 / 3 + dy * dy * 2;
      if (d > 900 + static_cast<int>(Hash(x, y) % 160)) continue;
      int shade = (dx + dy < -8) ? 2 : (dx + dy > 14) ? 0 : 1;
      img.Set(x, y, static_cast<uint8_t>(kLeaves + shade));
    }
  return img;
}

// The key as it lies in the grass; '.' is transparent.
Image DrawKey() {
  const char* const rows[] = {
      ".oooo...........",
      "o....o..........",
      "o.##.ollllllllll",
      "o.##.oxxxxxxoxox",
      "o....o......o.o.",
      ".oooo...........",
      "................",
  };
  Image img(16, 7);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 16; ++x) {
      char c = rows[y][x];
      img.Set(x, y, c == 'o' ? kIron : c == 'l' ? kIronLight : c == 'x' ? kIronDark : c == '#' ? kGrass + 1 : 0);
    }
  return img;
}

// ---- The door's creak -------------------------------------------------------

// A Creative Voice File with one block of 8-bit unsigned samples.
std::vector<uint8_t> VocBytes(const std::vector<uint8_t>& samples, uint8_t time_constant) {
  pc::ByteWriter w;
  for (char c : std::string_view("Creative Voice File\x1A")) w.U8(static_cast<uint8_t>(c));
  w.U16(26);
  w.U16(0x010A);
  w.U16(static_cast<uint16_t>(0x1234 + ~0x010A));
  uint32_t length = static_cast<uint32_t>(samples.size()) + 2;
  w.U8(1);
  w.U8(static_cast<uint8_t>(length & 0xFF));
  w.U8(static_cast<uint8_t>((length >> 8) & 0xFF));
  w.U8(static_cast<uint8_t>((length >> 16) & 0xFF));
  w.U8(time_constant);
  w.U8(0);  // 8-bit, uncompressed
  for (uint8_t s : samples) w.U8(s);
  w.U8(0);  // terminator block
  return w.bytes();
}

// Hinges that stick and give: a rough tone that wavers and slides down.
std::vector<uint8_t> Creak(int rate) {
  const int n = rate * 7 / 10;
  std::vector<uint8_t> out;
  double phase = 0;
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / rate;
    double pitch = 420 - 180 * t + 60 * std::sin(2 * M_PI * 7 * t);
    phase += pitch / rate;
    double saw = 2 * (phase - std::floor(phase)) - 1;
    double stick = 0.6 + 0.4 * std::sin(2 * M_PI * 23 * t);  // the judder of the hinge
    double envelope = std::min(1.0, t * 30) * std::min(1.0, (0.7 - t) * 8);
    double v = saw * stick * envelope;
    out.push_back(static_cast<uint8_t>(std::clamp(128 + static_cast<int>(v * 90), 0, 255)));
  }
  return out;
}

// ---- The letters -----------------------------------------------------------

// A Set Designer II set, 8 rows: the font editor's letters (ink only; the
// set has no shadow), the upper half leaning one pixel to the right.
std::vector<uint8_t> LettersSet(const fs::path& letters) {
  std::vector<uint8_t> set(16 + 256 * 8, 0);
  const std::string sign = "VXR ejemplo";
  std::copy(sign.begin(), sign.end(), set.begin());
  std::vector<std::string> lines = ReadLines(letters);
  int glyphs = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("char ", 0) != 0) continue;
    int code = std::stoi(lines[i].substr(5, 2), nullptr, 16);
    if (i + 8 >= lines.size()) throw Fault{letters.string() + ": glyph " + lines[i] + " cut short"};
    for (int y = 0; y < 8; ++y) {
      const std::string& row = lines[i + 1 + static_cast<size_t>(y)];
      uint8_t bits = 0;
      for (size_t x = 0; x < row.size() && x < 8; ++x)
        if (row[x] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> x));
      if (y < 4) bits = static_cast<uint8_t>(bits >> 1);
      set[16 + static_cast<size_t>(code) * 8 + static_cast<size_t>(y)] = bits;
    }
    ++glyphs;
  }
  if (glyphs < 200) throw Fault{letters.string() + ": only " + std::to_string(glyphs) + " letters"};
  return set;
}

// ---- The song ---------------------------------------------------------------

// The score: "tempo N", "canal C instrumento I", then one line per row of
// the composer's grid, a cell per channel: a note as PAUTAS shows it (name
// and octave: C#4, D4 ... B4, C4 for the C after B4), "-" the note above
// goes on, "." silence. Rows fill page after page, 64 rows each.
music::Song ReadScore(const fs::path& score) {
  static const std::map<std::string, uint8_t> kNotes = {
      {"C#", 1}, {"D", 2}, {"D#", 3}, {"E", 4}, {"F", 5}, {"F#", 6},
      {"G", 7},  {"G#", 8}, {"A", 9}, {"A#", 10}, {"B", 11}, {"C", 12}};
  music::Song song;
  std::vector<std::string> lines = ReadLines(score);
  int row = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string where = score.filename().string() + ":" + std::to_string(i + 1);
    std::istringstream words(lines[i]);
    std::string first;
    if (!(words >> first) || first[0] == ';') continue;
    if (first == "tempo") {
      int t = 0;
      if (!(words >> t) || t < 1 || t > 255) throw Fault{where + ": tempo 1-255"};
      song.tempo = static_cast<uint8_t>(t);
      continue;
    }
    if (first == "canal") {
      int c = 0, n = 0;
      std::string word;
      if (!(words >> c >> word >> n) || word != "instrumento" || c < 1 || c > 9 || n < 0 || n > 255)
        throw Fault{where + ": canal 1-9 instrumento N"};
      song.instruments[static_cast<size_t>(c - 1)] = static_cast<uint8_t>(n);
      continue;
    }
    int page = row / music::kRows;
    if (page >= music::kMaxPatterns) throw Fault{where + ": too many rows"};
    if (!song.patterns[static_cast<size_t>(page + 1)]) song.patterns[static_cast<size_t>(page + 1)] = std::make_unique<music::Pattern>();
    song.pages[static_cast<size_t>(page)] = static_cast<uint8_t>(page + 1);
    song.last_page = static_cast<uint8_t>(page);
    music::Pattern& p = *song.patterns[static_cast<size_t>(page + 1)];
    int channel = 1;
    for (std::string cell = first;; ++channel) {
      if (channel > music::kChannels) throw Fault{where + ": more than 9 channels"};
      if (cell == ".") {
        p.Set(channel, row % music::kRows + 1, {music::kNoteSilence, music::kNoteSilence});
      } else if (cell != "-") {
        size_t digit = cell.find_first_of("0123456789");
        auto note = kNotes.find(cell.substr(0, digit));
        if (digit == std::string::npos || note == kNotes.end() || digit + 1 != cell.size())
          throw Fault{where + ": not a note: " + cell};
        p.Set(channel, row % music::kRows + 1, {static_cast<uint8_t>(cell[digit] - '0'), note->second});
      }
      if (!(words >> cell) || cell[0] == ';') break;
    }
    ++row;
  }
  if (row == 0) throw Fault{score.string() + ": no rows"};
  return song;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: example_media <score> <font editor letters> <output folder>\n";
    return 2;
  }
  try {
    fs::path out = argv[3];
    fs::create_directories(out);
    const std::vector<Rgb> palette = Palette();
    WriteAll(out / "CASA.PCX", PcxBytes(DrawGarden(), palette));
    WriteAll(out / "LLAVE.PCX", PcxBytes(DrawKey(), palette));
    // Time constant 165: 1000000 / (256 - 165), about 11 kHz.
    const uint8_t tc = 165;
    WriteAll(out / "PUERTA.VOC", VocBytes(Creak(1000000 / (256 - tc)), tc));
    WriteAll(out / "LETRAS.FNT", LettersSet(argv[2]));
    music::Song song = ReadScore(argv[1]);
    WriteAll(out / "CANCION.SBP", music::ProjectBytes(song));
    WriteAll(out / "CANCION.SBM", music::SbmBytes(song));
  } catch (const Fault& f) {
    std::cerr << f.what << "\n";
    return 1;
  }
  return 0;
}
