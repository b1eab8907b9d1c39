// The machine and its console, driven by the in-process headless rig.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/out.h"
#include "pc/rig.h"

namespace {

using namespace pc;

class MachineTest : public ::testing::Test {
 protected:
  void SetUp() override { rig::StartHeadless(); }
  void TearDown() override { StopMachine(); }
};

TEST(KeyNames, BiosKeysOfASpanishKeyboard) {
  struct Case {
    const char* name;
    uint16_t key;
  } cases[] = {
      {"a", 0x1E61}, {"A", 0x1E41}, {"z", 0x2C7A}, {"1", 0x0231}, {"0", 0x0B30},
      {" ", 0x3920}, {"Space", 0x3920}, {"-", 0x352D}, {".", 0x342E},
      {"\xC3\xB1", 0x27A4},  // ñ
      {"\xC3\x91", 0x27A5},  // Ñ
      {"\xC2\xBA", 0x29A7},  // º
      {"\xC2\xBF", 0x0DA8},  // ¿
      {"\xC2\xA1", 0x0DAD},  // ¡
      {"\xC3\xA1", 0x1EA0},  // á
      {"\xC3\xA9", 0x1282},  // é
      {"\xC3\xAD", 0x17A1},  // í
      {"\xC3\xB3", 0x18A2},  // ó
      {"\xC3\xBA", 0x16A3},  // ú
      {"\xC3\xBC", 0x1681},  // ü
      {"Enter", 0x1C0D}, {"Esc", 0x011B}, {"Tab", 0x0F09}, {"Shift-Tab", 0x0F00},
      {"Backspace", 0x0E08}, {"Ctrl-Backspace", 0x0E7F},
      {"F1", 0x3B00}, {"F10", 0x4400}, {"Ctrl-F1", 0x5E00}, {"Ctrl-F10", 0x6700},
      {"Alt-F1", 0x6800}, {"Alt-F4", 0x6B00}, {"Alt-F10", 0x7100}, {"Shift-F5", 0x5800},
      {"Alt-P", 0x1900}, {"Alt-p", 0x1900}, {"Alt-X", 0x2D00}, {"Alt-W", 0x1100},
      {"Alt-1", 0x7800}, {"Alt-2", 0x7900}, {"Alt-5", 0x7C00}, {"Alt-0", 0x8100},
      {"Ctrl-A", 0x1E01}, {"Ctrl-Z", 0x2C1A}, {"Ctrl-y", 0x1519},
      {"Up", 0x4800}, {"Down", 0x5000}, {"Left", 0x4B00}, {"Right", 0x4D00},
      {"Home", 0x4700}, {"End", 0x4F00}, {"PgUp", 0x4900}, {"PgDn", 0x5100},
      {"Ins", 0x5200}, {"Del", 0x5300},
      {"Ctrl-Left", 0x7300}, {"Ctrl-Right", 0x7400}, {"Ctrl-Home", 0x7700},
      {"Ctrl-End", 0x7500}, {"Ctrl-PgUp", 0x8400}, {"Ctrl-PgDn", 0x7600},
      {"Escape", 0x011B}, {"BTab", 0x0F00}, {"PageDown", 0x5100},
      // Keys a BIOS did not report through function 00h.
      {"Ctrl-Up", 0}, {"Alt-Home", 0}, {"Nonsense", 0}, {"", 0}, {"Ctrl-", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(rig::KeyByName(c.name), c.key) << c.name;
}

TEST_F(MachineTest, BiosBufferHoldsFifteenKeysAndDropsTheNext) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(PushKey(static_cast<uint16_t>(0x1E61 + i))) << i;
  EXPECT_FALSE(PushKey(0x3000));
  uint16_t peek = 0;
  ASSERT_TRUE(KeyWaiting(&peek));
  EXPECT_EQ(peek, 0x1E61);
  ASSERT_TRUE(KeyWaiting(&peek));  // looking does not take it
  EXPECT_EQ(peek, 0x1E61);
  for (int i = 0; i < 15; ++i) EXPECT_EQ(ReadKey(), 0x1E61 + i);
  // The ring wraps: after 15 in and out, it still holds 15.
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(PushKey(1));
  EXPECT_FALSE(PushKey(2));
}

TEST_F(MachineTest, RigQueuesKeysBeyondTheBufferLikeATypist) {
  std::vector<std::string_view> names(20, "x");
  for (auto n : names) rig::PushKey(n);
  rig::PushKey("Enter");
  std::string got;
  for (;;) {
    uint16_t k = ReadKey();
    if ((k & 0xFF) == '\r') break;
    got.push_back(static_cast<char>(k));
  }
  EXPECT_EQ(got, std::string(20, 'x'));
}

TEST_F(MachineTest, AWaitWithNothingToComeFailsInsteadOfHanging) {
  EXPECT_THROW(ReadKey(), std::runtime_error);
  EXPECT_THROW(rig::PushKey("NoSuchKey"), std::invalid_argument);
}

TEST_F(MachineTest, OnWaitRunsWhenTheProgramWaitsAndMayAnswer) {
  int calls = 0;
  rig::SetOnWait([&] {
    ++calls;
    rig::PushKey("F5");
  });
  EXPECT_EQ(ReadKey(), 0x3F00);
  EXPECT_EQ(calls, 1);
  // One empty poll is a look, not a wait: FlushKeys must not pull new keys.
  EXPECT_FALSE(KeyWaiting());
  EXPECT_EQ(calls, 1);
  // A second empty poll in a row is a wait.
  EXPECT_TRUE(KeyWaiting());
  EXPECT_EQ(calls, 2);
}

TEST_F(MachineTest, PollingLoopSeesTimeTheTestAdvances) {
  // The idle test of a polling program: ticks pass only while it waits.
  rig::SetOnWait([] { rig::AdvanceTicks(100); });
  uint32_t start = TickCount();
  int polls = 0;
  while (TickCount() < start + 540) {
    ASSERT_FALSE(KeyWaiting());
    ASSERT_LT(++polls, 100);
  }
  EXPECT_GE(TickCount(), start + 540u);
  rig::SetOnWait(nullptr);
  EXPECT_THROW(Idle(), std::runtime_error);
}

TEST_F(MachineTest, AnimationUntilAKeyGivesTheTestItsTurn) {
  // Draw, wait a little, look at the keyboard: a screen saver's loop.
  int frames = 0;
  rig::SetOnWait([&] {
    if (frames >= 3) rig::PushKey("Space");
  });
  while (!KeyWaiting()) {
    ++frames;
    Delay(50);
    ASSERT_LT(frames, 10);
  }
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(ReadKey(), 0x3920);
  // With no input at all it may run for an hour of its own time, not forever.
  rig::SetOnWait(nullptr);
  EXPECT_THROW(
      {
        for (int i = 0; i < 5000; ++i) {
          KeyWaiting();
          Delay(1000);
        }
      },
      std::runtime_error);
  EXPECT_GE(TickCount(), 3600 * 18u);
}

TEST_F(MachineTest, VirtualClockMovesOnlyByWaitsAndTheTest) {
  EXPECT_EQ(TickCount(), 0u);
  Delay(1000);
  EXPECT_EQ(TickCount(), 18u);  // 18.2 ticks per second
  Delay(10000);
  EXPECT_EQ(TickCount(), 200u);
  uint32_t before = TickCount();
  for (int i = 0; i < 70; ++i) WaitRetrace();  // one second of frames
  EXPECT_NEAR(static_cast<double>(TickCount() - before), 18.2, 1.0);
  rig::SetTicks(kTicksPerDay - 1);
  EXPECT_EQ(TickCount(), kTicksPerDay - 1);
  rig::AdvanceTicks(3);
  EXPECT_EQ(TickCount(), 2u);  // wrapped at midnight
}

int g_handler_calls = 0;
void CountTick() { ++g_handler_calls; }

TEST_F(MachineTest, HookedTimerHandlerRunsOncePerTickAtWaitingPoints) {
  g_handler_calls = 0;
  SetTimerHandler(CountTick);
  rig::SetOnWait([] {
    rig::AdvanceTicks(5);
    if (g_handler_calls >= 5) rig::PushKey("Esc");
  });
  EXPECT_EQ(ReadKey(), 0x011B);  // the player waits for its key
  EXPECT_EQ(g_handler_calls, 10);
  Delay(1000);
  EXPECT_EQ(g_handler_calls, 28);
  SetTimerHandler(nullptr);
  Delay(1000);
  EXPECT_EQ(g_handler_calls, 28);
}

void SlowTick() {
  ++g_handler_calls;
  Delay(80);  // longer than a tick, as a handler writing many FM registers
}

TEST_F(MachineTest, HandlerThatWaitsDoesNotRunAwayWithTheClock) {
  g_handler_calls = 0;
  SetTimerHandler(SlowTick);
  rig::SetOnWait([] {
    if (g_handler_calls >= 6) rig::PushKey("Esc");
    else rig::AdvanceTicks(3);
  });
  EXPECT_EQ(ReadKey(), 0x011B);
  EXPECT_EQ(g_handler_calls, 6);
  EXPECT_EQ(TickCount(), 6u);
  SetTimerHandler(nullptr);
}

struct MouseEvent {
  int events, buttons, x, y;
};
std::vector<MouseEvent> g_mouse_events;
void RecordMouse(int events, int buttons, int x, int y) {
  g_mouse_events.push_back({events, buttons, x, y});
}

TEST_F(MachineTest, MouseDriverStateLimitsAndHandler) {
  ASSERT_TRUE(MousePresent());
  g_mouse_events.clear();
  MouseSetLimits(0, 311 * 2, 0, 191);
  SetMouseHandler(1, RecordMouse);
  rig::MouseMove(700, 250);  // beyond the limits
  int x, y, b;
  MouseState(&x, &y, &b);
  EXPECT_EQ(x, 622);
  EXPECT_EQ(y, 191);
  EXPECT_EQ(b, 0);
  ASSERT_EQ(g_mouse_events.size(), 1u);
  EXPECT_EQ(g_mouse_events[0].events, 1);
  EXPECT_EQ(g_mouse_events[0].x, 622);
  rig::MouseButtons(1);  // a press alone is not in the mask
  MouseState(&x, &y, &b);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(g_mouse_events.size(), 1u);
  SetMouseHandler(0x7F, RecordMouse);
  rig::MouseButtons(2);
  MouseState(&x, &y, &b);
  ASSERT_EQ(g_mouse_events.size(), 2u);
  EXPECT_EQ(g_mouse_events[1].events, 4 | 8);  // left released, right pressed
}

TEST_F(MachineTest, AQuickClickAndAChangeAKeyPollSawReachTheNextMouseRead) {
  ASSERT_TRUE(MousePresent());
  int x, y, b;
  rig::MouseButtons(1);  // pressed and let go before the program reads
  rig::MouseButtons(0);
  MouseState(&x, &y, &b);
  EXPECT_EQ(b, 1);
  rig::MouseButtons(0);
  MouseState(&x, &y, &b);
  EXPECT_EQ(b, 0);
  int waits = 0;
  rig::SetOnWait([&] { ++waits; rig::AdvanceTicks(1); });
  rig::MouseButtons(2);
  KeyWaiting();  // a waiting point delivers the change first
  KeyWaiting();
  int before = waits;
  MouseState(&x, &y, &b);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(waits, before);  // read at once, not after a wait
  rig::PushKey("a");
  FlushKeyboard();
  EXPECT_FALSE(KeyWaiting());
}

// A wait for the buttons to be let go (after a handled press) sees only
// what is down: a quick click meanwhile stays for the next read.
TEST_F(MachineTest, WaitingForTheReleaseLeavesANewQuickClick) {
  ASSERT_TRUE(MousePresent());
  int x, y, b;
  rig::MouseButtons(1);
  MouseState(&x, &y, &b);  // the press a program acts on
  EXPECT_EQ(b, 1);
  EXPECT_EQ(MouseButtonsHeld(), 1);  // still down
  rig::MouseButtons(0);
  rig::MouseButtons(1);  // let go, then a new click comes and goes
  rig::MouseButtons(0);
  EXPECT_EQ(MouseButtonsHeld(), 0);
  MouseState(&x, &y, &b);
  EXPECT_EQ(b, 1);  // the new click is read
  MouseState(&x, &y, &b);
  EXPECT_EQ(b, 0);
}

TEST_F(MachineTest, ModeSetsResetScreenPaletteAndCursor) {
  SetDac(1, 0, 0, 20);
  uint8_t r, g, b;
  GetDac(1, &r, &g, &b);
  EXPECT_EQ(b, 20);
  SetVideoMode(0x13);
  EXPECT_EQ(VideoMode(), 0x13);
  GetDac(1, &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(b, 42);
  GetDac(40, &r, &g, &b);  // in the hue wheel: full red
  EXPECT_EQ(r, 63);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(b, 0);
  FrameBuffer()[320 * 199 + 319] = 15;
  SetVideoMode(3);
  GetDac(20, &r, &g, &b);  // brown, attribute colour 6
  EXPECT_EQ(r, 42);
  EXPECT_EQ(g, 21);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(CursorType(), 0x0607);
  EXPECT_EQ(rig::CharAt(80, 25), ' ');
  EXPECT_EQ(rig::AttrAt(80, 25), 0x07);
  SetCursorType(0x2000);
  EXPECT_FALSE(rig::CursorVisible());
}

TEST_F(MachineTest, SvgaModesGiveTheirFrameOrAreRefused) {
  struct Case {
    uint16_t mode, function;
    int width, height;  // 0: refused
  } cases[] = {
      {0x100, kModeSetVesa, 640, 400}, {0x101, kModeSetVesa, 640, 480}, {0x201, kModeSetVesa, 640, 480},
      {0x2F, kModeSetBios, 640, 400},  {0x2E, kModeSetBios, 640, 480},  {0x66, kModeSetVideo7, 640, 400},
      {0x14, kModeSetEverex, 640, 400},
      // Not 256-colour SVGA modes of these calls.
      {0x13, kModeSetBios, 0, 0},      {0x03, kModeSetBios, 0, 0},      {0x00, kModeSetBios, 0, 0},
      {0x101, kModeSetBios, 0, 0},     {0x2F, kModeSetVesa, 0, 0},      {0x100, kModeSetVideo7, 0, 0},
      {0x66, 0x1234, 0, 0},
  };
  for (const Case& c : cases) {
    SetVideoMode(3);
    ASSERT_EQ(FrameWidth(), 0);
    SetDac(40, 1, 2, 3);
    TextMemory()[0] = 'Q';
    FrameBuffer()[kFrameBufferBytes - 1] = 9;
    bool taken = SetSvgaMode(c.mode, c.function);
    ASSERT_EQ(taken, c.width != 0) << std::hex << c.mode << " " << c.function;
    uint8_t r, g, b;
    GetDac(40, &r, &g, &b);
    if (!taken) {  // nothing changed
      EXPECT_EQ(VideoMode(), 3);
      EXPECT_EQ(FrameWidth(), 0);
      EXPECT_EQ(TextMemory()[0], 'Q');
      EXPECT_EQ(r + g + b, 1 + 2 + 3);
      continue;
    }
    EXPECT_EQ(VideoMode(), c.mode);
    EXPECT_EQ(FrameWidth(), c.width);
    EXPECT_EQ(FrameHeight(), c.height);
    EXPECT_EQ(FrameBuffer()[kFrameBufferBytes - 1], 0);  // cleared whole
    EXPECT_EQ(r, 63);  // the 256-colour standard palette: 40 is full red
    EXPECT_EQ(g + b, 0);
    EXPECT_TRUE(GraphicsShown());
    int w = 0, h = 0;
    EXPECT_TRUE(SvgaModeSize(c.mode, c.function, &w, &h));
    EXPECT_EQ(w * 10000 + h, c.width * 10000 + c.height);
  }
  SetVideoMode(0x13);
  EXPECT_EQ(FrameWidth(), 320);
  EXPECT_EQ(FrameHeight(), 200);
  SetVideoMode(3);
  EXPECT_EQ(FrameWidth(), 0);
  EXPECT_EQ(FrameHeight(), 0);
}

TEST_F(MachineTest, SpeakerCountsSoundsAndCompletesAtOnce) {
  uint32_t before = TickCount();
  Sound(100);
  Delay(400);
  NoSound();
  EXPECT_EQ(rig::SoundCount(), 1);
  EXPECT_EQ(rig::SpeakerHz(), 0);
  EXPECT_EQ(TickCount() - before, 7u);
}

TEST_F(MachineTest, ConsoleWritesWrapsAndScrollsInsideItsWindow) {
  console::TextAttr(0x1F);
  console::Window(11, 3, 15, 4);  // 5 wide, 2 high
  console::Write("abcdefgh");
  EXPECT_EQ(rig::Row(3).substr(10, 5), "abcde");
  EXPECT_EQ(rig::Row(4).substr(10, 5), "fgh  ");
  EXPECT_EQ(console::WhereX(), 4);
  EXPECT_EQ(console::WhereY(), 2);
  console::Write("ij\r\nk");  // fills the row, wraps, scrolls, then CR LF scrolls again
  EXPECT_EQ(rig::Row(3).substr(10, 5), "     ");
  EXPECT_EQ(rig::Row(4).substr(10, 5), "k    ");
  EXPECT_EQ(rig::Row(2).substr(10, 5), "     ");  // outside stays
  EXPECT_EQ(rig::AttrAt(11, 4), 0x1F);
  EXPECT_EQ(rig::AttrAt(10, 4), 0x07);
  console::Write("\bX");
  EXPECT_EQ(rig::Row(4).substr(10, 5), "X    ");
  console::GotoXY(3, 1);
  console::Write("Q");
  console::GotoXY(2, 1);
  console::ClrEol();
  EXPECT_EQ(rig::Row(3).substr(10, 5), "     ");
  console::GotoXY(9, 9);  // outside the window: ignored
  EXPECT_EQ(console::WhereX(), 2);
  console::Window(1, 1, 80, 25);
  console::TextAttr(0x4E);
  console::ClrScr();
  EXPECT_EQ(rig::AttrAt(80, 25), 0x4E);
  EXPECT_EQ(rig::CursorRow(), 1);
  EXPECT_EQ(rig::CursorColumn(), 1);
}

TEST_F(MachineTest, ConsoleScrollsTheWholeScreenAtTheBottomRight) {
  console::GotoXY(80, 25);
  console::Write("Z");
  EXPECT_EQ(rig::CharAt(80, 24), 'Z');
  EXPECT_EQ(rig::CursorRow(), 25);
  EXPECT_EQ(rig::CursorColumn(), 1);
}

TEST_F(MachineTest, StandardOutputOfAProgramOnAMachineGoesToItsConsole) {
  OutLine("Sonando");
  Out("Cargando...");
  EXPECT_EQ(rig::Row(1).substr(0, 7), "Sonando");
  EXPECT_EQ(rig::Row(2).substr(0, 11), "Cargando...");
}

TEST_F(MachineTest, ConsoleReadLineEchoesAndEditsAndReadCharSplitsExtendedKeys) {
  rig::PushKeys({"h", "o", "x", "Backspace", "l", "a", "Enter"});
  console::GotoXY(1, 5);
  EXPECT_EQ(console::ReadLine(), "hola");
  EXPECT_EQ(rig::Row(5).substr(0, 5), "hola ");
  EXPECT_EQ(console::WhereY(), 6);
  rig::PushKeys({"a", "b", "c", "Enter"});
  EXPECT_EQ(console::ReadLine(2), "ab");
  rig::PushKeys({"F1", "\xC3\xB1"});
  EXPECT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadChar(), 0);
  EXPECT_TRUE(console::KeyPressed());
  EXPECT_EQ(console::ReadChar(), 0x3B);
  EXPECT_EQ(static_cast<uint8_t>(console::ReadChar()), 0xA4);
}

TEST_F(MachineTest, TypedTextArrivesAsKeysWithScanCodes) {
  rig::TypeText("S\xA4");
  EXPECT_EQ(ReadKey(), 0x1F53);
  EXPECT_EQ(ReadKey(), 0x27A4);
}

TEST_F(MachineTest, FailureDumpShowsScreenAndAttributes) {
  console::TextAttr(0x4E);
  console::Write("Hola");
  std::string dump = rig::Dump();
  EXPECT_NE(dump.find(" 1|Hola"), std::string::npos) << dump;
  EXPECT_NE(dump.find("=4E"), std::string::npos) << dump;
  EXPECT_NE(dump.find("cursor: row 1 column 5 shown"), std::string::npos) << dump;
}

}  // namespace
