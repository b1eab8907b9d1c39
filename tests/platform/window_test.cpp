// The window frontend on SDL's offscreen driver: events in, BIOS keys and
// mouse out; drawing of both modes runs.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>

#include "../../platform/src/machine_state.h"
#include "pc/machine.h"
#include "pc/rig.h"

namespace pc::internal {
Frontend* StartWindowFrontend(bool whole_run);
}

namespace {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    pc::rig::StartHeadless();
    frontend_ = pc::internal::StartWindowFrontend(true);
    if (frontend_ == nullptr) GTEST_SKIP() << "no SDL2 video here";
    void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    push_ = reinterpret_cast<decltype(&SDL_PushEvent)>(dlsym(lib, "SDL_PushEvent"));
    ASSERT_NE(push_, nullptr);
  }
  void TearDown() override {
    if (frontend_ != nullptr) frontend_->Stop();
    pc::StopMachine();
  }
  void Key(SDL_Keycode sym, uint16_t mod = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    push_(&e);
  }
  void Text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    push_(&e);
  }
  pc::internal::Frontend* frontend_ = nullptr;
  decltype(&SDL_PushEvent) push_ = nullptr;
};

TEST_F(WindowTest, EventsBecomeBiosKeysAndMouse) {
  Key(SDLK_F5);
  Text("\xC3\xB1");
  Key(SDLK_p, KMOD_LALT);
  Key(SDLK_LEFT, KMOD_LCTRL);
  Key(SDLK_BACKSPACE, KMOD_LCTRL);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 100;
  motion.motion.y = 50;
  push_(&motion);
  SDL_Event press{};
  press.type = SDL_MOUSEBUTTONDOWN;
  press.button.button = SDL_BUTTON_RIGHT;
  press.button.x = 100;
  press.button.y = 50;
  push_(&press);
  frontend_->Pump();
  uint16_t want[] = {0x3F00, 0x27A4, 0x1900, 0x7300, 0x0E7F};
  for (uint16_t k : want) {
    uint16_t got = 0;
    ASSERT_TRUE(pc::KeyWaiting(&got));
    EXPECT_EQ(pc::ReadKey(), k);
  }
  int x, y, b;
  pc::MouseState(&x, &y, &b);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 25);  // the window is 400 lines for the driver's 200
  EXPECT_EQ(b, 2);
}

TEST_F(WindowTest, CloseButtonIsARequestAndASecondOneEndsTheRun) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Text("a");
  push_(&quit);
  Text("b");
  frontend_->Pump();
  // A program that answers requests, outside its close key scope (in a box
  // of its own): the typed key comes and the request waits.
  { pc::CloseKeyScope answers; }
  EXPECT_EQ(pc::ReadKey() & 0xFF, 'a');
  {
    // At its command keys the close comes where it was made: after "a",
    // before "b".
    pc::CloseKeyScope close_key;
    uint16_t key = 0;
    ASSERT_TRUE(pc::KeyWaiting(&key));
    EXPECT_EQ(key, pc::kCloseKey);
    EXPECT_EQ(pc::ReadKey(), pc::kCloseKey);
  }
  EXPECT_EQ(pc::ReadKey() & 0xFF, 'b');
  // Asked again while the program answers: the run ends as it always did.
  EXPECT_EXIT(
      {
        push_(&quit);
        frontend_->Pump();
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowTest, RequestNoKeyWaitSeesEndsTheRun) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  push_(&quit);
  frontend_->Pump();
  auto* m = pc::internal::State();
  ASSERT_EQ(m->close_state.load(), pc::internal::kClosePending);
  frontend_->Pump();  // just asked: the program still has its time
  EXPECT_EQ(m->close_state.load(), pc::internal::kClosePending);
  EXPECT_EXIT(
      {
        m->close_stamp_ms.store(pc::internal::MonotonicMs() - pc::internal::kCloseAnswerMs);
        frontend_->Pump();
        std::_Exit(9);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(WindowTest, DrawsTextAndModeThirteen) {
  pc::TextMemory()[0] = 'A';
  frontend_->Pump();
  pc::SetVideoMode(0x13);
  pc::FrameBuffer()[0] = 15;
  frontend_->Pump();
  pc::SetDisplayEnabled(false);
  frontend_->Pump();
  SUCCEED();
}

}  // namespace

#include "../../platform/frontends/window/window_fit.h"

namespace {

// Display's usable area → the window: the largest whole scale with room for
// the window's frame, the aspect kept; smooth only below the picture's size.
TEST(WindowFit, LargestWholeScaleThatFitsTheDisplay) {
  using pc::window::FitWindow;
  using pc::window::WindowFit;
  struct Case {
    int usable_width, usable_height;
    WindowFit fit;
  };
  const Case cases[] = {
      {1920, 1050, {1280, 800, 2}},  // a 1080p desktop less its panel
      {1280, 800, {640, 400, 1}},    // 1280x800 leaves no room for the title bar
      {1024, 740, {640, 400, 1}},    // a 1024x768 display: its edges stay on it
      {2560, 1400, {1920, 1200, 3}},
      {3840, 2100, {3200, 2000, 5}},
      {3840, 1600, {1920, 1200, 3}},  // the height decides
      {656, 448, {640, 400, 1}},      // just room
      {576, 398, {560, 350, 0.875}},  // smaller than the picture: smooth, aspect kept
      {576, 348, {480, 300, 0.75}},
      {0, 0, {1280, 800, 2}},         // unknown display
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitWindow(640, 400, c.usable_width, c.usable_height), c.fit)
        << c.usable_width << "x" << c.usable_height;
  }
  // The taller picture of a 640x480 mode follows the same rule.
  EXPECT_EQ(FitWindow(640, 480, 1920, 1050), (WindowFit{1280, 960, 2}));
}

}  // namespace
