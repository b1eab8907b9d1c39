// Screens → terminal bytes, checked by replaying the bytes on a small model
// of a terminal and comparing what it shows with the machine's screen.
#include "../../platform/frontends/terminal/renderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "../../platform/src/machine_state.h"
#include "pc/console.h"
#include "pc/cp850.h"
#include "pc/machine.h"
#include "pc/rig.h"

namespace {

using pc::terminal::Cell;
using pc::terminal::Frame;
using pc::terminal::Renderer;

// Just what the renderer may send: CUP, CUF, EL, ECH, SGR 0 / 38;2 / 48;2,
// cursor show/hide, UTF-8 text; autowrap off. Anything else fails.
struct ModelTerminal {
  std::string cells[25][80];
  uint8_t fgs[25][80][3] = {}, bgs[25][80][3] = {};
  int row = 0, col = 0;
  uint8_t fg[3] = {170, 170, 170}, bg[3] = {0, 0, 0};
  bool cursor = true;

  ModelTerminal() {
    for (auto& r : cells)
      for (auto& c : r) c = "?";
  }
  void Put(const std::string& glyph) {
    cells[row][col] = glyph;
    std::memcpy(fgs[row][col], fg, 3);
    std::memcpy(bgs[row][col], bg, 3);
    if (col < 79) ++col;
  }
  void Erase(int from, int to) {
    for (int c = from; c < to && c < 80; ++c) {
      cells[row][c] = " ";
      std::memcpy(bgs[row][c], bg, 3);
    }
  }
  void Feed(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
      if (s[i] == '\x1b') {
        ASSERT_EQ(s[i + 1], '[') << "at " << i;
        size_t j = i + 2;
        bool priv = s[j] == '?';
        if (priv) ++j;
        std::vector<int> p{0};
        while (j < s.size() && (isdigit(static_cast<unsigned char>(s[j])) || s[j] == ';')) {
          if (s[j] == ';') p.push_back(0);
          else p.back() = p.back() * 10 + (s[j] - '0');
          ++j;
        }
        char f = s[j];
        i = j + 1;
        if (priv) {
          ASSERT_EQ(p[0], 25);
          cursor = f == 'h';
          continue;
        }
        switch (f) {
          case 'H': row = std::max(p[0], 1) - 1; col = p.size() > 1 ? std::max(p[1], 1) - 1 : 0; break;
          case 'C': col = std::min(79, col + std::max(p[0], 1)); break;
          case 'K': Erase(col, 80); break;
          case 'X': Erase(col, col + std::max(p[0], 1)); break;
          case 'm':
            for (size_t k = 0; k < p.size(); ++k) {
              if (p[k] == 0) {
                fg[0] = fg[1] = fg[2] = 170;
                bg[0] = bg[1] = bg[2] = 0;
              } else if ((p[k] == 38 || p[k] == 48) && k + 4 < p.size() && p[k + 1] == 2) {
                uint8_t* t = p[k] == 38 ? fg : bg;
                for (int n = 0; n < 3; ++n) t[n] = static_cast<uint8_t>(p[k + 2 + n]);
                k += 4;
              } else {
                ADD_FAILURE() << "SGR " << p[k];
              }
            }
            break;
          default: ADD_FAILURE() << "sequence ending " << f;
        }
        continue;
      }
      size_t len = (s[i] & 0x80) == 0 ? 1 : (s[i] & 0xE0) == 0xC0 ? 2 : (s[i] & 0xF0) == 0xE0 ? 3 : 4;
      Put(s.substr(i, len));
      i += len;
    }
  }
  // Compares with a frame: glyphs, colours (foreground only where visible).
  void ExpectShows(const Frame& f) {
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) {
        const Cell& cell = f.cells[r][c];
        bool blank = cell.ch == ' ' || cell.ch == 0 || cell.ch == 0xFF;
        std::string want = blank ? " " : pc::cp850::ToUtf8(cell.ch);
        ASSERT_EQ(cells[r][c], want) << "row " << r << " column " << c;
        ASSERT_EQ(std::memcmp(bgs[r][c], cell.bg, 3), 0) << "background row " << r << " column " << c;
        if (!blank) {
          ASSERT_EQ(std::memcmp(fgs[r][c], cell.fg, 3), 0) << "foreground row " << r << " col " << c;
        }
      }
    if (f.cursor_visible) {
      EXPECT_TRUE(cursor);
      EXPECT_EQ(row, f.cursor_row);
      EXPECT_EQ(col, f.cursor_column);
    } else {
      EXPECT_FALSE(cursor);
    }
  }
};

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override { pc::rig::StartHeadless(); }
  void TearDown() override { pc::StopMachine(); }
  std::string Render() {
    pc::terminal::Snapshot(pc::internal::State(), &frame_);
    std::string out = renderer_.Render(frame_);
    term_.Feed(out);
    return out;
  }
  // The environment's look: blue screen, double frame, a grey bar.
  void DrawMainScreen() {
    using namespace pc::console;
    TextAttr(0x1F);
    ClrScr();
    TextAttr(0x70);
    GotoXY(1, 1);
    Write(std::string(80, ' '));
    GotoXY(2, 1);
    Write(" Procesos  Macros  Compilar  Utilidades");
    TextAttr(0x1F);
    GotoXY(1, 2);
    Write("\xC9" + std::string(78, '\xCD') + "\xBB");
    for (int y = 3; y < 24; ++y) {
      GotoXY(1, y);
      Write("\xBA");
      GotoXY(80, y);
      Write("\xBA");
    }
    GotoXY(1, 24);
    Write("\xC8" + std::string(78, '\xCD') + "\xBC");
    pc::SetCursorType(0x2000);
  }
  Renderer renderer_;
  Frame frame_;
  ModelTerminal term_;
};

TEST_F(RendererTest, FirstScreenIsSmallAndExact) {
  DrawMainScreen();
  std::string out = Render();
  term_.ExpectShows(frame_);
  EXPECT_LT(out.size(), 3000u);
  EXPECT_EQ(Render(), "");  // unchanged: nothing
}

TEST_F(RendererTest, OnlyChangedCellsAreSent) {
  DrawMainScreen();
  Render();
  pc::console::GotoXY(10, 10);
  pc::console::Write("Hola");
  std::string out = Render();
  term_.ExpectShows(frame_);
  EXPECT_EQ(out, "\x1b[10;10HHola");
  // A cursor that moves one cell: a cursor position, nothing else.
  pc::SetCursorType(0x0607);
  pc::SetCursorPosition(4, 9);
  Render();
  pc::SetCursorPosition(5, 9);
  out = Render();
  EXPECT_EQ(out, "\x1b[6;10H");
  EXPECT_LT(out.size(), 32u);
  term_.ExpectShows(frame_);
}

TEST_F(RendererTest, PaletteChangesRecolourTheCellsThatUseIt) {
  DrawMainScreen();
  Render();
  pc::SetDac(1, 0, 0, 20);  // the environment's darker blue
  std::string out = Render();
  term_.ExpectShows(frame_);
  EXPECT_NE(out.find("48;2;0;0;81"), std::string::npos);
  EXPECT_EQ(frame_.cells[5][5].bg[2], 81);
  EXPECT_EQ(frame_.cells[0][5].bg[0], 170);  // the grey bar is untouched
}

TEST_F(RendererTest, GlyphsOfControlCodesAndBoxes) {
  uint8_t* t = pc::TextMemory();
  const uint8_t codes[] = {15, 24, 25, 27, 30, 31, 0xC9, 0xB0, 0xDB};
  for (size_t i = 0; i < sizeof codes; ++i) t[i * 2] = codes[i];
  std::string out = Render();
  EXPECT_NE(out.find("\xE2\x98\xBC\xE2\x86\x91\xE2\x86\x93\xE2\x86\x90\xE2\x96\xB2\xE2\x96\xBC\xE2\x95\x94"
                     "\xE2\x96\x91\xE2\x96\x88"),
            std::string::npos);
  term_.ExpectShows(frame_);
}

TEST_F(RendererTest, RandomChangesAlwaysLeaveTheTerminalShowingTheScreen) {
  std::mt19937 rng(7);
  uint8_t* t = pc::TextMemory();
  for (int round = 0; round < 200; ++round) {
    int n = static_cast<int>(rng() % 40);
    for (int k = 0; k < n; ++k) {
      int cell = static_cast<int>(rng() % 2000);
      int len = static_cast<int>(rng() % 30);
      uint8_t attr = static_cast<uint8_t>(rng());
      uint8_t ch = rng() % 3 == 0 ? ' ' : static_cast<uint8_t>(rng());
      for (int j = cell; j < cell + len && j < 2000; ++j) {
        t[j * 2] = ch;
        t[j * 2 + 1] = attr;
      }
    }
    if (rng() % 10 == 0) pc::SetDac(static_cast<uint8_t>(rng() % 64), rng() % 64, rng() % 64, rng() % 64);
    pc::SetCursorType(rng() % 2 ? 0x0607 : 0x2000);
    pc::SetCursorPosition(static_cast<int>(rng() % 25), static_cast<int>(rng() % 80));
    Render();
    term_.ExpectShows(frame_);
    if (HasFatalFailure()) return;
  }
}

TEST_F(RendererTest, DisplayOffShowsBlackAndModeThirteenShowsHalfBlocks) {
  DrawMainScreen();
  pc::SetDisplayEnabled(false);
  Render();
  term_.ExpectShows(frame_);
  EXPECT_EQ(term_.cells[1][0], " ");
  pc::SetDisplayEnabled(true);
  pc::SetVideoMode(0x13);
  uint8_t* fb = pc::FrameBuffer();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) fb[y * 320 + x] = 4;  // red top of the first cell
  Render();
  term_.ExpectShows(frame_);
  EXPECT_EQ(term_.cells[0][0], "\xE2\x96\x80");
  EXPECT_EQ(term_.fgs[0][0][0], 170);
  EXPECT_EQ(term_.bgs[0][0][0], 0);
}

// An SVGA frame sketched on a terminal without pictures: a cell is the mean
// of its 8 x 8 (640x400) or 8 x 9-10 (640x480) pixels in each half.
TEST_F(RendererTest, SvgaFramesShowAsHalfBlocksOfTheirCells) {
  for (uint16_t mode : {0x100, 0x101}) {
    ASSERT_TRUE(pc::SetSvgaMode(mode, pc::kModeSetVesa));
    int h = pc::FrameHeight();
    uint8_t* fb = pc::FrameBuffer();
    int top = h / 25 / 2;  // rows of the first cell's upper half
    for (int y = 0; y < top; ++y)
      for (int x = 0; x < 8; ++x) fb[y * 640 + x] = 4;  // red
    for (int x = 0; x < 4; ++x) fb[(h - 1) * 640 + 79 * 8 + x] = 4;  // a corner of the last cell
    Render();
    term_.ExpectShows(frame_);
    EXPECT_EQ(term_.cells[0][0], "\xE2\x96\x80");
    EXPECT_EQ(term_.fgs[0][0][0], 170) << h;
    EXPECT_EQ(term_.bgs[0][0][0], 0) << h;
    EXPECT_EQ(term_.fgs[24][79][0], 0) << h;
    int bottom = h / 25 - h / 25 / 2;  // rows of the last cell's lower half (the cells are even)
    int mean = 42 * 4 / (8 * bottom);
    EXPECT_EQ(term_.bgs[24][79][0], (mean << 2) | (mean >> 4)) << h;
  }
}

}  // namespace

// A terminal too small for the screen gets the notice with its words whole,
// wrapped to the width, and what to do next.
TEST(TooSmallNotice, WrapsToTheWidth) {
  struct Case {
    int columns, rows;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {40, 10, {"Hace falta una ventana de al menos 80x25", "caracteres; esta tiene 40x10.",
                "Agrande la ventana para seguir, y pulse", "una tecla si no vuelve sola.",
                "Lo que se teclee mientras tanto no", "cuenta."}},
      {60, 20, {"Hace falta una ventana de al menos 80x25 caracteres; esta", "tiene 60x20.",
                "Agrande la ventana para seguir, y pulse una tecla si no", "vuelve sola.",
                "Lo que se teclee mientras tanto no cuenta."}},
      {79, 25, {"Hace falta una ventana de al menos 80x25 caracteres; esta tiene 79x25.",
                "Agrande la ventana para seguir, y pulse una tecla si no vuelve sola.",
                "Lo que se teclee mientras tanto no cuenta."}},
      // Narrower than a word: the word is cut at the row's end; never more rows than there are.
      {6, 3, {"Hace", "falta", "una"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::terminal::TooSmallNotice(c.columns, c.rows), c.lines) << c.columns << "x" << c.rows;
  }
}
