/*
 * Drives the environment's window table (Alt-W) and function-key text table (Alt-F) through the
 * headless rig, checking both the screen and the files under ADV. Each RunWith step checks one
 * screen state and then pushes the keys that lead to the next, so the steps must follow the order
 * in which the prompts appear. The files are read back after Alt-X to show what was kept.
 */
#include <filesystem>

#include "env_fixture.h"

namespace {

namespace rig = pc::rig;

// True when the text appears anywhere on the rig's current screen, not at a fixed place.
bool Shows(std::string_view text) { return rig::ScreenText().find(text) != std::string::npos; }

// Expected W.DAT: 20 records, one per window, each of four 16-bit values 0, 0, 319, 199; tests
// replace a record at its index times 8.
std::string DefaultWindows() {
  pc::ByteWriter w;
  for (int i = 0; i < 20; ++i) {
    w.U16(0);
    w.U16(0);
    w.U16(319);
    w.U16(199);
  }
  return std::string(w.bytes().begin(), w.bytes().end());
}

class TablesTest : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    // The tables' files are written into ADV, so it must exist before the run.
    std::filesystem::create_directory(dir_ + "/ADV");
  }
};

TEST_F(TablesTest, FirstUseCreatesTheDefaultWindowTable) {
  RunWith({Keys({"Enter"}), Keys({"Alt-W"}),
           [&] {
             EXPECT_EQ(ReadRaw(dir_ + "/ADV/W.DAT"), DefaultWindows());  // created at once
             EXPECT_EQ(Text(3, 4, 59), " Window        X0  Y0  XF  YF  Window        X0  Y0  XF  YF");
             EXPECT_EQ(Text(3, 5, 61), std::string(61, '\xC4'));
             const std::string gap(9, ' ');
             // Window 0 is on row 6 with window 10 beside it, so window n of the first column sits
             // on row 6 + n.
             EXPECT_EQ(Text(3, 6, 61), "   0" + gap + "   0   0 319 199\xB3   10" + gap + "   0   0 319 199 ");
             EXPECT_EQ(rig::AttrAt(3, 6), 0x70);
             EXPECT_EQ(Text(3, 17, 25), "Teclee el n\xA7 de ventana a");
             rig::PushKey("Enter");
           },
           [] {
             // Enter at the window prompt closes the table without editing.
             EXPECT_FALSE(Shows("Teclee"));
             rig::PushKey("Alt-X");
           }});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_EQ(ReadRaw(dir_ + "/ADV/W.DAT"), DefaultWindows());
}

TEST_F(TablesTest, WindowNumberAndCoordinatesAreCheckedAndKept) {
  // Window numbers run 0 to 19, so 20 is refused; 5a is refused too, and 05 then picks window 5.
  RunWith({Keys({"Enter"}), Keys({"Alt-W"}), [] { rig::TypeText("20\r"); },
           [] {
             EXPECT_EQ(Text(3, 20, 4), "    ");  // cleared and asked again
             rig::TypeText("5a\r");
           },
           [] { rig::TypeText("05\r"); },
           [] {
             EXPECT_EQ(Text(23, 6, 8), "Window:5");
             EXPECT_EQ(Text(23, 8, 13), "(0,0,319,199)");
             EXPECT_EQ(rig::CharAt(22, 5), 0xC9);
             // The coordinates are asked in order X0, Y0, XF, YF; an X0 of 700 is past 639.
             rig::TypeText("700\r");
           },
           [] {
             EXPECT_TRUE(Shows("Error: Debe estar en el rango 0-639"));
             rig::TypeText("10\r");
           },
           [] { rig::TypeText("400\r"); },
           [] {
             EXPECT_TRUE(Shows("Error: Debe estar en el rango 0-399"));
             rig::TypeText("20\r");
           },
           [] { rig::TypeText("5\r"); },
           [] {
             EXPECT_TRUE(Shows("Error:Debe estar en rango 10-639"));
             rig::TypeText("3001\r");  // only "300" counts
           },
           [] { rig::TypeText("479\r"); },
           [] {
             // Window 5's row is 6 + 5 = 11, now with the accepted values; YF took 479 although Y0
             // stopped at 399.
             EXPECT_EQ(Text(3, 11, 30), "   5" + std::string(9, ' ') + "  10  20 300 479\xB3");
             rig::PushKey("Enter");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  std::string expected = DefaultWindows();
  // Record 5, at byte 5 * 8 = 40, holds the accepted values; every other record keeps the
  // defaults.
  std::string five = std::string("\x0A\x00\x14\x00\x2C\x01\xDF\x01", 8);
  expected.replace(5 * 8, 8, five);
  EXPECT_EQ(ReadRaw(dir_ + "/ADV/W.DAT"), expected);
}

// Esc in any of the four coordinates leaves the box with the window as it
// was, the values accepted before it included; the table goes on.
TEST_F(TablesTest, EscLeavesTheCoordinatesWithTheWindowAsItWas) {
  // The third case includes a refused Y0, and the last leaves 12 half typed, with no Enter, when
  // Esc comes.
  struct Case {
    const char* accepted;  // typed before the Esc, each ended with Enter
  } cases[] = {{""}, {"10\r"}, {"10\r700\r20\r"}, {"10\r20\r300\r"}, {"12"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.accepted);
    // Each case starts the headless rig anew before its run.
    pc::rig::StartHeadless();
    RunWith({Keys({"Enter"}), Keys({"Alt-W"}), [] { rig::TypeText("5\r"); },
             [&c] {
               EXPECT_EQ(Text(23, 6, 8), "Window:5");
               rig::TypeText(c.accepted);
               rig::PushKey("Esc");
             },
             [] {
               EXPECT_FALSE(Shows("Introduzca coordenadas"));
               // Row 11 still shows window 5's defaults, so nothing typed before Esc was kept.
               EXPECT_EQ(Text(3, 11, 30), "   5" + std::string(9, ' ') + "   0   0 319 199\xB3");
               EXPECT_TRUE(Shows("Teclee el n\xA7 de ventana a"));
               rig::PushKey("Enter");
             },
             Keys({"Alt-X"})});
    EXPECT_EQ(left_over_, 0u);
    EXPECT_EQ(ReadRaw(dir_ + "/ADV/W.DAT"), DefaultWindows());
  }
}

TEST_F(TablesTest, FunctionKeyTexts) {
  int beeps = 0;
  RunWith({Keys({"Enter"}), Keys({"Alt-F"}),
           [&] {
             // F.DAT is created at once as 144 zero bytes; each key's text takes 16 of them, F1
             // first.
             EXPECT_EQ(ReadRaw(dir_ + "/ADV/F.DAT"), std::string(144, '\0'));
             EXPECT_EQ(Text(3, 4, 29), " Tecla       Texto asociado  ");
             EXPECT_EQ(Text(3, 6, 30), "   1         " + std::string(17, ' '));
             EXPECT_EQ(Text(3, 17, 49), "Pulse una tecla de funci\xA2n o ENTER para terminar.");
             // Of these keys only F3 opens the text box seen in the next step.
             rig::PushKeys({"F10", "a", "F3"});
           },
           [&] {
             EXPECT_EQ(Text(5, 19, 15), " TEXTO PARA F3 ");
             beeps = rig::SoundCount();
             rig::TypeText("abcdefghijklmnop\r");  // the 16th beeps
           },
           [&] {
             EXPECT_EQ(rig::SoundCount(), beeps + 1);
             // F3's row is 6 + (3 - 1) = 8; the text shows in upper case and holds at most 15
             // letters.
             EXPECT_EQ(Text(3, 8, 30), "   3         ABCDEFGHIJKLMNO  ");
             EXPECT_EQ(Text(3, 19, 20), std::string(20, ' '));  // the box is gone
             rig::PushKey("Enter");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  std::string expected(144, '\0');
  // F3's record sits at 2 * 16 = 32: a count byte of 15, then the letters.
  expected.replace(32, 16, "\x0F" "ABCDEFGHIJKLMNO");
  EXPECT_EQ(ReadRaw(dir_ + "/ADV/F.DAT"), expected);
}

}  // namespace
