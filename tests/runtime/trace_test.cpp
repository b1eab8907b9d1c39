// The lines the test modes give for pictures and sounds the screen or the
// machine cannot give, the trace page (F2), and the step panel over a
// picture in mode 13h.
#include <filesystem>
#include <fstream>

#include "icons.h"
#include "pc/rig.h"
#include "pcx_twk.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kW = 16, kH = 8;

uint8_t PixelAt(int x, int y) { return static_cast<uint8_t>(16 + (x * 5 + y * 3) % 200); }

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A kW x kH picture through tesela's own PCX to TWK conversion.
std::vector<uint8_t> Twk() {
  std::vector<uint8_t> f(128, 0), twk;
  f[0] = 10; f[1] = 5; f[2] = 1; f[3] = 8;
  f[8] = kW - 1; f[10] = kH - 1;
  f[65] = 1; f[66] = kW;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      if (PixelAt(x, y) >= 192) f.push_back(193);
      f.push_back(PixelAt(x, y));
    }
  f.push_back(12);
  for (int i = 0; i < 768; ++i) f.push_back(static_cast<uint8_t>((i * 3) & 0xFC));
  EXPECT_EQ(converters::PcxToTwk(f.data(), f.size(), &twk), converters::kTeselaOk);
  return twk;
}

class MediaLines : public RuntimeTest {};

// Without a screen nothing is seen or heard: each media command that ran
// gives its line, with the file and its size where it is known. An
// adventure that turned its sounds off asked for silence: no line.
TEST_F(MediaLines, EachUnseenOrUnheardCommandGivesALine) {
  Compile();
  WriteBytes("ADV/1.TWK", Twk());
  WriteBytes("ADV/2.SFX", std::vector<uint8_t>(40, 7));
  rt::Icon icon;
  icon.width = 3;
  icon.height = 2;
  icon.pixels.assign(6, 1);
  WriteBytes("ADV/4.ICN", rt::IconBytes(icon));
  struct Case {
    const char* body;
    std::vector<std::string> lines;
  } cases[] = {
      {"picture 1", {"» picture 1: 1.TWK 16x8, no se ve en la pantalla de texto"}},
      {"picture 9", {"» picture 9: 9.TWK, no se ve en la pantalla de texto"}},
      {"picture 1\ndisplay 1\ndisplay 0",
       {"» picture 1: 1.TWK 16x8, no se ve en la pantalla de texto",
        "» display 1: dibujo 1 16x8, no se ve en la pantalla de texto"}},
      {"picat 1 20 30", {"» picat 1 20 30: 1.TWK 16x8, no se ve en la pantalla de texto"}},
      {"anim 3", {"» anim 3: 3.FLI, no se ve en la pantalla de texto"}},
      {"loadicon 2 4\ndrawicon 2 10 11", {"» drawicon 2 10 11: 4.ICN 3x2, no se ve en la pantalla de texto"}},
      {"sound 2", {"» sound 2: 2.SFX 40 bytes, no suena (sin salida de sonido)"}},
      {"music 5", {"» music 5: 5.SBM, no suena (sin salida de sonido)"}},
      {"sounds 0\nsound 2\nmusic 5", {}},
  };
  int n = 100;
  for (const Case& c : cases) AddProcess(n++, c.body);
  rt::Game& g = Ready();
  g.SetHeadless(true);
  g.SetDiagnostics(true);
  n = 100;
  size_t seen = 0;
  for (const Case& c : cases) {
    g.RunProcess(n++);
    std::vector<std::string> got;
    for (size_t i = seen; i < g.status_log().size(); ++i) got.push_back(pc_utf8(g.status_log()[i]));
    seen = g.status_log().size();
    EXPECT_EQ(got, c.lines) << c.body;
  }
  // The normal mode keeps none.
  g.SetDiagnostics(false);
  g.RunProcess(100);
  EXPECT_EQ(g.status_log().size(), seen);
}

class TraceOnRig : public RuntimeTest {
 protected:
  static std::string Row(pc::rig::Rig& rig, int r) { return pc_utf8(rig.Row(r)); }
  void Press(pc::rig::Rig& rig, const char* key) {
    rig.Key(key);
    ASSERT_TRUE(rig.WaitIdle());
  }
};

// A picture that is not there: the panel's media row says so at the next
// halt, F2 lists it, and the diagnostics' status row ends with it.
TEST_F(TraceOnRig, MediaLineOnThePanelTheStatusRowAndTheTracePage) {
  AddProcess(255, "picture 9\nlet 100 1");
  Compile();
  const std::string line = "» picture 9: 9.TWK, no se ve en la pantalla de texto";
  {
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("tester", {"WTQ"}, (fs::current_path() / "ADV").string()));
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(Row(rig, 19), std::string(80, ' ')) << rig.Dump();
    Press(rig, "Enter");
    EXPECT_EQ(Row(rig, 17).substr(0, 10), " let 100 1") << rig.Dump();
    EXPECT_EQ(Row(rig, 19), " " + line + std::string(79 - line.size() + 1, ' ')) << rig.Dump();
    EXPECT_EQ(rig.AttrAt(2, 19), 0x1E);
    Press(rig, "F2");
    EXPECT_NE(Row(rig, 1).find("Traza"), std::string::npos) << rig.Dump();
    EXPECT_EQ(Row(rig, 2).substr(0, line.size()), line) << rig.Dump();
    Press(rig, "Esc");
    EXPECT_EQ(Row(rig, 17).substr(0, 10), " let 100 1") << rig.Dump();
    Press(rig, "Enter");  // the line was seen: the next halt has none
    EXPECT_EQ(Row(rig, 19), std::string(80, ' ')) << rig.Dump();
    rig.Kill();
  }
  {
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("tester", {"QTW", "/SEMILLA", "1"}, (fs::current_path() / "ADV").string()));
    ASSERT_TRUE(rig.WaitIdle());
    Press(rig, "Enter");  // from the findings to the game
    EXPECT_EQ(Row(rig, 25).substr(0, 23 + line.size()), "T0 L0 S1 | sin orden | " + line) << rig.Dump();
    rig.Kill();
  }
}

// Stepping over a picture: the panel takes the text screen, and the
// picture with its palette comes back when the game goes on.
TEST_F(TraceOnRig, PanelOverAPictureAndThePictureBack) {
  AddProcess(255, "picat 1 0 0\ncls\nanykey\nlet 100 1\ntrace 0\nanykey\nlet 101 1");
  Compile();
  WriteBytes("ADV/1.TWK", Twk());
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {"WTQ"}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  Press(rig, "Enter");  // picat: mode 13h from now on
  EXPECT_EQ(Row(rig, 17).substr(0, 5), " cls ") << rig.Dump();
  EXPECT_EQ(Row(rig, 16).substr(0, 14), " Paso a paso: ") << rig.Dump();
  EXPECT_EQ(Row(rig, 19), std::string(80, ' ')) << "the picture was seen\n" << rig.Dump();
  Press(rig, "Enter");
  Press(rig, "Enter");  // anykey shows the picture with its palette
  Press(rig, "Enter");
  EXPECT_EQ(Row(rig, 17).substr(0, 10), " let 100 1") << rig.Dump();
  // The text screen's colours, not the picture's: the panel reads as it should.
  uint8_t r, g, b;
  rig.Dac(7, &r, &g, &b);
  EXPECT_EQ(r * 10000 + g * 100 + b, 424242);
  Press(rig, "c");  // trace 0, then anykey waits over the picture
  EXPECT_EQ(Row(rig, 16).find("Paso a paso"), std::string::npos) << rig.Dump();
  const uint8_t* frame = rig.FrameBuffer();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ASSERT_EQ(frame[y * 320 + x], PixelAt(x, y)) << x << "," << y;
  for (int i : {0, 17, 255}) {
    uint8_t r, g, b;
    rig.Dac(static_cast<uint8_t>(i), &r, &g, &b);
    EXPECT_EQ(r, ((i * 3 * 3) & 0xFC) >> 2) << i;
  }
  rig.Kill();
}

}  // namespace

namespace {

// Several lines in one order: the status row leads with their count, since
// its end may be cut.
TEST_F(TraceOnRig, StatusRowCountsTheOrdersMediaLines) {
  AddProcess(255, "picture 9\npicture 8\nanim 7");
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {"QTW", "/SEMILLA", "1"}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  Press(rig, "Enter");
  const std::string want = "T0 L0 S1 | sin orden | (3) » anim 7: 7.FLI, no se ve en la pantalla de texto";
  EXPECT_EQ(Row(rig, 25).substr(0, want.size()), want) << rig.Dump();
  rig.Kill();
}

}  // namespace

namespace {

// F1 and F2 at the order line of the diagnostics mode: the pages come and
// go, and what was typed is still there to finish.
TEST_F(TraceOnRig, HelpAndTraceFromTheOrderLine) {
  AddProcess(255, "let 100 1");
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {"QTW"}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  Press(rig, "Enter");
  rig.Text("coger ll");
  ASSERT_TRUE(rig.WaitIdle());
  const std::string before = rig.ScreenText();
  Press(rig, "F1");
  EXPECT_EQ(Row(rig, 1).substr(0, 19), " Ayuda del probador") << rig.Dump();
  Press(rig, "Esc");
  EXPECT_EQ(rig.ScreenText(), before) << rig.Dump();
  Press(rig, "F2");
  EXPECT_NE(Row(rig, 1).find("Traza"), std::string::npos) << rig.Dump();
  Press(rig, "Esc");
  rig.Text("ave");
  Press(rig, "Enter");
  EXPECT_NE(Row(rig, 25).find("V 20 coger N 51 llave"), std::string::npos) << rig.Dump();
  rig.Kill();
}

}  // namespace

namespace {

// The step-by-step trace lists the orders too: each with what the parser
// made of it and the entry that answered, ahead of the media lines it gave.
TEST_F(TraceOnRig, TheStepTraceListsEachOrderWithItsParse) {
  AddProcess(255, "let 100 1");
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {"WTQ"}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  Press(rig, "c");  // run on to the order line
  for (const char* order : {"coger llave", "xyzzy"}) {
    rig.Text(order);
    Press(rig, "Enter");
  }
  Press(rig, "F2");
  EXPECT_NE(Row(rig, 1).find("Traza"), std::string::npos) << rig.Dump();
  EXPECT_EQ(Row(rig, 2).find("«coger llave» T1 "), 0u) << rig.Dump();
  EXPECT_NE(Row(rig, 2).find("| V 20 coger N 51 llave P - N2 - | R.VXR:"), std::string::npos) << rig.Dump();
  EXPECT_EQ(Row(rig, 3).find("«xyzzy» T"), 0u) << rig.Dump();
  EXPECT_NE(Row(rig, 3).find("| V - N - P - N2 - | R.VXR:"), std::string::npos) << rig.Dump();
  rig.Kill();
}

}  // namespace
