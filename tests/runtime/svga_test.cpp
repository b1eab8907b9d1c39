// The SVGA screen: SVGA.CFG chooses the mode that `mode 1` switches to, and
// frames read from the rig are compared pixel by pixel with frames this
// test builds from the same picture, font and window table.
#include <filesystem>
#include <fstream>
#include <optional>

#include "game_font.h"
#include "pc/bytes.h"
#include "pc/rig.h"
#include "pcx_twk.h"
#include "runtime_fixture.h"
#include "svga.h"
#include "svga_cfg.h"

namespace fs = std::filesystem;

namespace {

constexpr int kPicW = 640, kPicH = 400;

uint8_t PixelAt(int x, int y) { return static_cast<uint8_t>(16 + (x * 7 + y * 3) % 231); }
uint8_t PaletteByte(int i) { return static_cast<uint8_t>((i * 37 + 11) & 0xFC); }

// A 256-colour PCX, each pixel a run of one (from 192 up behind the run mark).
std::vector<uint8_t> Pcx(int w, int h) {
  std::vector<uint8_t> f(128, 0);
  f[0] = 10; f[1] = 5; f[2] = 1; f[3] = 8;
  pc::PutU16(&f[8], static_cast<uint16_t>(w - 1));
  pc::PutU16(&f[10], static_cast<uint16_t>(h - 1));
  f[65] = 1;
  pc::PutU16(&f[66], static_cast<uint16_t>(w));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t v = PixelAt(x, y);
      if (v >= 192) f.push_back(193);
      f.push_back(v);
    }
  f.push_back(12);
  for (int i = 0; i < 768; ++i) f.push_back(PaletteByte(i));
  return f;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Every glyph but the blank differs: ink, shadow and paper from the code
// and the place.
fonts::GameFont TestFont() {
  fonts::GameFont font = fonts::GameFont::Blank(8, 8);
  for (int code = fonts::kFirstCode + 1; code <= fonts::kLastCode; ++code)
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        int k = (code * 7 + x * 3 + y * 5) % 4;
        font.Pixel(fonts::SlotOfCode(static_cast<uint8_t>(code)), x, y) =
            k == 0 ? fonts::kInk : k == 1 ? fonts::kShadow : 0;
      }
  return font;
}

struct Rect {
  uint16_t x0, y0, xf, yf;
};

// W.DAT: the windows given, the others the whole 320x200 screen.
void WriteWindows(std::initializer_list<std::pair<int, Rect>> set) {
  std::vector<uint8_t> b(20 * 8);
  for (int i = 0; i < 20; ++i) {
    Rect r{0, 0, 319, 199};
    for (const auto& [n, rect] : set)
      if (n == i) r = rect;
    pc::PutU16(&b[i * 8], r.x0);
    pc::PutU16(&b[i * 8 + 2], r.y0);
    pc::PutU16(&b[i * 8 + 4], r.xf);
    pc::PutU16(&b[i * 8 + 6], r.yf);
  }
  WriteBytes("ADV/W.DAT", b);
}

class SvgaScreen : public RuntimeTest {
 protected:
  void Media() {
    std::vector<uint8_t> pcx = Pcx(kPicW, kPicH), twk;
    ASSERT_EQ(converters::PcxToTwk(pcx.data(), pcx.size(), &twk), converters::kTeselaOk);
    WriteBytes("ADV/1.TWK", twk);
    WriteBytes("ADV/1.FNT", fonts::GameFontBytes(font_));
  }
  // Plays until process 3 (the answer to "ayuda") has run.
  void Play(pc::rig::Rig* rig) {
    ASSERT_TRUE(rig->Launch("tester", {}, (fs::current_path() / "ADV").string()));
    ASSERT_TRUE(rig->WaitIdle());
    rig->Key("Enter");
    ASSERT_TRUE(rig->WaitIdle());
    rig->Text("ayuda");
    rig->Key("Enter");
    ASSERT_TRUE(rig->WaitIdle());
  }
  // The pixel the screen should show: a blank cell on paper 0 shows the
  // picture (at 0,0), any other its glyph, each font row twice, in the
  // middle of its row of cells.
  uint8_t Expected(pc::rig::Rig& rig, int x, int y, int height) const {
    int c = x / 8, r = y * 25 / height;
    uint8_t ch = rig.CharAt(c + 1, r + 1), attr = rig.AttrAt(c + 1, r + 1);
    uint8_t ink = attr & 15, paper = attr >> 4;
    if (ch == ' ' && paper == 0) return x < kPicW && y < kPicH ? PixelAt(x, y) : 0;
    int top = r * height / 25, span = (r + 1) * height / 25 - top, gy = y - top - (span - 16) / 2;
    if (gy < 0 || gy >= 16 || ch < fonts::kFirstCode || ch > fonts::kLastCode) return paper;
    uint8_t v = font_.Pixel(fonts::SlotOfCode(ch), x % 8, gy / 2);
    return v == fonts::kInk ? ink : v == fonts::kShadow ? 0 : paper;
  }
  fonts::GameFont font_ = TestFont();
};

// The whole 640x400 frame: the picture with its palette, the game's text
// in the game font over it.
TEST_F(SvgaScreen, PictureAndTextFillTheFrame) {
  AddProcess(3, "mode 1\nfont 1\npicat 1 0 0");
  Compile();
  Media();
  pc::rig::Rig rig;
  Play(&rig);
  ASSERT_EQ(rig.FrameWidth(), 640);
  ASSERT_EQ(rig.FrameHeight(), 400);
  EXPECT_EQ(rig.VideoMode(), 0x100);
  const uint8_t* frame = rig.FrameBuffer();
  int text = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 640; ++x) {
      uint8_t want = Expected(rig, x, y, 400);
      ASSERT_EQ(frame[y * 640 + x], want) << x << "," << y << "\n" << rig.Dump();
      text += rig.CharAt(x / 8 + 1, y / 16 + 1) != ' ';
    }
  EXPECT_GT(text, 0) << "the prompt is drawn in the game font";
  for (int i = 0; i < 256; ++i) {
    uint8_t rgb[3];
    rig.Dac(static_cast<uint8_t>(i), &rgb[0], &rgb[1], &rgb[2]);
    for (int k = 0; k < 3; ++k) ASSERT_EQ(rgb[k], PaletteByte(i * 3 + k) >> 2) << i;
  }
  rig.Kill();
}

// A window of W.DAT at its pixel rectangle: cleared in its paper, the
// game's text at its top left corner, the picture around it untouched.
// (The example's own windows, where the game talks, are W.DAT's whole
// 320x200 once `mode` maps them afresh: to the left of it.)
TEST_F(SvgaScreen, TextInAWindowAtItsPixelRectangle) {
  WriteWindows({{5, Rect{320, 96, 479, 191}}});
  AddProcess(3, "mode 1\nfont 1\npicat 1 0 0\nwindow 5\npaper 4\nink 14\ncls\nlet 100 7\nprint 100\nwindow 1");
  Compile();
  Media();
  struct Case {
    const char* what;
    std::vector<uint8_t> cfg;
    int height;
  } cases[] = {{"no SVGA.CFG", {}, 400}, {"VESA 101h", svga::CfgBytes(0x101, 0x4F02, 1), 480}};
  for (const Case& c : cases) {
    if (c.cfg.empty()) fs::remove("ADV/SVGA.CFG");
    else WriteBytes("ADV/SVGA.CFG", c.cfg);
    pc::rig::Rig rig;
    Play(&rig);
    ASSERT_EQ(rig.FrameHeight(), c.height) << c.what;
    const uint8_t* frame = rig.FrameBuffer();
    int glyph_top = c.height == 400 ? 96 : 97;  // 640x480: a 19-row cell, the glyph one row down
    for (int y = 80; y < 210; ++y)
      for (int x = 320; x < 500; ++x) {
        bool inside = x <= 479 && y >= 96 && y <= 191;
        uint8_t want = PixelAt(x, y);
        if (inside) {
          want = 4;
          int gy = y - glyph_top;
          if (x < 328 && gy >= 0 && gy < 16) {
            uint8_t v = font_.Pixel(fonts::SlotOfCode('7'), x - 320, gy / 2);
            want = v == fonts::kInk ? 14 : v == fonts::kShadow ? 0 : 4;
          }
        }
        ASSERT_EQ(frame[y * 640 + x], want) << c.what << ": " << x << "," << y << "\n" << rig.Dump();
      }
    rig.Kill();
  }
}

// SVGA.CFG as VIDSEL writes it chooses the adapter's mode; a damaged one,
// or one no adapter of the list has, leaves the VESA 640x400 default.
TEST_F(SvgaScreen, SvgaCfgChoosesTheMode) {
  AddProcess(3, "mode 1\npicat 1 0 0");
  Compile();
  Media();
  std::vector<uint8_t> cut = svga::CfgBytes(0x101, 0x4F02, 1);
  cut.resize(200);
  struct Case {
    const char* what;
    std::vector<uint8_t> cfg;
    int mode, height;
  } cases[] = {
      {"none", {}, 0x100, 400},
      {"VESA 640x480", svga::CfgBytes(0x101, 0x4F02, 1), 0x101, 480},
      {"Tseng ET-4000", svga::CfgBytes(0x2F, 0, 38), 0x2F, 400},
      {"Genoa 6400, from elsewhere", svga::CfgBytes(0x2E, 0, -1), 0x2E, 480},
      {"S3", svga::CfgBytes(0x201, 0x4F02, 32), 0x201, 480},
      {"cut short", cut, 0x100, 400},
      {"mode 13h", svga::CfgBytes(0x13, 0, -1), 0x100, 400},
  };
  for (const Case& c : cases) {
    if (c.cfg.empty()) fs::remove("ADV/SVGA.CFG");
    else WriteBytes("ADV/SVGA.CFG", c.cfg);
    pc::rig::Rig rig;
    Play(&rig);
    EXPECT_EQ(rig.VideoMode(), c.mode) << c.what;
    EXPECT_EQ(rig.FrameWidth(), 640) << c.what;
    EXPECT_EQ(rig.FrameHeight(), c.height) << c.what;
    EXPECT_EQ(rig.FrameBuffer()[(kPicH - 1) * 640 + kPicW - 1], PixelAt(kPicW - 1, kPicH - 1)) << c.what;
    rig.Kill();
  }
}

// Read in a script as on the screen: a damaged or foreign file is noted
// once and the windows are mapped from the default's 640x400.
TEST_F(SvgaScreen, DamagedSvgaCfgIsNotedAndTheDefaultUsed) {
  WriteWindows({{2, Rect{160, 96, 319, 191}}});
  AddProcess(100, "mode 1\nmode 0\nmode 1");
  Ready();
  std::vector<uint8_t> unknown = svga::CfgBytes(0x5E, 0x4F02, -1), long_file = svga::CfgBytes(0x101, 0x4F02, 1);
  long_file.push_back(0);
  struct Case {
    const char* what;
    std::optional<std::vector<uint8_t>> cfg;
    const char* note;  // "" for none
    int top, rows;     // window 2 in cells
  } cases[] = {
      {"none", std::nullopt, "", 6, 6},
      {"VESA 640x480", svga::CfgBytes(0x101, 0x4F02, 1), "", 5, 5},
      {"empty", std::vector<uint8_t>{}, "0 bytes", 6, 6},
      {"one byte long", long_file, "290 bytes", 6, 6},
      {"a mode of no adapter", unknown, "5Eh", 6, 6},
  };
  for (const Case& c : cases) {
    fs::remove("SVGA.CFG");
    if (c.cfg) WriteBytes("SVGA.CFG", *c.cfg);
    rt::Game fresh(&db_, "..");
    fresh.SetHeadless(true);
    fresh.Reset();
    fresh.RunProcess(100);
    fresh.RunProcess(100);
    EXPECT_EQ(fresh.error(), "") << c.what;
    const rt::TextWindow& w = fresh.screen().Win(2);
    EXPECT_EQ(w.top, c.top) << c.what;
    EXPECT_EQ(w.height, c.rows) << c.what;
    EXPECT_EQ(w.left, 20) << c.what;
    EXPECT_EQ(w.width, 20) << c.what;
    const std::vector<std::string>& n = fresh.media().notes;
    if (*c.note == 0) {
      EXPECT_TRUE(n.empty()) << c.what << ": " << ::testing::PrintToString(n);
      continue;
    }
    ASSERT_EQ(n.size(), 1u) << c.what << ": " << ::testing::PrintToString(n);
    EXPECT_NE(n[0].find("SVGA.CFG"), std::string::npos) << n[0];
    EXPECT_NE(n[0].find(c.note), std::string::npos) << n[0];
    EXPECT_NE(n[0].find("640x400"), std::string::npos) << n[0];
  }
}

}  // namespace
