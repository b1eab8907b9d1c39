// The window frontend: the VGA drawn in an SDL2 window (text mode with the
// machine's character set, mode 13h doubled, the SVGA modes pixel for
// pixel), keys and mouse from it.
// SDL is opened with dlopen only when this frontend is chosen, so programs
// that never use a window never load it.
#include <SDL2/SDL.h>
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../src/keys.h"
#include "../raster/raster.h"
#include "../../src/machine_state.h"
#include "../../src/sdl_library.h"
#include "window_fit.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/exec.h"

namespace pc::internal {
namespace {

constexpr int kWidth = Raster::kWidth;
constexpr int kHeight = Raster::kHeight;

// The SDL entry points the window uses, listed once.
#define KIT_SDL_WINDOW_FUNCTIONS(X)                                                          \
  X(SDL_Init) X(SDL_QuitSubSystem) X(SDL_CreateWindow) X(SDL_DestroyWindow)                 \
  X(SDL_CreateRenderer) X(SDL_DestroyRenderer) X(SDL_CreateTexture) X(SDL_DestroyTexture)   \
  X(SDL_UpdateTexture) X(SDL_RenderClear) X(SDL_RenderCopy) X(SDL_RenderPresent)            \
  X(SDL_RenderSetLogicalSize) X(SDL_PollEvent) X(SDL_StartTextInput) X(SDL_ShowCursor)      \
  X(SDL_GetModState) X(SDL_SetRenderDrawColor) X(SDL_GetCurrentVideoDriver)                \
  X(SDL_GetDisplayUsableBounds)

struct Sdl {
#define KIT_SDL_DECLARE(name) decltype(&::name) name = nullptr;
  KIT_SDL_WINDOW_FUNCTIONS(KIT_SDL_DECLARE)
#undef KIT_SDL_DECLARE

  bool Load() {
    bool ok = true;
#define KIT_SDL_LOOK_UP(name) ok = internal::SdlSymbol(#name, &name) && ok;
    KIT_SDL_WINDOW_FUNCTIONS(KIT_SDL_LOOK_UP)
#undef KIT_SDL_LOOK_UP
    return ok;
  }
};

// SDL key → the name the BIOS key tables know, for keys that are not text.
const char* KeyName(SDL_Keycode k) {
  switch (k) {
    case SDLK_RETURN: case SDLK_KP_ENTER: return "Enter";
    case SDLK_ESCAPE: return "Esc";
    case SDLK_TAB: return "Tab";
    case SDLK_BACKSPACE: return "Backspace";
    case SDLK_F1: return "F1"; case SDLK_F2: return "F2"; case SDLK_F3: return "F3";
    case SDLK_F4: return "F4"; case SDLK_F5: return "F5"; case SDLK_F6: return "F6";
    case SDLK_F7: return "F7"; case SDLK_F8: return "F8"; case SDLK_F9: return "F9";
    case SDLK_F10: return "F10";
    case SDLK_UP: return "Up"; case SDLK_DOWN: return "Down";
    case SDLK_LEFT: return "Left"; case SDLK_RIGHT: return "Right";
    case SDLK_HOME: return "Home"; case SDLK_END: return "End";
    case SDLK_PAGEUP: return "PgUp"; case SDLK_PAGEDOWN: return "PgDn";
    case SDLK_INSERT: return "Ins"; case SDLK_DELETE: return "Del";
    default: return nullptr;
  }
}

// Set once the X server is gone: nothing may talk to it any more.
volatile sig_atomic_t g_display_lost = 0;

// Xlib calls this when the connection to the X server breaks, from inside
// whatever SDL call noticed, and ends the process if it returns; the exit
// handlers would then wait on the dead connection for ever. It ends the
// run as a terminal's hangup does: the screen of a terminal put back, then
// SIGHUP. Nothing can be asked without a display.
int OnDisplayLost(void* /*display*/) {
  g_display_lost = 1;
  static const char kNote[] = "Se ha perdido la pantalla (el servidor X): el programa termina.\n";
  ssize_t ignored = write(STDERR_FILENO, kNote, sizeof kNote - 1);
  (void)ignored;
  dos::RunExitHooks();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  std::_Exit(128 + SIGHUP);
}

// SDL loads Xlib itself; its handler for a lost connection is set through it.
void WatchForLostDisplay(const char* driver) {
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (x11 == nullptr) return;
  using Handler = int (*)(void*);
  using SetHandler = Handler (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(x11, "XSetIOErrorHandler")); set != nullptr) set(OnDisplayLost);
}

// The program the machine is running ends as closing the window always
// did: every program on the machine at its next waiting point, this one now.
[[noreturn]] void EndRun(MachineState* m) {
  ForceClose(m);
  EndForClose();
}

class WindowFrontend : public Frontend {
 public:
  bool Start(bool whole_run) {
    whole_run_ = whole_run;
    if (!sdl_.Load()) {
      if (SdlLibrary() == nullptr) NoteSdlMissing(kSdlForWindow);
      return false;
    }
    if (sdl_.SDL_Init(SDL_INIT_VIDEO) != 0) return false;
    WatchForLostDisplay(sdl_.SDL_GetCurrentVideoDriver());
    // As large as fits the display whole (a fixed 1280x800 had its edges
    // off a 1024x768 screen), centred so no edge is off it.
    SDL_Rect usable{};
    if (sdl_.SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{};
    const window::WindowFit fit = window::FitWindow(kWidth, kHeight, usable.w, usable.h);
    window_ = sdl_.SDL_CreateWindow(WindowTitleUtf8().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    fit.width, fit.height, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) return false;
    renderer_ = sdl_.SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) return false;
    sdl_.SDL_RenderSetLogicalSize(renderer_, kWidth, kHeight);
    texture_ = sdl_.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                      kWidth, kHeight);
    if (texture_ == nullptr) return false;
    sdl_.SDL_StartTextInput();
    height_ = kHeight;
    LoadStandardFont();
    return true;
  }

  void Pump() override {
    MachineState* m = State();
    if (m == nullptr || window_ == nullptr) return;
    SDL_Event e;
    while (sdl_.SDL_PollEvent(&e)) Handle(m, e);
    if (CloseOverdue(m, MonotonicMs())) EndRun(m);
    sdl_.SDL_ShowCursor(m->mouse_wanted.load() ? SDL_DISABLE : SDL_ENABLE);
    Draw(m);
  }

  // SDL has no descriptor to sleep on: look again soon.
  int WakeWithinMs() const override { return 10; }

  void Stop() override {
    if (g_display_lost) return;
    if (texture_ != nullptr) sdl_.SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) sdl_.SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) sdl_.SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdl_.SDL_QuitSubSystem != nullptr) sdl_.SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

 private:
  // The adapter's own character set is not ours: the kit's NORMAL.FNT (a
  // 16-byte header, then 256 x 16 bytes) stands in for it.
  void LoadStandardFont() {
    std::vector<uint8_t> bytes;
    std::string path = exec::InstallDirectory() + "/NORMAL.FNT";
    if (dos::ReadFile(path, &bytes) == dos::kOk && bytes.size() == 16 + kFontBytes)
      standard_font_.assign(bytes.begin() + 16, bytes.end());
    else
      standard_font_.assign(kFontBytes, 0);
  }

  void Push(MachineState* m, uint16_t key, uint8_t shift) {
    if (key == 0) return;
    m->shift_flags.store(shift);
    PushKeyTo(m, key);
  }

  void Handle(MachineState* m, const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // A request to the program, answered as its quit key is; asked
        // twice, the run ends at once.
        if (!RequestClose(m, MonotonicMs(), whole_run_)) EndRun(m);
        break;
      case SDL_KEYDOWN: {
        SDL_Keymod mod = static_cast<SDL_Keymod>(e.key.keysym.mod);
        uint8_t mods = 0, shift = 0;
        if (mod & KMOD_SHIFT) { mods |= kShiftFlag; shift |= kLeftShift; }
        if (mod & KMOD_CTRL) { mods |= kCtrlFlag; shift |= kCtrl; }
        if (mod & KMOD_ALT) { mods |= kAltFlag; shift |= kAlt; }
        std::string prefix = (mods & kCtrlFlag ? "Ctrl-" : "") + std::string(mods & kAltFlag ? "Alt-" : "") +
                             (mods & kShiftFlag ? "Shift-" : "");
        SDL_Keycode k = e.key.keysym.sym;
        if (const char* name = KeyName(k)) {
          Push(m, KeyForName(prefix + name), shift);
        } else if ((mods & (kCtrlFlag | kAltFlag)) && k >= 0x20 && k < 0x7F) {
          // Ctrl and Alt forms come from the key; the text event does not follow.
          Push(m, KeyForName(prefix.substr(0, prefix.find("Shift-")) + std::string(1, static_cast<char>(k))),
               shift);
        }
        m->shift_flags.store(shift);
        break;
      }
      case SDL_TEXTINPUT: {
        if (sdl_.SDL_GetModState() & (KMOD_CTRL | KMOD_ALT)) break;
        std::string cp;
        cp850::FromUtf8(e.text.text, &cp, 0);
        for (char c : cp)
          if (c != 0) Push(m, CharacterKey(static_cast<uint8_t>(c)), static_cast<uint8_t>(m->shift_flags.load()));
        break;
      }
      case SDL_WINDOWEVENT:
        // A resized or uncovered window is drawn again whole.
        raster_.Invalidate();
        break;
      case SDL_MOUSEMOTION:
        MouseInputOn(m, e.motion.x, e.motion.y * kMouseHeight / height_, static_cast<int>(m->mouse_buttons.load()));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        int bit = e.button.button == SDL_BUTTON_LEFT ? 1 : e.button.button == SDL_BUTTON_RIGHT ? 2
                  : e.button.button == SDL_BUTTON_MIDDLE ? 4 : 0;
        int b = static_cast<int>(m->mouse_buttons.load());
        b = e.type == SDL_MOUSEBUTTONDOWN ? (b | bit) : (b & ~bit);
        MouseInputOn(m, e.button.x, e.button.y * kMouseHeight / height_, b);
        break;
      }
      default: break;
    }
  }

  void Draw(MachineState* m) {
    if (!raster_.Update(m, standard_font_.data())) return;
    if (!Resize(raster_.height())) return;
    sdl_.SDL_UpdateTexture(texture_, nullptr, raster_.pixels().data(), kWidth * 4);
    // What the window's shape leaves around the picture is the border.
    uint8_t border[3];
    BorderRgb(m, border);
    sdl_.SDL_SetRenderDrawColor(renderer_, border[0], border[1], border[2], 255);
    sdl_.SDL_RenderClear(renderer_);
    sdl_.SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    sdl_.SDL_RenderPresent(renderer_);
  }

  // A 640x480 mode gets a taller picture, scaled into the window as the
  // 400-line one is.
  bool Resize(int height) {
    if (height == height_ && texture_ != nullptr) return true;
    if (texture_ != nullptr) sdl_.SDL_DestroyTexture(texture_);
    texture_ = sdl_.SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, kWidth,
                                      height);
    if (texture_ == nullptr) {
      raster_.Invalidate();
      return false;
    }
    sdl_.SDL_RenderSetLogicalSize(renderer_, kWidth, height);
    height_ = height;
    return true;
  }

  Sdl sdl_;
  bool whole_run_ = true;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Raster raster_;
  int height_ = kHeight;
  std::vector<uint8_t> standard_font_;
};

}  // namespace

Frontend* StartWindowFrontend(bool whole_run) {
  // Never destroyed: the exit hooks that close it run after statics die.
  static auto* frontend = new WindowFrontend;
  if (!frontend->Start(whole_run)) {
    frontend->Stop();
    return nullptr;
  }
  return frontend;
}

}  // namespace pc::internal
