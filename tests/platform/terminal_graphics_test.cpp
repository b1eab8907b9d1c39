// The terminal's picture protocols, checked by decoding what they send.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "../../platform/frontends/terminal/graphics.h"
#include "../../platform/frontends/terminal/graphics_encode.h"

namespace pc::terminal {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB; 0xFF000000 where nothing was drawn
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
};

// A sixel decoder for what SixelImage writes (and what any sixel writer may).
Picture DecodeSixel(const std::string& s, size_t* used = nullptr) {
  Picture p;
  size_t at = s.find('q');
  EXPECT_EQ(s.compare(0, 2, "\x1bP"), 0);
  size_t end = s.find("\x1b\\", at);
  EXPECT_NE(end, std::string::npos);
  if (used != nullptr) *used = end + 2;
  std::map<int, uint32_t> colours;
  int colour = 0, x = 0, band = 0;
  auto number = [&](size_t* i) {
    int v = 0;
    while (*i < end && std::isdigit(static_cast<unsigned char>(s[*i]))) v = v * 10 + (s[(*i)++] - '0');
    return v;
  };
  auto put = [&](int bits, int count) {
    for (int k = 0; k < count; ++k, ++x)
      for (int y = 0; y < 6; ++y)
        if (bits & (1 << y)) {
          int py = band * 6 + y;
          ASSERT_LT(x, p.width);
          ASSERT_LT(py, p.height) << "a sixel paints below the picture";
          p.rgb[static_cast<size_t>(py * p.width + x)] = colours.at(colour);
        }
  };
  for (size_t i = at + 1; i < end;) {
    char c = s[i];
    if (c == '"') {
      ++i;
      number(&i), ++i, number(&i), ++i;
      p.width = number(&i);
      ++i;
      p.height = number(&i);
      p.rgb.assign(static_cast<size_t>(p.width * p.height), 0xFF000000u);
    } else if (c == '#') {
      ++i;
      colour = number(&i);
      if (i < end && s[i] == ';') {
        ++i;
        EXPECT_EQ(number(&i), 2);
        int v[3];
        for (int& k : v) {
          ++i;
          k = (number(&i) * 255 + 50) / 100;
        }
        colours[colour] = static_cast<uint32_t>(v[0] << 16 | v[1] << 8 | v[2]);
      }
    } else if (c == '!') {
      ++i;
      int n = number(&i);
      put(s[i++] - '?', n);
    } else if (c == '$') {
      x = 0, ++i;
    } else if (c == '-') {
      x = 0, ++band, ++i;
    } else {
      put(c - '?', 1);
      ++i;
    }
  }
  return p;
}

std::vector<uint8_t> Unbase64(const std::string& s) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : s) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const char* d = c == '=' ? nullptr : std::strchr(digits, c);
    if (d == nullptr) continue;
    acc = acc << 6 | static_cast<uint32_t>(d - digits);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
    }
  }
  return out;
}

struct KittyImageSent {
  std::map<std::string, std::string> keys;
  std::vector<uint8_t> data;
};

// The commands of a kitty image, chunks joined; `used` is where it ended.
KittyImageSent DecodeKitty(const std::string& s, size_t from, size_t* used) {
  KittyImageSent img;
  std::string payload;
  size_t at = from;
  for (;;) {
    EXPECT_EQ(s.compare(at, 3, "\x1b_G"), 0);
    size_t semi = s.find(';', at), end = s.find("\x1b\\", at);
    std::string control = s.substr(at + 3, semi - at - 3);
    EXPECT_LE(end - semi - 1, 4096u);
    payload += s.substr(semi + 1, end - semi - 1);
    for (size_t k = 0; k < control.size();) {
      size_t comma = control.find(',', k);
      if (comma == std::string::npos) comma = control.size();
      std::string kv = control.substr(k, comma - k);
      img.keys[kv.substr(0, kv.find('='))] = kv.substr(kv.find('=') + 1);
      k = comma + 1;
    }
    at = end + 2;
    if (img.keys["m"] == "0") break;
  }
  img.data = Unbase64(payload);
  *used = at;
  return img;
}

TEST(TerminalGraphics, SixelDecodesBackToThePixels) {
  uint8_t palette[256][3] = {};
  uint8_t colours[][3] = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}, {0, 51, 102}};
  for (int i = 0; i < 4; ++i) std::memcpy(palette[i * 60], colours[i], 3);
  for (auto [w, h] : {std::pair{13, 6}, {7, 11}, {40, 16}, {1, 1}}) {
    std::vector<uint8_t> index(static_cast<size_t>(w * h));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) index[static_cast<size_t>(y * w + x)] = static_cast<uint8_t>(((x / 3 + y) % 4) * 60);
    std::string out = SixelImage(index.data(), w, h, palette);
    Picture p = DecodeSixel(out);
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* c = palette[index[static_cast<size_t>(y * w + x)]];
        ASSERT_EQ(p.At(x, y), static_cast<uint32_t>(c[0] << 16 | c[1] << 8 | c[2])) << w << "x" << h << " " << x << "," << y;
      }
  }
}

TEST(TerminalGraphics, KittyDecodesBackToThePixelsInChunks) {
  for (auto [w, h] : {std::pair{16, 8}, {64, 40}, {1, 1}}) {
    std::vector<uint8_t> rgb(static_cast<size_t>(w * h * 3));
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
    std::string out = KittyImage(rgb.data(), w, h, 77, 4, 1);
    size_t used = 0;
    KittyImageSent img = DecodeKitty(out, 0, &used);
    EXPECT_EQ(used, out.size());
    EXPECT_EQ(img.keys["a"], "T");
    EXPECT_EQ(img.keys["f"], "24");
    EXPECT_EQ(img.keys["i"], "77");
    EXPECT_EQ(img.keys["s"], std::to_string(w));
    EXPECT_EQ(img.keys["v"], std::to_string(h));
    EXPECT_EQ(img.keys["c"], "4");
    EXPECT_EQ(img.keys["r"], "1");
    EXPECT_EQ(img.data, rgb) << w << "x" << h;
  }
}

TEST(TerminalGraphics, RepliesAreTakenOutAndKeysStay) {
  std::string input = "a\x1b_Gi=31;OK\x1b\\b\x1b[6;20;10t\x1b[?1016;2$yc\x1b[?62;4;22c" "d\x1b[A";
  GraphicsReplies r;
  TakeGraphicsReplies(&input, &r);
  EXPECT_EQ(input, "abcd\x1b[A");
  EXPECT_TRUE(r.kitty);
  EXPECT_TRUE(r.sixel);
  EXPECT_TRUE(r.pixel_mouse);
  EXPECT_EQ(r.cell_width, 10);
  EXPECT_EQ(r.cell_height, 20);
  EXPECT_TRUE(r.done);
  std::string plain = "\x1b_Gi=31;ENOTSUPPORTED\x1b\\\x1b[?1016;0$y\x1b[?1;2c\x1b[6;1";  // cut short at the end
  GraphicsReplies none;
  TakeGraphicsReplies(&plain, &none);
  EXPECT_EQ(plain, "\x1b[6;1");
  EXPECT_FALSE(none.kitty || none.sixel || none.pixel_mouse);
  EXPECT_TRUE(none.done);
  struct Case { const char* forced; GraphicsProtocol want; } cases[] = {
      {nullptr, GraphicsProtocol::kKitty}, {"sixel", GraphicsProtocol::kSixel},
      {"none", GraphicsProtocol::kNone}, {"kitty", GraphicsProtocol::kKitty}};
  for (const Case& c : cases) EXPECT_EQ(ChooseProtocol(c.forced, r), c.want) << (c.forced ? c.forced : "-");
  EXPECT_EQ(ChooseProtocol(nullptr, none), GraphicsProtocol::kNone);
}

// A mode 13h screen: palette of the DAC's 6-bit kind.
struct Screen {
  std::vector<uint8_t> frame = std::vector<uint8_t>(320 * 200, 0);
  uint8_t dac[256][3] = {};
  Screen() {
    for (int i = 0; i < 256; ++i) dac[i][0] = static_cast<uint8_t>(i & 63), dac[i][1] = static_cast<uint8_t>((i * 5) & 63), dac[i][2] = 63;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 320; ++x) frame[static_cast<size_t>(y * 320 + x)] = static_cast<uint8_t>((x ^ y) & 0xFF);
  }
  uint32_t Rgb(int x, int y) const {
    const uint8_t* c = dac[frame[static_cast<size_t>(y * 320 + x)]];
    auto e = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
    return e(c[0]) << 16 | e(c[1]) << 8 | e(c[2]);
  }
};

// Cursor position, then the picture: tile by tile as the terminal gets them.
struct TileSent {
  int row, column;
  size_t at, end;
};
std::vector<TileSent> Tiles(const std::string& out) {
  std::vector<TileSent> tiles;
  for (size_t at = 0; at < out.size();) {
    EXPECT_EQ(out.compare(at, 2, "\x1b["), 0) << at;
    size_t h = out.find('H', at);
    int row = 0, column = 0;
    std::sscanf(out.c_str() + at + 2, "%d;%d", &row, &column);
    size_t end = out.find("\x1b\\", h);
    while (out.compare(h + 1, 3, "\x1b_G") == 0 && out.compare(end + 2, 3, "\x1b_G") == 0 &&
           out.find("m=1", out.rfind("\x1b_G", end)) < end)
      end = out.find("\x1b\\", end + 2);
    tiles.push_back({row, column, h + 1, end + 2});
    at = end + 2;
  }
  return tiles;
}

TEST(TerminalGraphics, KittyScreenSendsOnlyChangedTiles) {
  Screen s;
  GraphicsScreen g;
  g.Start(GraphicsProtocol::kKitty, 10, 20, true);
  std::string first = g.Render(s.frame.data(), s.dac, true);
  std::vector<TileSent> tiles = Tiles(first);
  ASSERT_EQ(tiles.size(), 500u);
  for (const TileSent& t : tiles) {
    size_t used;
    KittyImageSent img = DecodeKitty(first, t.at, &used);
    int x0 = (t.column - 1) * 4, y0 = (t.row - 1) * 8;
    ASSERT_EQ(img.data.size(), 16u * 8 * 3);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) {
        const uint8_t* p = &img.data[static_cast<size_t>((y * 16 + x) * 3)];
        ASSERT_EQ(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]), s.Rgb(x0 + x, y0 + y));
      }
  }
  EXPECT_EQ(g.Render(s.frame.data(), s.dac, true), "");
  // One grid cell of the font editor changes: a handful of tiles go.
  for (int y = 155; y < 163; ++y)
    for (int x = 210; x < 218; ++x) s.frame[static_cast<size_t>(y * 320 + x)] = 15;
  std::string cell = g.Render(s.frame.data(), s.dac, true);
  EXPECT_LT(cell.size(), 4096u);
  std::vector<TileSent> changed = Tiles(cell);
  ASSERT_EQ(changed.size(), 2u);  // columns 208-223 in tile 13, rows 152-167 in tiles 19 and 20
  EXPECT_EQ(changed[0].row, 20);
  EXPECT_EQ(changed[0].column, 13 * 4 + 1);
  int x, y;
  g.MouseFromPixels(400, 250, &x, &y);  // a 800x500 picture over the driver's 640x200
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 100);
  EXPECT_NE(g.Stop().find("a=d"), std::string::npos);
}

TEST(TerminalGraphics, SixelScreenIsScaledToTheCellsAndSentAsOnePicture) {
  Screen s;
  GraphicsScreen g;
  g.Start(GraphicsProtocol::kSixel, 10, 20, false);
  auto expect_picture = [&](std::string out, int row, int column, int columns, int rows) {
    if (rows == 25) {  // from the corner in sixel display mode: no cursor, no scrolling
      ASSERT_EQ(out.compare(0, 6, "\x1b[?80h"), 0);
      ASSERT_EQ(out.compare(out.size() - 6, 6, "\x1b[?80l"), 0);
      out = out.substr(6, out.size() - 12);
    }
    std::vector<TileSent> sent = Tiles(out);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].row, row);
    EXPECT_EQ(sent[0].column, column);
    Picture p = DecodeSixel(out.substr(sent[0].at, sent[0].end - sent[0].at));
    ASSERT_EQ(p.width, columns * 10);
    ASSERT_EQ(p.height, rows * 20);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        uint32_t want = s.Rgb((column - 1) * 4 + x * 4 / 10, (row - 1) * 8 + y * 8 / 20), got = p.At(x, y);
        for (int k = 0; k < 3; ++k)
          ASSERT_NEAR(static_cast<int>((got >> (8 * k)) & 255), static_cast<int>((want >> (8 * k)) & 255), 2)
              << x << "," << y;
      }
  };
  expect_picture(g.Render(s.frame.data(), s.dac, true), 1, 1, 80, 25);
  EXPECT_EQ(g.Render(s.frame.data(), s.dac, true), "");
  s.frame[160 * 320 + 100] = 15;  // tile (6, 20)
  s.frame[150 * 320 + 130] = 15;  // tile (8, 18)
  std::string change = g.Render(s.frame.data(), s.dac, true);
  expect_picture(change, 19, 25, 12, 3);
  EXPECT_LT(change.size(), 30000u);
  // Every eighth change sends the whole screen, as terminals that keep few
  // pictures may have dropped the oldest.
  for (int i = 2; i < 8; ++i) {
    s.frame[10 * 320 + i] = static_cast<uint8_t>(i);
    EXPECT_EQ(Tiles(g.Render(s.frame.data(), s.dac, true)).size(), 1u);
  }
  s.frame[10 * 320] = 9;
  expect_picture(g.Render(s.frame.data(), s.dac, true), 1, 1, 80, 25);
  s.frame[199 * 320 + 300] = 1;  // the bottom row
  expect_picture(g.Render(s.frame.data(), s.dac, true), 1, 1, 80, 25);
}

// An SVGA frame: kitty tiles cover 4 cells by the fewest rows of whole
// pixels, and a change of size clears the old tiles before the new go.
TEST(TerminalGraphics, SvgaFramesGoAsTilesOfTheirOwnSize) {
  struct Case {
    int width, height, tiles, tile_w, tile_h, rows;
  } cases[] = {{640, 480, 100, 32, 96, 5}, {640, 400, 500, 32, 16, 1}, {320, 200, 500, 16, 8, 1}};
  GraphicsScreen g;
  g.Start(GraphicsProtocol::kKitty, 10, 20, false);
  uint8_t dac[256][3];
  for (int i = 0; i < 256; ++i) dac[i][0] = static_cast<uint8_t>(i & 63), dac[i][1] = static_cast<uint8_t>(i >> 2), dac[i][2] = 7;
  bool first = true;
  for (const Case& c : cases) {
    std::vector<uint8_t> frame(static_cast<size_t>(c.width * c.height));
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) frame[static_cast<size_t>(y * c.width + x)] = static_cast<uint8_t>(x * 3 + y * 7);
    std::string out = g.Render(frame.data(), dac, true, c.width, c.height);
    std::string clear = KittyDeleteAll();
    ASSERT_EQ(out.compare(0, clear.size(), clear) == 0, !first) << c.width << "x" << c.height;
    if (!first) out.erase(0, clear.size());
    first = false;
    std::vector<TileSent> tiles = Tiles(out);
    ASSERT_EQ(tiles.size(), static_cast<size_t>(c.tiles));
    for (const TileSent& t : tiles) {
      size_t used;
      KittyImageSent img = DecodeKitty(out, t.at, &used);
      EXPECT_EQ(img.keys["c"], "4");
      EXPECT_EQ(img.keys["r"], std::to_string(c.rows));
      ASSERT_EQ(img.data.size(), static_cast<size_t>(c.tile_w * c.tile_h * 3));
      int x0 = (t.column - 1) / 4 * c.tile_w, y0 = (t.row - 1) / c.rows * c.tile_h;
      for (int y = 0; y < c.tile_h; ++y)
        for (int x = 0; x < c.tile_w; ++x) {
          const uint8_t* p = &img.data[static_cast<size_t>((y * c.tile_w + x) * 3)];
          const uint8_t* want = dac[frame[static_cast<size_t>((y0 + y) * c.width + x0 + x)]];
          ASSERT_EQ(p[0], (want[0] << 2) | (want[0] >> 4)) << x0 + x << "," << y0 + y;
          ASSERT_EQ(p[1], (want[1] << 2) | (want[1] >> 4));
        }
    }
    EXPECT_EQ(g.Render(frame.data(), dac, true, c.width, c.height), "");
    // The bottom right pixel is in the last tile only.
    frame.back() ^= 1;
    std::vector<TileSent> changed = Tiles(g.Render(frame.data(), dac, true, c.width, c.height));
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].row, 26 - c.rows);
    EXPECT_EQ(changed[0].column, 77);
  }
}

TEST(TerminalGraphics, SvgaSixelIsScaledToTheCells) {
  GraphicsScreen g;
  g.Start(GraphicsProtocol::kSixel, 10, 20, false);
  uint8_t dac[256][3];
  for (int i = 0; i < 256; ++i) dac[i][0] = static_cast<uint8_t>(i & 63), dac[i][1] = static_cast<uint8_t>(i >> 2), dac[i][2] = 7;
  for (int height : {480, 400}) {
    std::vector<uint8_t> frame(static_cast<size_t>(640 * height));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 640; ++x) frame[static_cast<size_t>(y * 640 + x)] = static_cast<uint8_t>((x / 8) ^ (y / 16));
    std::string out = g.Render(frame.data(), dac, true, 640, height);
    ASSERT_EQ(out.compare(0, 6, "[?80h"), 0);
    out = out.substr(6, out.size() - 12);
    std::vector<TileSent> sent = Tiles(out);
    ASSERT_EQ(sent.size(), 1u);
    Picture p = DecodeSixel(out.substr(sent[0].at, sent[0].end - sent[0].at));
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 500);
    for (int y = 0; y < p.height; y += 3)
      for (int x = 0; x < p.width; x += 3) {
        const uint8_t* c = dac[frame[static_cast<size_t>((y * height / 500) * 640 + x * 640 / 800)]];
        auto e = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
        uint32_t want = e(c[0]) << 16 | e(c[1]) << 8 | e(c[2]), got = p.At(x, y);
        for (int k = 0; k < 3; ++k)
          ASSERT_NEAR(static_cast<int>((got >> (8 * k)) & 255), static_cast<int>((want >> (8 * k)) & 255), 2)
              << height << ": " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace pc::terminal
