// GLIFOS as a whole program on the headless machine: mouse scripts in,
// frame buffer and font files out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>

#include "../../platform/src/machine_state.h"
#include "../platform/test_dir.h"
#include "game_font.h"
#include "glifos.h"
#include "glifos_data.h"
#include "glyph_tools.h"
#include "pc/rig.h"

namespace fonts {
namespace {

constexpr int kW = 320;

uint8_t Shade(uint8_t v, uint8_t paper) { return v == 0 ? paper : v == 2 ? 8 : 15; }

// Rows top first, columns as digits.
Glyph GlyphOf(std::initializer_list<const char*> rows) {
  Glyph g{};
  int r = 1;
  for (const char* row : rows) {
    for (int c = 0; row[c] != 0; ++c) At(g, c + 1, r) = static_cast<uint8_t>(row[c] - '0');
    ++r;
  }
  return g;
}

class Glifos : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(dir_ + "/ADV");
    font_ = GameFont::Blank(8, 6);
    Put(32, GlyphOf({"10100000", "02000000", "11111111"}), 5);
    Put(65, GlyphOf({"01100000", "10010000", "11110000", "10010000"}), 8);
  }
  void Put(int code, const Glyph& g, int width) {
    std::memcpy(font_.Slot(SlotOfCode(code)), g.data(), g.size());
    font_.widths[SlotOfCode(code)] = static_cast<uint8_t>(width);
  }
  void WriteFont(const std::string& set) {
    std::vector<uint8_t> b = GameFontBytes(font_);
    WriteRaw(dir_ + "/ADV/" + set + ".FNT", std::string(b.begin(), b.end()));
  }
  std::string FontFile(const std::string& set) { return ReadRaw(dir_ + "/ADV/" + set + ".FNT"); }
  // Byte for byte, reporting the first difference rather than two files.
  static std::string FirstDifference(const std::string& got, const std::string& want) {
    if (got == want) return "same";
    size_t i = 0;
    while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
    return "sizes " + std::to_string(got.size()) + "/" + std::to_string(want.size()) + ", first difference at " +
           std::to_string(i);
  }
  std::string Expected() {
    std::vector<uint8_t> b = GameFontBytes(font_);
    return std::string(b.begin(), b.end());
  }
  void Start(std::vector<std::string> args) {
    ASSERT_TRUE(rig_.Launch("glifos", args, dir_));
    ASSERT_TRUE(rig_.WaitIdle());
  }
  void Idle() { ASSERT_TRUE(rig_.WaitIdle()) << rig_.Dump(); }
  // The pointer rests on black screen, away from everything checked.
  void Park() {
    rig_.MouseMove(2 * 150, 150);
    Idle();
  }
  void Click(int x, int y, int buttons = 1) {
    rig_.MouseMove(2 * x, y);
    Idle();
    rig_.MouseButtons(buttons);
    Idle();
    rig_.MouseButtons(0);
    Idle();
    Park();
  }
  void Key(std::string_view k) {
    rig_.Key(k);
    Idle();
  }
  uint8_t Px(int x, int y) { return rig_.FrameBuffer()[y * kW + x]; }
  // The editing grid and the preview show `g` at width w.
  void ExpectGlyph(const Glyph& g, int w) {
    for (int i = 1; i <= 8; ++i)
      for (int j = 1; j <= 8; ++j) {
        uint8_t want = i <= w ? Shade(At(g, i, j), 0) : 0;
        for (int y = 110 + 9 * j; y <= 117 + 9 * j; ++y)
          for (int x = 192 + 9 * i; x <= 199 + 9 * i; ++x)
            ASSERT_EQ(Px(x, y), want) << "grid cell " << i << "," << j;
        ASSERT_EQ(Px(189 + i, 119 + j), want) << "preview " << i << "," << j;
      }
  }
  void ExpectChart(int code, const Glyph& g, int w, uint8_t paper) {
    int x0 = 16 * ((code - 32) % 20), y0 = 12 + 8 * ((code - 32) / 20);
    for (int x = 0; x < 8; ++x)
      for (int y = 0; y < 8; ++y)
        ASSERT_EQ(Px(x0 + x, y0 + y), x < w ? Shade(At(g, x + 1, y + 1), paper) : 0) << code << " " << x << "," << y;
  }
  // The width frame of width w in colour 4, and nothing of a wider one.
  void ExpectFrame(int w) {
    int right = 200 + 9 * w;
    for (int x = 200; x <= right; ++x) {
      ASSERT_EQ(Px(x, 118), 4) << x;
      ASSERT_EQ(Px(x, 190), 4) << x;
    }
    for (int y = 119; y <= 189; ++y) {
      ASSERT_EQ(Px(200, y), 4) << y;
      ASSERT_EQ(Px(right, y), 4) << y;
    }
    for (int x = right + 1; x <= 272; ++x) ASSERT_EQ(Px(x, 118), 0) << x;
  }
  bool BoxShown() { return Px(100, 150) == 7 && Px(70, 150) == 8 && Px(249, 150) == 15; }
  GameFont font_;
  pc::rig::Rig rig_;
};

TEST_F(Glifos, LayoutOfTheScreen) {
  WriteFont("7");
  Start({"7"});
  Park();
  for (int x : {0, 160, 319}) {
    EXPECT_EQ(Px(x, 0), 15);
    EXPECT_EQ(Px(x, 9), 15);
    EXPECT_EQ(Px(x, 100), 15);
    EXPECT_EQ(Px(x, 111), 15);
  }
  EXPECT_EQ(Px(319, 5), 7);
  EXPECT_EQ(Px(319, 105), 7);
  EXPECT_EQ(Px(0, 10), 0);
  ExpectFrame(5);
  ExpectGlyph(GlyphOf({"10100000", "02000000", "11111111"}), 5);
  ExpectChart(32, GlyphOf({"10100000", "02000000", "11111111"}), 5, 4);
  ExpectChart(65, GlyphOf({"01100000", "10010000", "11110000", "10010000"}), 8, 0);
  // The pictures, opaque and cut at the screen's edges.
  std::vector<uint8_t> bytes(ReadRaw(std::string(KIT_BIN_DIR) + "/GLIFOS.DAT").size());
  std::string raw = ReadRaw(std::string(KIT_BIN_DIR) + "/GLIFOS.DAT");
  std::copy(raw.begin(), raw.end(), bytes.begin());
  GlifosData data;
  ASSERT_TRUE(ParseGlifosData(bytes, &data));
  struct { int n, x, y; } places[] = {{6, 303, 118}, {1, 303, 150}, {2, 0, 118}, {7, 0, 150}, {8, 16, 150}, {0, 0, 182}};
  for (const auto& p : places)
    for (int x = 0; x < 32 && p.x + x < 320; ++x)
      for (int y = 0; y < 32 && p.y + y < 200; ++y) {
        if (p.n == 7 && x >= 16) continue;  // under picture 8, drawn after it
        ASSERT_EQ(Px(p.x + x, p.y + y), data.Picture(p.n)[x * 32 + y]) << p.n << " " << x << "," << y;
      }
  // The pointer: a 9x9 arrow whose hot spot is the mouse position.
  EXPECT_EQ(Px(150, 150), 9);
  EXPECT_EQ(Px(151, 151), 1);
  EXPECT_EQ(Px(158, 150), 0);
}

TEST_F(Glifos, GridClicksToolsStoreAndSave) {
  WriteFont("3");
  Start({"3"});
  Park();
  Glyph g = GlyphOf({"10100000", "02000000", "11111111"});
  Click(201 + 9 * 3 + 4, 119 + 4);     // cell (4,1) ink
  At(g, 4, 1) = 1;
  Click(201 + 9 * 1 + 4, 119 + 9 + 4);  // cell (2,2): 2 becomes 0
  At(g, 2, 2) = 0;
  Click(201 + 9 * 2 + 4, 119 + 9 * 4 + 4, 2);  // cell (3,5) shadow
  At(g, 3, 5) = 2;
  Click(201 + 9 * 6 + 4, 119 + 4);  // beyond w = 5: no cell
  ExpectGlyph(g, 5);
  Click(8, 190, 2);  // bold to the right: 1 0 1 1 0 -> 1 1 1 1 1 on row 1
  ApplyTool(Tool::kBoldRight, 5, &g);
  Click(24, 175);  // shift right
  ApplyTool(Tool::kShiftRight, 5, &g);
  Click(8, 140, 2);  // shadow to the right
  ApplyTool(Tool::kShadowRight, 5, &g);
  ExpectGlyph(g, 5);
  ExpectChart(32, GlyphOf({"10100000", "02000000", "11111111"}), 5, 4);  // not stored yet
  Click(8, 125);  // store
  ExpectChart(32, g, 5, 4);
  Click(310, 140);  // save
  EXPECT_TRUE(BoxShown());
  Put(32, g, 5);
  EXPECT_EQ(FirstDifference(FontFile("3"), Expected()), "same");
  rig_.MouseButtons(1);
  Idle();
  rig_.MouseButtons(0);
  Idle();
  EXPECT_FALSE(BoxShown());
  ExpectGlyph(g, 5);
}

TEST_F(Glifos, ChartSelectionDropsUnstoredEdits) {
  WriteFont("2");
  Start({"2"});
  Park();
  Click(24, 125);  // clear the working glyph
  Click(208 + 10, 20);  // the gap after code 65: nothing
  ExpectGlyph(Glyph{}, 5);
  ExpectFrame(5);
  Click(208 + 3, 20);  // code 65
  Glyph a = GlyphOf({"01100000", "10010000", "11110000", "10010000"});
  ExpectGlyph(a, 8);
  ExpectFrame(8);
  ExpectChart(32, GlyphOf({"10100000", "02000000", "11111111"}), 5, 0);
  ExpectChart(65, a, 8, 4);
  Click(2, 12 + 2, 2);  // right button: code 32's glyph into the working one, 65 stays
  ExpectGlyph(GlyphOf({"10100000", "02000000", "11111111"}), 8);
  ExpectChart(65, a, 8, 4);
  Click(310, 140);
  Click(310, 140);  // the box's own click, then nothing more
  EXPECT_EQ(FirstDifference(FontFile("2"), Expected()), "same");
}

TEST_F(Glifos, WidthKeys) {
  WriteFont("4");
  Start({"4"});
  Park();
  Click(208 + 3, 20);  // code 65, width 8
  Key("+");
  ExpectFrame(8);
  for (int i = 0; i < 8; ++i) Key("-");
  ExpectFrame(1);
  Glyph a = GlyphOf({"01100000", "10010000", "11110000", "10010000"});
  ExpectGlyph(a, 1);
  Key("+");  // the column comes back empty
  for (int r = 1; r <= 8; ++r) At(a, 2, r) = 0;
  ExpectFrame(2);
  ExpectGlyph(a, 2);
  ExpectChart(65, a, 2, 4);
  Key("x");
  ExpectFrame(2);
  Click(310, 140);
  Click(310, 140);
  Put(65, a, 2);
  EXPECT_EQ(FirstDifference(FontFile("4"), Expected()), "same");
}

TEST_F(Glifos, ExitAsksAndOnlySLeaves) {
  WriteFont("5");
  Start({"5"});
  Park();
  std::vector<uint8_t> before(rig_.FrameBuffer(), rig_.FrameBuffer() + 64000);
  rig_.MouseMove(2 * 310, 125);
  Idle();
  rig_.MouseButtons(1);
  Idle();
  rig_.MouseButtons(0);
  Idle();
  EXPECT_EQ(Px(115, 100), 7);
  EXPECT_EQ(Px(110, 100), 8);
  EXPECT_EQ(Px(209, 100), 15);
  Key("n");
  EXPECT_FALSE(rig_.Ended());
  Park();
  EXPECT_EQ(std::vector<uint8_t>(rig_.FrameBuffer(), rig_.FrameBuffer() + 64000), before);
  rig_.MouseMove(2 * 310, 125);
  Idle();
  rig_.MouseButtons(1);
  Idle();
  EXPECT_EQ(Px(115, 100), 7);
  rig_.MouseButtons(0);
  rig_.Key("s");
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_NE(rig_.ScreenText().find("GLIFOS 5.0"), std::string::npos);
  EXPECT_EQ(FirstDifference(FontFile("5"), Expected()), "same");  // nothing saved on leaving
}

TEST_F(Glifos, ErrorsEndWithTheirCodes) {
  struct Case {
    std::vector<std::string> args;
    size_t file_size;
    int code;
    std::string message;
  } cases[] = {
      {{}, 0, kErrorArguments, kArgumentsMessage},
      {{"1", "2"}, 0, kErrorArguments, kArgumentsMessage},
      {{"1"}, 14299, kErrorInvalidFont, std::string(kInvalidFontMessage)},
      {{"1"}, 14301, kErrorInvalidFont, std::string(kInvalidFontMessage)},
      {{"1"}, 28380, kErrorInvalidFont, std::string(kInvalidFontMessage)},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(dir_ + "/ADV/1.FNT");
    if (c.file_size != 0) WriteRaw(dir_ + "/ADV/1.FNT", std::string(c.file_size, '\0'));
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("glifos", c.args, dir_));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.Row(1).substr(0, c.message.size()), c.message) << c.code;
    rig.Key("Enter");
    EXPECT_EQ(rig.ExitCode(), c.code) << c.message;
  }
}

TEST_F(Glifos, NewSetAsksForAWidthFromOneToEight) {
  Start({"9"});
  auto error_shown = [&] {
    for (int x = 0; x < 200; ++x)
      for (int y = 96; y < 104; ++y)
        if (Px(x, y) != 0) return true;
    return false;
  };
  EXPECT_FALSE(error_shown());
  for (const char* bad : {"0", "9", "a"}) {
    Key(bad);
    Key("Enter");
    EXPECT_TRUE(error_shown()) << bad;
    Key("Space");
    EXPECT_FALSE(error_shown()) << bad;
  }
  Key("Enter");  // nothing typed: not a number
  EXPECT_TRUE(error_shown());
  Key("Space");
  Key("1");
  Key("Enter");
  Park();
  ExpectFrame(1);
  Click(310, 140);
  Click(310, 140);
  EXPECT_EQ(FirstDifference(FontFile("9"), std::string(14080, '\0') + std::string(220, '\x01')), "same");
}

// Esc at the width, typed or not, leaves without making a set.
TEST_F(Glifos, EscAtTheNewSetsWidthLeavesWithoutASet) {
  for (std::vector<const char*> keys : {std::vector<const char*>{"Esc"}, {"5", "Esc"}, {"0", "Enter", "Space", "Esc"}}) {
    SCOPED_TRACE(keys.size());
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("glifos", {"9"}, dir_));
    for (const char* k : keys) {
      ASSERT_TRUE(rig.WaitIdle());
      rig.Key(k);
    }
    EXPECT_EQ(rig.ExitCode(), 0);
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/ADV/9.FNT"));
  }
}

TEST_F(Glifos, FailedSaveSaysSoAndKeepsTheFont) {
  WriteFont("6");
  Start({"6"});
  Park();
  Click(24, 140);  // fill
  Click(8, 125);   // store
  chmod((dir_ + "/ADV").c_str(), 0500);
  chmod((dir_ + "/ADV/6.FNT").c_str(), 0400);
  Click(310, 140);
  EXPECT_TRUE(BoxShown());
  chmod((dir_ + "/ADV").c_str(), 0700);
  chmod((dir_ + "/ADV/6.FNT").c_str(), 0600);
  EXPECT_EQ(FirstDifference(FontFile("6"), Expected()), "same");
  Click(310, 140);  // the box goes
  EXPECT_FALSE(BoxShown());
  Click(310, 140);  // saving again now works, with the edit kept
  Click(310, 140);
  Glyph full;
  full.fill(1);
  Put(32, full, 5);
  EXPECT_EQ(FirstDifference(FontFile("6"), Expected()), "same");
}

TEST(GlifosData, MissingOrDamagedDataEndsWithAMessage) {
  char tmpl[] = "/tmp/kit-glifos-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string damaged = std::string(tmpl) + "/GLIFOS.DAT";
  { std::ofstream(damaged) << std::string(100, 'x'); }
  for (const std::string& path : {std::string(tmpl) + "/NONE.DAT", damaged}) {
    int waits = 0;
    pc::rig::StartHeadless([&] {
      ++waits;
      pc::rig::PushKey("Enter");
    });
    EXPECT_EQ(RunGlifos({"1"}, path), kErrorNoData);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(pc::rig::Row(1).substr(0, 30), std::string(kNoDataMessage).substr(0, 30));
  }
  std::filesystem::remove_all(tmpl);
}

std::string PadTo80(std::string row) {
  row.resize(80, ' ');
  return row;
}

// In process, on machines the test can change: no mouse, or a terminal that
// can show no pictures.
TEST(GlifosStart, NoMouseAndNoGraphicsEndWithTheirCodes) {
  std::string data = std::string(KIT_BIN_DIR) + "/GLIFOS.DAT";
  struct Case {
    bool mouse;
    uint32_t graphics;
    std::vector<std::string> args;
    int code;
    std::string message;
  } cases[] = {
      {false, pc::internal::kGraphicsShown, {"1"}, kErrorNoMouse, kNoMouseMessage},
      {false, pc::internal::kGraphicsShown, {}, kErrorArguments, kArgumentsMessage},  // arguments first
      {true, pc::internal::kGraphicsHidden, {"1"}, kErrorNoGraphics, kNoGraphicsMessage},
  };
  for (const Case& c : cases) {
    pc::rig::StartHeadless([] { pc::rig::PushKey("Enter"); });
    pc::internal::MachineState* m = pc::internal::State();
    m->mouse_present.store(c.mouse ? 1 : 0);
    m->graphics_display.store(c.graphics);  // as a terminal without pictures answers
    EXPECT_EQ(RunGlifos(c.args, data), c.code) << c.message;
    EXPECT_EQ(pc::rig::Row(1).substr(0, 30), c.message.substr(0, 30));
    EXPECT_EQ(pc::VideoMode(), 3);
    if (c.code == kErrorNoGraphics) {
      // Whole words on each row, and what to do next.
      EXPECT_EQ(pc::rig::Row(1), PadTo80("Aqu\xA1 no se ven gr\xA0" "ficos. Use GLIFOS en un escritorio (X11 o Wayland) o en un"));
      EXPECT_EQ(pc::rig::Row(2), PadTo80("terminal con gr\xA0" "ficos kitty o sixel (VXKIT_GRAPHICS=kitty o sixel para"));
      EXPECT_EQ(pc::rig::Row(3), PadTo80("forzarlos). Pulse una tecla para terminar."));
    }
  }
}

// Closing the window: glifos asks its exit question only when work would
// be lost (a set changed since it was saved, or a drawing not stored), and
// a second close while it asks ends the run with the file as it was.
class GlifosClose : public Glifos {
 protected:
  void Prepare(const std::string& work) {
    WriteFont("6");
    Start({"6"});
    Park();
    if (work.find("draw") != std::string::npos) Click(201 + 9 * 3 + 4, 119 + 4);
    if (work.find("store") != std::string::npos) Click(8, 125);
    if (work.find("save") != std::string::npos) {
      Click(310, 140);
      Click(310, 140);  // the box's own click
    }
  }
  bool Asking() { return Px(115, 100) == 7 && Px(110, 100) == 8 && Px(209, 100) == 15; }
};

TEST_F(GlifosClose, NothingToLoseEndsAtOnce) {
  Prepare("draw store save");
  std::string saved = FontFile("6");
  EXPECT_NE(FirstDifference(saved, Expected()), "same");  // the drawing is in the file
  rig_.Close();
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_NE(rig_.ScreenText().find("GLIFOS 5.0"), std::string::npos);  // its own way out
  EXPECT_EQ(FontFile("6"), saved);
}

TEST_F(GlifosClose, UntouchedSetEndsAtOnce) {
  Prepare("");
  rig_.Close();
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_NE(rig_.ScreenText().find("GLIFOS 5.0"), std::string::npos);
}

TEST_F(GlifosClose, UnstoredDrawingIsAskedAbout) {
  Prepare("draw");
  rig_.Close();
  Idle();
  EXPECT_TRUE(Asking());
  Key("n");
  EXPECT_FALSE(rig_.Ended());
  EXPECT_FALSE(Asking());
  rig_.Close();  // a new request: asked again
  Idle();
  EXPECT_TRUE(Asking());
  rig_.Key("s");
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_EQ(FirstDifference(FontFile("6"), Expected()), "same");
}

TEST_F(GlifosClose, StoredButUnsavedIsAskedAndASecondCloseEnds) {
  Prepare("draw store");
  rig_.Close();
  Idle();
  EXPECT_TRUE(Asking());
  EXPECT_FALSE(rig_.Ended());
  rig_.Close();
  EXPECT_EQ(rig_.ExitCode(), 0);
  EXPECT_EQ(rig_.ScreenText().find("GLIFOS 5.0"), std::string::npos);  // not its own way out
  EXPECT_EQ(FirstDifference(FontFile("6"), Expected()), "same");
}

}  // namespace
}  // namespace fonts
