// The windows of W.DAT on the text screen, wrapping, scrolling and the
// "Más..." pause; and the whole program on the rig: its first screen, keys
// in, cells and attributes out.
#include <filesystem>
#include <regex>

#include "pc/rig.h"
#include "runtime_fixture.h"
#include "screen.h"

namespace fs = std::filesystem;

namespace {

TEST(MapWindow, PixelRectanglesToCells) {
  struct Case {
    rt::PixelWindow w;
    int screen_w, screen_h;
    int left, top, width, height;
  };
  const std::vector<Case> cases = {
      {{0, 0, 319, 199}, 320, 200, 0, 0, 80, 25},
      {{160, 100, 319, 199}, 320, 200, 40, 12, 40, 13},
      {{0, 184, 319, 199}, 320, 200, 0, 23, 80, 2},
      {{0, 0, 319, 183}, 320, 200, 0, 0, 80, 23},
      {{5, 5, 5, 5}, 320, 200, 1, 0, 1, 1},          // smaller than a cell: one cell
      {{0, 0, 639, 479}, 640, 480, 0, 0, 80, 25},
      {{320, 240, 639, 479}, 640, 480, 40, 12, 40, 13},
      {{600, 390, 639, 399}, 320, 200, 79, 24, 1, 1},  // off a small screen: clamped in
  };
  for (const Case& c : cases) {
    rt::TextWindow t = rt::MapWindow(c.w, c.screen_w, c.screen_h);
    EXPECT_EQ((std::array<int, 4>{t.left, t.top, t.width, t.height}),
              (std::array<int, 4>{c.left, c.top, c.width, c.height}))
        << c.w.x0 << "," << c.w.y0 << "," << c.w.xf << "," << c.w.yf;
  }
}

std::string RowText(rt::Screen& s, int row, int from, int n) {
  std::string out;
  for (int c = from; c < from + n; ++c) out += static_cast<char>(s.Char(row, c));
  return out;
}

TEST(Screen, WrapsWordsScrollsAndPauses) {
  std::array<rt::PixelWindow, rt::kWindows> table{};
  table[3] = {160, 0, 199, 23};  // 10 columns, 3 rows
  rt::Screen s;
  s.Setup(table, 320, 200);
  s.ClearAll();
  s.Select(3);
  s.Cls(3);
  int pauses = 0;
  s.on_more = [&] { ++pauses; };
  s.Write("uno dos tres cuatro");
  EXPECT_EQ(RowText(s, 0, 40, 10), "uno dos   ");
  EXPECT_EQ(RowText(s, 1, 40, 10), "tres      ");
  EXPECT_EQ(RowText(s, 2, 40, 10), "cuatro    ");
  EXPECT_EQ(pauses, 0);  // the window is full, nothing unread scrolled away yet
  s.Write(" cinco seis");
  EXPECT_EQ(pauses, 1);  // the next line would scroll away a line not yet read
  EXPECT_EQ(RowText(s, 2, 40, 10), "cinco seis");
  EXPECT_EQ(RowText(s, 0, 40, 10), "tres      ");  // scrolled up by one
  EXPECT_EQ(RowText(s, 0, 39, 1), " ");  // nothing outside the window
  s.Write(" abcdefghijklmn");  // longer than a line: cut at the edge
  EXPECT_EQ(RowText(s, 1, 40, 10), "abcdefghij");
  EXPECT_EQ(RowText(s, 2, 40, 10), "klmn      ");
  s.SetMore(false);
  int before = pauses;
  for (int i = 0; i < 10; ++i) s.NewLine();
  EXPECT_EQ(pauses, before);
  EXPECT_EQ(s.transcript.substr(0, 37), "uno dos\ntres\ncuatro\ncinco seis\nabcdef");
}

TEST(Screen, InkPaperAndClear) {
  std::array<rt::PixelWindow, rt::kWindows> table{};
  table[1] = {0, 0, 319, 199};
  rt::Screen s;
  s.Setup(table, 320, 200);
  s.Select(1);
  s.Cur().ink = 14;
  s.Cur().paper = 1;
  s.Cls(1);
  s.Write("A");
  EXPECT_EQ(s.Char(0, 0), 'A');
  EXPECT_EQ(s.Cur().Attr(), 0x1E);
}

// The example on the rig, as a player meets it after F5.
class TesterOnRig : public RuntimeTest {};

TEST_F(TesterOnRig, FirstScreenAndAnOrder) {
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(1).substr(0, 18), Cp("LA CASA DEL JARDÍN")) << rig.Dump();
  EXPECT_EQ(rig.AttrAt(1, 1), 0x0E);  // the title in yellow ink
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(1).substr(0, 31), Cp("Estás en un jardín descuidado, ")) << rig.Dump();
  EXPECT_EQ(rig.Row(24).substr(0, 2), "> ") << rig.Dump();
  EXPECT_EQ(rig.CursorRow(), 24);
  EXPECT_EQ(rig.CursorColumn(), 3);
  rig.Text("coge la llave");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(24).substr(0, 15), "> coge la llave");
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(4).substr(0, 26), "Coges una llave de hierro.") << rig.Dump();
  EXPECT_EQ(rig.AttrAt(1, 4), 0x07);
  rig.Text("fin");
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  rig.Text("s");
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_NE(rig.ScreenText().find(Cp("¿Otra vez?")), std::string::npos) << rig.Dump();
  rig.Text("n");
  rig.Key("Enter");
  EXPECT_EQ(rig.ExitCode(), 0);
}

// A page of text that fills the window before the player has read it
// stops with "Más..." until a key.
TEST_F(TesterOnRig, AFullWindowWaitsWithMore) {
  AddProcess(3, "let 100 30\nlabel a\nprint 100\nnewline\nloop a 100");
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(StartAndAskForHelp(rig));
  EXPECT_EQ(rig.Row(23).substr(0, 6), Cp("Más...")) << rig.Dump();
  // The description, read before the order, scrolled away; the first new
  // line did not.
  EXPECT_EQ(rig.Row(1).substr(0, 3), "30 ") << rig.Dump();
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(22).substr(0, 2), "1 ") << rig.Dump();
  EXPECT_EQ(rig.Row(24).substr(0, 2), "> ") << rig.Dump();
  rig.Kill();
}

// F1-F9 type their F.DAT texts into the order line.
TEST_F(TesterOnRig, FunctionKeysTypeTheirTexts) {
  Compile();
  std::string keys(144, '\0');
  keys.replace(0, 11, "\x0Ainventario");
  WriteRaw("ADV/F.DAT", keys);
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("F1");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(24).substr(0, 12), "> inventario") << rig.Dump();
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_NE(rig.ScreenText().find("No llevas nada."), std::string::npos) << rig.Dump();
  rig.Kill();
}

// TIME limits the order; what was typed comes back at the next prompt.
TEST_F(TesterOnRig, OrdersTimeOut) {
  AddProcess(64, "\\INPUT\n-* *\ntime 2 0\ninputwin v_input\nwindow v_input\ncls\ninput\n"
                 "window v_texto\njtimeout t\njump f\nlabel t\nwrite {Pasa el tiempo.}\nnewline\n"
                 "label f\ndone\n");
  fs::rename("64.VXR", "I.VXR");
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  rig.Text("co");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.ScreenText().find("Pasa el tiempo."), std::string::npos);
  rig.AdvanceTicks(40);  // a little over 2 seconds
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_NE(rig.ScreenText().find("Pasa el tiempo."), std::string::npos) << rig.Dump();
  EXPECT_EQ(rig.Row(24).substr(0, 4), "> co") << rig.Dump();
  rig.Kill();
}

// From the environment: F5 compiles the new project and the game's first
// screen appears; at its end the environment is back.
TEST_F(TesterOnRig, F5InTheEnvironmentCompilesAndPlays) {
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("vxr", {}, fs::current_path().string()));
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");  // the start-up box
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("F5");
  ASSERT_TRUE(rig.WaitIdle(60));
  // F5 is the diagnostics run: the check's list first, Enter plays.
  EXPECT_EQ(rig.Row(1).substr(0, 28), Cp(" Diagnóstico de la aventura:")) << rig.Dump();
  EXPECT_EQ(rig.AttrAt(1, 1), 0x1F);
  EXPECT_NE(rig.Row(25).find("Intro: jugar"), std::string::npos) << rig.Dump();
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(1).substr(0, 18), Cp("LA CASA DEL JARDÍN")) << rig.Dump();
  // A played game's fresh seed, five digits at most.
  EXPECT_TRUE(std::regex_search(rig.Row(25), std::regex("^T0 L0 S[0-9]{1,5} \\| sin orden"))) << rig.Dump();
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  rig.Text("coger llave");
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  const std::string row = rig.Row(25);
  EXPECT_EQ(row.substr(row.find(" | "), 52), " | V 20 coger N 51 llave P - N2 - | R.VXR:153       ") << rig.Dump();
  EXPECT_EQ(row.substr(0, 7), "T1 L0 S") << rig.Dump();
  EXPECT_EQ(rig.AttrAt(1, 25), 0x30);
  for (const char* answer : {"fin", "s", "n"}) {
    rig.Text(answer);
    rig.Key("Enter");
    ASSERT_TRUE(rig.WaitIdle());
  }
  EXPECT_NE(rig.Row(1).find("Procesos"), std::string::npos) << rig.Dump();
  rig.Kill();
}

// A walkthrough named in Test > Línea de comandos plays on the screen; a
// missed expectation is reported there and the environment waits for a key.
TEST_F(TesterOnRig, WalkthroughFromTheEnvironment) {
  WriteRaw("MAL.REC", "coger llave\r\n? Coges una moneda\r\n");
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("vxr", {}, fs::current_path().string()));
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");  // the start-up box
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("t");  // the Test menu
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("l");  // its command line
  ASSERT_TRUE(rig.WaitIdle());
  rig.Text("mal.rec");
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("F5");
  ASSERT_TRUE(rig.WaitIdle(60));
  rig.Key("Enter");  // past the diagnostics list
  ASSERT_TRUE(rig.WaitIdle());
  std::string screen = rig.ScreenText();
  EXPECT_NE(screen.find(Cp("se esperaba:    «Coges una moneda»")), std::string::npos) << rig.Dump();
  // Named as the author knows it: from the project, as on disk (vxr lowered the typed name).
  EXPECT_NE(screen.find(Cp("MAL.REC, línea 2:")), std::string::npos) << rig.Dump();
  EXPECT_NE(screen.find("Coges una llave de hierro."), std::string::npos) << rig.Dump();
  rig.Key("Enter");  // the environment's wait after a failed run
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_NE(rig.Row(1).find("Procesos"), std::string::npos) << rig.Dump();
  rig.Kill();
}

// Started by the environment, "/S" in the tester arguments still plays on
// the screen: there is no shell to print to.
TEST_F(TesterOnRig, ScriptWordFromTheEnvironmentPlaysOnScreen) {
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {"/s", "QTW"}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");  // past the diagnostics list
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(1).substr(0, 18), Cp("LA CASA DEL JARDÍN")) << rig.Dump();
  rig.Kill();
}

TEST_F(TesterOnRig, ADamagedDatabaseIsShownAndTheRunFails) {
  Compile();
  fs::remove("ADV/R.XMP");
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {}, (fs::current_path() / "ADV").string()));
  EXPECT_EQ(rig.ExitCode(), 1);
  EXPECT_NE(rig.ScreenText().find("No se encuentra R.XMP"), std::string::npos) << rig.Dump();
}

}  // namespace
