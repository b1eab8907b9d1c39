// The terminal frontend: the machine's screen on the alternate screen of
// the terminal, keys and mouse from its input. The terminal is given back as
// found on every way out: a normal end, a run-time error, SIGTERM, SIGHUP,
// a crash.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../src/key_queue.h"
#include "../../src/machine_state.h"
#include "pc/cp850.h"
#include "decoder.h"
#include "graphics.h"
#include "renderer.h"

namespace pc::internal {
Frontend* StartWindowFrontend(bool whole_run);
namespace {

// Every richer mode is asked for: terminals ignore what they do not know.
constexpr char kScreenOn[] =
    "\x1b[?1049h"   // alternate screen
    "\x1b[?7l"      // no autowrap: the last column stays put
    "\x1b[?25l";    // cursor hidden until the machine shows it
constexpr char kInputOn[] =
    "\x1b[?2004h"   // bracketed paste
    "\x1b[?1036h"   // metaSendsEscape: Alt as an Esc prefix
    "\x1b[>4;2m"    // modifyOtherKeys level 2
    "\x1b[>1u";     // kitty keyboard: disambiguate (the first frame clears)
constexpr char kMouseOn[] = "\x1b[?1002h\x1b[?1006h";
constexpr char kPixelMouseOn[] = "\x1b[?1016h";
constexpr char kInputOff[] = "\x1b[<u\x1b[>4m\x1b[?1036l\x1b[?2004l\x1b[?1006l\x1b[?1002l";
constexpr char kPlainOn[] = "\x1b[0m\x1b[?7h\x1b[?25h";  // as a program finds a terminal
constexpr char kScreenOff[] = "\x1b[0m\x1b[?7h\x1b[?25h\x1b[?1049l";
constexpr int kEscTimeoutMs = 30;
constexpr int kQueryMs = 500;  // a terminal answers in a few; a slow ssh link in more
constexpr uint64_t kShiftHoldMs = 150;
// How soon queued keys are offered again while a child program takes them.
constexpr int kFeedMs = 2;

// What a signal handler needs to give the terminal back.
int g_tty_out = -1;
int g_tty_in = -1;
termios g_saved{};
termios g_raw{};
volatile sig_atomic_t g_active = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_continued = 0;  // the screen must be put back whole
// An outside program writes over the machine's screen, as on DOS; after it
// its output stays in view until the program draws its screen again or a
// key is read.
volatile sig_atomic_t g_held = 0;
volatile sig_atomic_t g_on_screen = 0;  // the alternate screen is in use

void WriteAll(int fd, const char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0 && errno == EINTR) continue;
    if (w < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      poll(&p, 1, 100);
      continue;
    }
    if (w <= 0) return;
    data += w;
    n -= static_cast<size_t>(w);
  }
}

void RestoreTerminal() {
  if (g_active) {
    g_active = 0;
    WriteAll(g_tty_out, kInputOff, sizeof kInputOff - 1);
    tcsetattr(g_tty_in, TCSAFLUSH, &g_saved);
  }
  if (g_on_screen) {
    g_on_screen = 0;
    WriteAll(g_tty_out, kScreenOff, sizeof kScreenOff - 1);
  }
}

constexpr int kFatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV,
                                 SIGBUS,  SIGFPE, SIGILL, SIGABRT, SIGPIPE};

void OnFatalSignal(int sig) {
  RestoreTerminal();
  signal(sig, SIG_DFL);
  raise(sig);
}

void OnResize(int) { g_resized = 1; }

void TakeTerminal() {
  tcsetattr(g_tty_in, TCSAFLUSH, &g_raw);
  g_active = 1;
  if (!g_held) {
    WriteAll(g_tty_out, kScreenOn, sizeof kScreenOn - 1);
    g_on_screen = 1;
  }
  WriteAll(g_tty_out, kInputOn, sizeof kInputOn - 1);
}

// A stop from the shell gives it a clean terminal; the program takes the
// terminal back when it goes on (the shell has put its own settings back in
// the meantime, and a blocking read would hang the program).
void OnStop(int) {
  int saved_errno = errno;
  // While an outside program has the terminal, it is that program's to give.
  bool was_active = g_active;
  if (was_active) RestoreTerminal();
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(SIGTSTP);  // stopped here until SIGCONT
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
  if (was_active) {
    TakeTerminal();
    g_continued = 1;
  }
  errno = saved_errno;
}

// Stopped some other way (SIGSTOP): the settings may be the shell's now.
void OnContinue(int) {
  int saved_errno = errno;
  if (g_active) {
    tcsetattr(g_tty_in, TCSANOW, &g_raw);
    g_continued = 1;
  }
  errno = saved_errno;
}

uint64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec / 1000000);
}

class TerminalFrontend : public Frontend {
 public:
  bool Start() {
    g_tty_in = STDIN_FILENO;
    g_tty_out = STDOUT_FILENO;
    if (tcgetattr(g_tty_in, &g_saved) != 0) return false;
    if (MachineState* m = State()) m->graphics_decider.store(1);
    decoder_.erase = g_saved.c_cc[VERASE] == 8 ? 8 : 0x7F;
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    for (int sig : kFatalSignals) sigaction(sig, &sa, nullptr);
    sa.sa_handler = OnResize;  // no SA_RESTART: a wait wakes up to redraw
    sigaction(SIGWINCH, &sa, nullptr);
    sa.sa_handler = OnContinue;
    sigaction(SIGCONT, &sa, nullptr);
    sa.sa_handler = OnStop;
    sigaction(SIGTSTP, &sa, nullptr);
    // The screen is taken only when the program draws or looks for keys: a
    // run that only writes a message (usage, a file not found) leaves it in
    // the shell's own screen.
    g_held = 1;
    starting_ = true;
    if (MachineState* m = State(); m != nullptr) held_text_.assign(m->text, m->text + kTextBytes);
    Enter();
    return true;
  }

  void Pump() override {
    MachineState* m = State();
    if (m == nullptr || !g_active) return;
    if (g_held) {
      size_t before = keys_.Size() + (m->key_tail.load() + kKeySlots - m->key_head.load()) % kKeySlots;
      ReadInput(m);
      size_t after = keys_.Size() + (m->key_tail.load() + kKeySlots - m->key_head.load()) % kKeySlots;
      bool wanted = starting_ ? ReadingKeys() : !echoed_;
      if (!Drew(m) && !wanted && after <= before) return;
      ComeBack();
    }
    if (g_continued) {
      g_continued = 0;
      if (mouse_on_) MouseOn();
      renderer_.Invalidate();
      pictures_.Invalidate();
      g_resized = 1;
    }
    GraphicsWindow(m);
    ReadInput(m);
    if (!mouse_on_ && m->mouse_wanted.load() != 0) {
      mouse_on_ = true;
      MouseOn();
    }
    Draw(m);
  }

  int InputFd() const override { return g_active ? g_tty_in : -1; }
  int WakeWithinMs() const override {
    if (window_ != nullptr) return window_->WakeWithinMs();
    if (!keys_.Empty()) return kFeedMs;
    return input_.empty() ? -1 : kEscTimeoutMs;
  }

  // The other program starts on the machine's screen, where the program's
  // cursor is: what was drawn last (an error row) stays until it draws.
  void Suspend() override {
    if (!g_active) return;
    MachineState* m = State();
    if (m != nullptr && g_held && starting_ && Drew(m)) ComeBack();
    if (m != nullptr && !g_held && !too_small_) {
      Draw(m);
      char at[32];
      std::snprintf(at, sizeof at, "\x1b[%u;%uH", m->cursor_row.load() + 1, m->cursor_column.load() + 1);
      Write(at);
    }
    g_active = 0;
    g_held = 0;
    Write(kInputOff);
    Write(kPlainOn);
    tcsetattr(g_tty_in, TCSAFLUSH, &g_saved);
  }

  // The outside program's output stays in view; text the program writes
  // next follows below it, as it did on DOS. (A full-screen program may
  // have left the alternate screen: coming back enters it again.)
  void Resume() override {
    if (g_active) return;
    MachineState* m = State();
    g_held = m != nullptr ? 1 : 0;
    echoed_ = false;
    placed_ = false;
    if (m != nullptr) held_text_.assign(m->text, m->text + kTextBytes);
    Enter();
  }

  void ConsoleWrote(std::string_view cp850) override {
    MachineState* m = State();
    if (!g_held || !g_active || placed_ || m == nullptr) return;
    std::string out;
    for (char c : cp850) {
      auto b = static_cast<uint8_t>(c);
      if (b == '\r' || b == '\n') out.push_back(c);
      else if (b >= 0x20) out += cp850::ToUtf8(b);
    }
    Write(out);
    echoed_ = true;
    held_text_.assign(m->text, m->text + kTextBytes);
  }

  void ConsolePlaced() override {
    if (g_held) placed_ = true;
  }

  bool EchoesOutput() const override { return g_held && g_active && !placed_; }

  void Stop() override {
    CloseWindow();
    StopPictures();
    RestoreTerminal();
    signal(SIGWINCH, SIG_DFL);
    signal(SIGCONT, SIG_DFL);
    signal(SIGTSTP, SIG_DFL);
    for (int sig : kFatalSignals) signal(sig, SIG_DFL);
  }

  void Bell() override {
    uint64_t now = NowMs();
    if (now - last_bell_ms_ < 100) return;
    last_bell_ms_ = now;
    Write("\a");
  }

 private:
  void Enter() {
    termios raw = g_saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    g_raw = raw;
    TakeTerminal();
    if (mouse_on_ && !g_held) MouseOn();
    renderer_.Invalidate();
    g_resized = 1;
  }

  void Write(const std::string& s) { WriteAll(g_tty_out, s.data(), s.size()); }

  // SGR (1006) and SGR-pixel (1016) reports are one setting: the last one
  // asked for wins, so pixels are asked for after.
  void MouseOn() {
    Write(kMouseOn);
    if (pictures_.pixel_mouse()) Write(kPixelMouseOn);
  }

  // The program drew on its screen since it was held.
  bool Drew(const MachineState* m) const {
    return placed_ || m->video_mode.load() != 3 ||
           std::memcmp(m->text, held_text_.data(), held_text_.size()) != 0;
  }

  // From the outside program's output back to the machine's screen.
  void ComeBack() {
    g_held = 0;
    starting_ = false;
    g_on_screen = 1;
    Write(kInputOff);
    Write(kScreenOn);
    Write(kInputOn);
    if (mouse_on_) MouseOn();
    renderer_.Invalidate();
    pictures_.Invalidate();
    g_resized = 1;
  }

  // Mode 13h and the SVGA modes show in a window on a desktop, else as a
  // picture in a terminal that draws them (kitty graphics, sixel); with
  // neither, the program is told (GraphicsShown) and the half blocks stay.
  void GraphicsWindow(MachineState* m) {
    int width = 0, height = 0;
    bool graphics = GraphicsFrame(m, &width, &height);
    if (!graphics) {
      CloseWindow();
      StopPictures();
      window_tried_ = false;
      return;
    }
    if (window_ != nullptr) {
      window_->Pump();
      Announce(m, kGraphicsShown);
      return;
    }
    if (window_tried_) {
      Announce(m, graphics_answer_);
      return;
    }
    window_tried_ = true;
    const char* chosen = std::getenv("VXKIT_FRONTEND");
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    bool desktop = (x11 != nullptr && *x11 != 0) || (wayland != nullptr && *wayland != 0);
    if (desktop && !(chosen != nullptr && std::strcmp(chosen, "terminal") == 0)) window_ = StartWindowFrontend(false);
    if (window_ == nullptr) StartPictures();
    graphics_answer_ = window_ != nullptr || pictures_.protocol() != pc::terminal::GraphicsProtocol::kNone
                           ? kGraphicsShown : kGraphicsHidden;
    Announce(m, graphics_answer_);
  }

  void Announce(MachineState* m, uint32_t answer) {
    if (m->graphics_display.load() != answer) m->graphics_display.store(answer);
  }

  void StartPictures() {
    using pc::terminal::GraphicsProtocol;
    // A protocol forced by the user needs no question (nor its wait).
    const char* forced = std::getenv("VXKIT_GRAPHICS");
    pc::terminal::GraphicsReplies replies;
    if (forced == nullptr || *forced == 0) replies = pc::terminal::QueryGraphics(g_tty_in, g_tty_out, kQueryMs, &input_);
    GraphicsProtocol protocol = pc::terminal::ChooseProtocol(forced, replies);
    winsize ws{};
    int cell_w = replies.cell_width, cell_h = replies.cell_height;
    if (ioctl(g_tty_out, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0) {
      cell_w = ws.ws_xpixel / ws.ws_col;
      cell_h = ws.ws_ypixel / ws.ws_row;
    }
    pictures_.Start(protocol, cell_w, cell_h, replies.pixel_mouse);
    if (protocol == GraphicsProtocol::kNone) return;
    Write("\x1b[?25l");
    if (pictures_.pixel_mouse()) Write(kPixelMouseOn);
  }

  void StopPictures() {
    if (pictures_.protocol() == pc::terminal::GraphicsProtocol::kNone) return;
    // Clearing also takes sixel pixels off; the text is drawn anew.
    Write(pictures_.Stop() + "\x1b[0m\x1b[H\x1b[2J");
    renderer_.Invalidate();
  }

  void CloseWindow() {
    if (window_ == nullptr) return;
    window_->Stop();
    window_ = nullptr;
  }

  void ReadInput(MachineState* m) {
    // A terminal that is gone (its window closed) without a hangup signal
    // reaching us, for example when it is not our controlling terminal, ends
    // the program as a hangup would, instead of leaving it polling forever.
    pollfd p{g_tty_in, POLLIN, 0};
    if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) OnFatalSignal(SIGHUP);
    char buf[512];
    for (;;) {
      ssize_t n = read(g_tty_in, buf, sizeof buf);
      if (n > 0) {
        input_.append(buf, static_cast<size_t>(n));
        last_input_ms_ = NowMs();
        continue;
      }
      break;
    }
    Feed(m);
    if (input_.empty()) {
      // A terminal reports no key releases: modifiers count as let go soon after.
      if (keys_.Empty() && NowMs() - shift_ms_ > kShiftHoldMs) m->shift_flags.store(0);
      return;
    }
    bool final = NowMs() - last_input_ms_ >= kEscTimeoutMs;
    std::vector<pc::terminal::InputEvent> events;
    size_t used = pc::terminal::Decode(input_, final, &decoder_, &events);
    input_.erase(0, used);
    Measure();  // a resize signal may have come with the input
    if (too_small_) {
      // What was typed blind is dropped, never played later into a screen
      // the author could not see; a key also looks at the size again.
      if (!events.empty()) g_resized = 1;
      Measure();
      return;
    }
    for (const auto& e : events) {
      if (e.kind == pc::terminal::InputEvent::kMouse && pictures_.pixel_mouse()) {
        int x, y;
        pictures_.MouseFromPixels(e.column, e.row, &x, &y);
        MouseInputOn(m, x, y, e.buttons);
      } else if (e.kind == pc::terminal::InputEvent::kMouse) {
        MouseInputOn(m, e.column * 8, e.row * 8, e.buttons);
      } else if (!keys_.Add(e.key, e.shift)) {
        Bell();
      }
    }
    Feed(m);
  }

  void Feed(MachineState* m) {
    if (keys_.Feed(m) > 0) shift_ms_ = NowMs();
  }

  // After a resize (or a key while too small): measure, and show either the
  // notice or nothing, for the next frame to draw whole.
  void Measure() {
    if (!g_resized) return;
    g_resized = 0;
    winsize ws{};
    if (ioctl(g_tty_out, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0) return;
    too_small_ = ws.ws_col < kTextColumns || ws.ws_row < kTextRows;
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    if (too_small_) {
      out += "\x1b[?25l";
      std::vector<std::string> lines = pc::terminal::TooSmallNotice(ws.ws_col, ws.ws_row);
      for (size_t i = 0; i < lines.size(); ++i) out += (i ? "\r\n" : "") + lines[i];
    }
    Write(out);
    renderer_.Invalidate();
    pictures_.Invalidate();
  }

  void Draw(MachineState* m) {
    Measure();
    if (too_small_) return;
    int width = 0, height = 0;
    if (pictures_.protocol() != pc::terminal::GraphicsProtocol::kNone && GraphicsFrame(m, &width, &height)) {
      std::string out = pictures_.Render(m->frame, m->dac, m->display_on.load() != 0, width, height);
      if (!out.empty()) Write(out);
      return;
    }
    pc::terminal::Snapshot(m, &frame_);
    std::string out = renderer_.Render(frame_);
    if (!out.empty()) Write(out);
  }

  pc::terminal::Renderer renderer_;
  pc::terminal::Frame frame_;
  pc::terminal::DecoderState decoder_;
  std::string input_;
  std::string held_text_;  // the screen as the program left it while held
  bool echoed_ = false;    // it wrote text below the outside program's output
  bool placed_ = false;    // it moved the cursor or cleared: it is drawing
  bool starting_ = false;  // held since the start: no screen taken yet
  KeyQueue keys_;
  uint64_t shift_ms_ = 0;  // when the shift flags last came with a key
  uint64_t last_input_ms_ = 0;
  uint64_t last_bell_ms_ = 0;
  bool mouse_on_ = false;
  bool too_small_ = false;
  Frontend* window_ = nullptr;
  bool window_tried_ = false;
  pc::terminal::GraphicsScreen pictures_;
  uint32_t graphics_answer_ = kGraphicsShown;
};

}  // namespace

Frontend* StartTerminalFrontend() {
  // Never destroyed: exit hooks that restore the terminal run after statics die.
  static auto* frontend = new TerminalFrontend;
  if (!frontend->Start()) return nullptr;
  return frontend;
}

}  // namespace pc::internal
