// Pictures (TWK and GRF) and the graphics screen: the readers against
// tesela's own output, their refusals, and a frame on the rig compared pixel
// by pixel with one made from the same picture and font.
#include <filesystem>
#include <fstream>

#include "game_font.h"
#include "pc/rig.h"
#include "pcx_twk.h"
#include "pictures.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 16, kH = 8;

uint8_t PixelAt(int x, int y) { return static_cast<uint8_t>(16 + (x * 7 + y * 3) % 200); }

// A 256-colour PCX of kW x kH, each pixel coded as a run of one (values
// from 192 up need the run mark).
std::vector<uint8_t> Pcx() {
  std::vector<uint8_t> f(128, 0);
  f[0] = 10; f[1] = 5; f[2] = 1; f[3] = 8;
  f[8] = kW - 1; f[10] = kH - 1;
  f[65] = 1; f[66] = kW;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t v = PixelAt(x, y);
      if (v >= 192) f.push_back(193);
      f.push_back(v);
    }
  f.push_back(12);
  for (int i = 0; i < 768; ++i) f.push_back(static_cast<uint8_t>((i * 5) & 0xFC));
  return f;
}

std::vector<uint8_t> Twk() {
  std::vector<uint8_t> pcx = Pcx(), twk;
  EXPECT_EQ(converters::PcxToTwk(pcx.data(), pcx.size(), &twk), converters::kTeselaOk);
  return twk;
}

std::vector<uint8_t> Grf() {
  std::vector<uint8_t> g = Pcx();
  g[0] = 'V'; g[1] = 'X'; g[2] = 'R';
  return g;
}

void ExpectThePicture(const rt::Picture& p) {
  ASSERT_EQ(p.width, kW);
  ASSERT_EQ(p.height, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(p.pixels[y * kW + x], PixelAt(x, y)) << x << "," << y;
  for (int i = 0; i < 768; ++i) ASSERT_EQ(p.palette[i], ((i * 5) & 0xFC) >> 2) << i;
}

}  // namespace

TEST(PictureReaders, TwkAndGrfGiveThePcxPicture) {
  rt::Picture p;
  std::vector<uint8_t> twk = Twk(), grf = Grf();
  ASSERT_EQ(rt::DecodeTwk(twk.data(), twk.size(), &p), "");
  ExpectThePicture(p);
  rt::Picture q;
  ASSERT_EQ(rt::DecodeGrf(grf.data(), grf.size(), &q), "");
  ExpectThePicture(q);
}

TEST(PictureReaders, DamagedPicturesAreRefusedWithAReason) {
  std::vector<uint8_t> twk = Twk(), grf = Grf(), pcx = Pcx();
  std::vector<uint8_t> cut(twk.begin(), twk.end() - 1), wrong = twk, empty = twk, narrow = grf;
  wrong[0] = 2;
  empty[1] = empty[2] = 0;
  narrow[8] = 5;  // six pixels wide
  struct Case { const char* what; std::vector<uint8_t> bytes; bool grf; const char* why; };
  const Case cases[] = {
      {"truncated TWK", cut, false, "incompleto"},
      {"another format byte", wrong, false, "no es un dibujo TWK"},
      {"no width", empty, false, "medidas"},
      {"a header alone", std::vector<uint8_t>(twk.begin(), twk.begin() + 5), false, "incompleto"},
      {"never marked", pcx, true, "sin marcar"},
      {"width not a multiple of 4", narrow, true, "4"},
      {"a GRF cut short", std::vector<uint8_t>(grf.begin(), grf.begin() + 200), true, "incompleto"},
  };
  for (const Case& c : cases) {
    rt::Picture p;
    p.width = 99;
    std::string why = c.grf ? rt::DecodeGrf(c.bytes.data(), c.bytes.size(), &p)
                            : rt::DecodeTwk(c.bytes.data(), c.bytes.size(), &p);
    EXPECT_NE(why.find(c.why), std::string::npos) << c.what << ": " << why;
    EXPECT_EQ(p.width, 99) << c.what;  // left as it was
  }
}

class MediaNotes : public RuntimeTest {};

// Missing or damaged media are noted once each, and the game goes on.
TEST_F(MediaNotes, EachMissingFileIsNotedOnce) {
  constexpr int kFirst = 100;
  AddProcess(kFirst, "picture 5\ndisplay 1\nfont 3\nsound 4\nlet 100 9");
  rt::Game& g = Ready();
  g.RunProcess(kFirst);
  g.RunProcess(kFirst);
  EXPECT_EQ(g.error(), "");
  EXPECT_EQ(g.state().flags[100], 9);
  const std::vector<std::string>& n = g.media().notes;
  ASSERT_EQ(n.size(), 4u) << ::testing::PrintToString(n);
  EXPECT_NE(n[0].find("5.TWK"), std::string::npos);
  EXPECT_NE(n[1].find("no hay dibujo"), std::string::npos);
  EXPECT_NE(n[2].find("3.FNT"), std::string::npos);
  EXPECT_NE(n[3].find("4.SFX"), std::string::npos);
}

class GraphicsOnRig : public RuntimeTest {};

// The picture at the top left with its palette, and "7" in the adventure's
// font over it: the cell of the character is drawn, the blank one beside it
// lets the picture through.
TEST_F(GraphicsOnRig, PictureAndTextInAGameFont) {
  AddProcess(3, "picat 1 0 0\nfont 1\ncls\nlet 100 7\nprint 100");
  Compile();
  std::vector<uint8_t> twk = Twk();
  std::ofstream("ADV/1.TWK", std::ios::binary).write(reinterpret_cast<const char*>(twk.data()), twk.size());
  fonts::GameFont font = fonts::GameFont::Blank(8, 6);
  const int seven = fonts::SlotOfCode('7');
  for (int y = 0; y < 8; ++y) font.Pixel(seven, 0, y) = fonts::kInk;
  font.Pixel(seven, 3, 3) = fonts::kShadow;
  std::vector<uint8_t> fnt = fonts::GameFontBytes(font);
  std::ofstream("ADV/1.FNT", std::ios::binary).write(reinterpret_cast<const char*>(fnt.data()), fnt.size());

  pc::rig::Rig rig;
  ASSERT_TRUE(StartAndAskForHelp(rig));
  const uint8_t* frame = rig.FrameBuffer();
  std::string dbg;
  for (int y = 0; y < 16; ++y) { for (int x = 0; x < 24; ++x) dbg += std::to_string(frame[y*320+x]) + " "; dbg += "\n"; }
  for (int r = 0; r < 25; ++r) dbg += rig.Row(r+1).substr(0, 40) + "|\n";
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t want = x >= 8 ? PixelAt(x, y) : x == 0 ? 7 : 0;  // ink 7, shadow and paper 0
      ASSERT_EQ(frame[y * 320 + x], want) << x << "," << y << "\n" << dbg;
    }
  for (int i : {0, 17, 200, 255}) {
    uint8_t r, g, b;
    rig.Dac(static_cast<uint8_t>(i), &r, &g, &b);
    EXPECT_EQ(r, ((i * 3 * 5) & 0xFC) >> 2) << i;
    EXPECT_EQ(b, (((i * 3 + 2) * 5) & 0xFC) >> 2) << i;
  }
  rig.Kill();
}

// `fade` takes the picture's palette to black, and it stays black when the
// screen is drawn again at the next prompt.
TEST_F(GraphicsOnRig, FadeToBlackStaysBlack) {
  AddProcess(3, "picat 1 0 0\nfade 4");
  Compile();
  std::vector<uint8_t> twk = Twk();
  std::ofstream("ADV/1.TWK", std::ios::binary).write(reinterpret_cast<const char*>(twk.data()), twk.size());
  pc::rig::Rig rig;
  ASSERT_TRUE(StartAndAskForHelp(rig));
  for (int i : {1, 17, 200}) {
    uint8_t r, g, b;
    rig.Dac(static_cast<uint8_t>(i), &r, &g, &b);
    EXPECT_EQ(r | g | b, 0) << i;
  }
  rig.Kill();
}
