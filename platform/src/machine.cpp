// The machine's state, its clock and its waiting points.
#include "pc/machine.h"
#include "pc/mouse.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>

#include "host/host.h"
#include "machine_state.h"
#include "sdl_library.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/beside.h"
#include "pc/out.h"
#ifdef KIT_HAVE_SOUND
#include "pc/audio.h"
#endif

namespace pc {
namespace internal {
void ResetConsole();
void ConsoleOut(std::string_view cp850);
std::string DescribeScreen();
}  // namespace internal

using internal::MachineState;

namespace {

MachineState* g_state = nullptr;
int g_fd = -1;
bool g_owner = false;
internal::Frontend* g_frontend = nullptr;
internal::WaitHook g_wait_hook = nullptr;
internal::FeedHook g_feed_hook = nullptr;
bool g_hooks_registered = false;
bool g_keyboard = true;
// What the owner wrote to its standard output where the terminal will not
// keep it (its own screen): written to the terminal again once it is left.
std::string g_transcript;
constexpr size_t kTranscriptLimit = 64 * 1024;
bool g_reading_keys = false;  // the program is looking for keys right now
const std::string* g_shared_transcript = nullptr;
Awaiting g_awaiting = Awaiting::kKey;

// Per-process delivery of hardware events.
TimerHandler g_timer_handler = nullptr;
uint64_t g_handler_ticks = 0;  // last tick delivered, on the monotone scale
MouseHandler g_mouse_handler = nullptr;
int g_mouse_mask = 0;
uint32_t g_mouse_seen_seq = 0;
uint32_t g_mouse_read_seq = 0;  // the state MouseState last gave the program
int g_mouse_last_buttons = 0;
int g_mouse_last_x = 0, g_mouse_last_y = 0;
int g_empty_polls = 0;  // consecutive polls that found nothing
uint64_t g_last_poll_ns = 0;  // when the program last came back from a poll
// In-process rig: the virtual time of the last wait and of the last input.
uint64_t g_last_wait_units = 0;
uint64_t g_last_input_units = 0;
bool g_in_service = false;
// Closing the window: scopes open now, whether this program ever opened one
// (it answers requests), and a request taken but not yet read as a key.
int g_close_scopes = 0;
bool g_close_answerer = false;
bool g_close_key = false;
bool g_close_ending = false;

constexpr double kUnitsPerMs = kTicksPerSecond * internal::kUnitsPerTick / 1000.0;
constexpr int kRetraceHz = 70;
constexpr int kDspWakeMs = 4;  // how soon a waiting program renders a playing sample

uint64_t NowNs(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

// Real time since local midnight, in clock units.
uint64_t RealUnitsSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm tm {};
  time_t t = ts.tv_sec;
  localtime_r(&t, &tm);
  double seconds = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + ts.tv_nsec / 1e9;
  return static_cast<uint64_t>(seconds * kTicksPerSecond * internal::kUnitsPerTick);
}

// Units on a scale that only moves forward: the handler's ticks are counted on it.
uint64_t MonotoneUnits() {
  if (g_state->virtual_clock.load()) return g_state->clock_units.load();
  return static_cast<uint64_t>(NowNs(CLOCK_MONOTONIC) / 1e6 * kUnitsPerMs);
}

void SleepNs(uint64_t ns) { host::SleepNs(ns); }

// An empty poll is a wait when it is the second in a row and, on a real
// clock, the program did next to nothing since the last one: a program that
// works for a millisecond or more between looks is busy, not waiting.
bool EmptyPollWaits() {
  if (!g_state->virtual_clock.load()) {
    uint64_t now = NowNs(CLOCK_MONOTONIC);
    if (g_last_poll_ns != 0 && now - g_last_poll_ns >= 1000000) g_empty_polls = 0;
  }
  return ++g_empty_polls >= 2;
}

void PollReturns() { g_last_poll_ns = NowNs(CLOCK_MONOTONIC); }

void DeliverTimer() {
  if (g_timer_handler == nullptr) return;
  uint64_t now = MonotoneUnits() / internal::kUnitsPerTick;
  // A clock set far ahead does not replay a day of ticks.
  if (now > g_handler_ticks + 1000) g_handler_ticks = now - 1000;
  while (g_handler_ticks < now && g_timer_handler != nullptr) {
    ++g_handler_ticks;
    g_timer_handler();
  }
  // Ticks that came while the handler itself ran were lost, as they were to
  // a handler that ran with interrupts masked (one stays latched).
  uint64_t after = MonotoneUnits() / internal::kUnitsPerTick;
  if (after > g_handler_ticks + 1) g_handler_ticks = after - 1;
}

void DeliverMouse() {
  uint32_t seq = g_state->mouse_seq.load();
  if (seq == g_mouse_seen_seq) return;
  g_mouse_seen_seq = seq;
  int x = g_state->mouse_x.load(), y = g_state->mouse_y.load();
  int buttons = static_cast<int>(g_state->mouse_buttons.load());
  int events = 0;
  if (x != g_mouse_last_x || y != g_mouse_last_y) events |= 1;
  static constexpr int kPress[3] = {2, 8, 32};  // left, right, middle; release is twice
  for (int b = 0; b < 3; ++b) {
    bool was = (g_mouse_last_buttons >> b) & 1, now = (buttons >> b) & 1;
    if (!was && now) events |= kPress[b];
    if (was && !now) events |= kPress[b] * 2;
  }
  g_mouse_last_x = x;
  g_mouse_last_y = y;
  g_mouse_last_buttons = buttons;
  if (g_mouse_handler != nullptr && (events & g_mouse_mask) != 0)
    g_mouse_handler(events & g_mouse_mask, buttons, x, y);
}

void OwnerOut(std::string_view cp850) {
  bool kept = g_frontend != nullptr && g_frontend->EchoesOutput();
  internal::ConsoleOut(cp850);
  if (kept) return;
  g_transcript.append(cp850);
  if (g_transcript.size() > kTranscriptLimit) {
    size_t cut = g_transcript.find('\n', g_transcript.size() - kTranscriptLimit);
    g_transcript.erase(0, cut == std::string::npos ? g_transcript.size() - kTranscriptLimit : cut + 1);
  }
}

// Marks a waiting point that looks for keys: the frontend shows the screen
// before the program waits for the author.
struct KeyLook {
  KeyLook() { g_reading_keys = true; }
  ~KeyLook() { g_reading_keys = false; }
};

// What every waiting point does first: draw, take input, run handlers.
void Service() {
  if (g_in_service) return;
  g_in_service = true;
  if (g_owner && g_frontend != nullptr) g_frontend->Pump();
  if (g_state->close_state.load() == internal::kCloseForced && !g_close_ending) internal::EndForClose();
  if (g_feed_hook != nullptr) g_feed_hook();
  g_state->video_seq.fetch_add(1);
  DeliverTimer();
  DeliverMouse();
#ifdef KIT_HAVE_SOUND
  audio::Sync();  // the speaker and the chip sound while the program waits
#endif
  g_in_service = false;
}

uint64_t UnitsToNextTick() {
  uint64_t u = MonotoneUnits();
  return internal::kUnitsPerTick - u % internal::kUnitsPerTick;
}

int FrontendTimeout(int timeout_ms) {
  int wake = g_frontend != nullptr ? g_frontend->WakeWithinMs() : -1;
  return wake >= 0 && (timeout_ms < 0 || wake < timeout_ms) ? wake : timeout_ms;
}

// Sleeps until an event or at most timeout_ms, whichever comes first.
void SleepForEvent(uint32_t seen_event, int timeout_ms) {
  if (g_owner && g_frontend != nullptr && g_frontend->InputFd() >= 0) {
    pollfd p{g_frontend->InputFd(), POLLIN, 0};
    poll(&p, 1, FrontendTimeout(timeout_ms));
    return;
  }
  internal::FutexWait(&g_state->event_seq, seen_event, timeout_ms);
}

bool PopKey(bool remove, uint16_t* key) {
  MachineState* m = g_state;
  while (m->key_lock.exchange(1, std::memory_order_acquire) != 0) sched_yield();
  uint32_t head = m->key_head.load(), tail = m->key_tail.load();
  bool any = head != tail;
  if (any) {
    if (key != nullptr) *key = m->keys[head];
    if (remove) {
      m->key_head.store((head + 1) % internal::kKeySlots);
      uint32_t before = m->close_keys_before.load();
      if (before > 0) m->close_keys_before.store(before - 1);
    }
  }
  m->key_lock.store(0, std::memory_order_release);
  return any;
}

// At a waiting point that looks for keys: what a close request means for
// this program. True when a close key is there for it to read.
bool CloseSeen() {
  if (g_close_key) return true;
  MachineState* m = g_state;
  uint32_t s = m->close_state.load();
  if (s == internal::kCloseNone || g_close_ending) return false;
  if (s == internal::kCloseForced) internal::EndForClose();
  if (s != internal::kClosePending) return false;
  m->close_stamp_ms.store(internal::MonotonicMs());
  // A program that reads no close key has nothing to ask: it ends here.
  if (!g_close_answerer) internal::EndForClose();
  return g_close_scopes > 0;
}

// A close request this program acts on at its next key wait.
bool CloseWakes() {
  uint32_t s = g_state->close_state.load();
  return g_close_key || s == internal::kCloseForced ||
         (s == internal::kClosePending && (!g_close_answerer || g_close_scopes > 0));
}

// At a key read inside a close key scope, before anything else: an answered
// request the program came back from without ending is over.
void CloseBackAtKeys() {
  MachineState* m = g_state;
  if (g_close_scopes == 0 || g_close_key || m->close_state.load() != internal::kCloseAnswering) return;
  uint32_t answering = internal::kCloseAnswering, pid = m->close_pid.load();
  if (pid == static_cast<uint32_t>(getpid())) {
    // Back at its command keys: the author chose to stay.
    m->close_state.compare_exchange_strong(answering, internal::kCloseNone);
  } else if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
    // Its answerer was killed before it could hand the request on.
    m->close_stamp_ms.store(internal::MonotonicMs());
    m->close_state.compare_exchange_strong(answering, internal::kClosePending);
  }
}

// Inside a scope, the close key is read before the keys typed after it.
bool CloseComesFirst() {
  return g_close_key || (g_close_scopes > 0 && g_state->close_state.load() == internal::kClosePending &&
                         g_state->close_keys_before.load() == 0);
}

// With no typed key waiting (keys typed before the close come first):
// takes a pending request as the close key inside a scope.
bool CloseKeyReady() {
  if (!CloseSeen()) return false;
  if (g_close_key) return true;
  MachineState* m = g_state;
  uint32_t expected = internal::kClosePending;
  if (!m->close_state.compare_exchange_strong(expected, internal::kCloseAnswering)) return false;
  m->close_pid.store(static_cast<uint32_t>(getpid()));
  g_close_key = true;
  return true;
}

[[noreturn]] void FailNoInput() {
  throw std::runtime_error("the program waits for input and the test gave none\n" +
                           internal::DescribeScreen());
}

// The program has nothing to do but wait for something to happen.
void IdleWait() {
  uint32_t seen = g_state->event_seq.load();
  if (g_state->virtual_clock.load()) {
    if (g_wait_hook != nullptr) {
      // A program that moves the clock itself between waits (an animation
      // until a key) is not stuck; one that waits with nothing moving, or
      // animates for an hour of its time with no input, is.
      uint64_t& last_wait_units = g_last_wait_units;
      uint64_t& last_input_units = g_last_input_units;
      uint64_t now = g_state->clock_units.load();
      bool moved = now != last_wait_units;
      if (now < last_input_units) last_input_units = now;  // the clock was set back
      bool gave = g_wait_hook();
      now = g_state->clock_units.load();
      last_wait_units = now;
      if (gave) {
        last_input_units = now;
        return;
      }
      constexpr uint64_t kHourUnits = static_cast<uint64_t>(3600 * kTicksPerSecond) * internal::kUnitsPerTick;
      if (!moved || now - last_input_units > kHourUnits) FailNoInput();
      return;
    }
    // Under a rig in another process: say so, and sleep until it acts. What
    // came in before `seen` was read must be noticed now, not slept through.
    if (PopKey(false, nullptr) || g_state->mouse_seq.load() != g_mouse_seen_seq || CloseWakes()) return;
    if (g_timer_handler != nullptr && MonotoneUnits() / internal::kUnitsPerTick > g_handler_ticks) return;
    g_state->idle_event.store(seen);
    g_state->idle_seq.fetch_add(1);
    internal::FutexWake(&g_state->idle_seq);
    while (g_state->event_seq.load() == seen) {
      internal::FutexWait(&g_state->event_seq, seen, 1000);
      if (getppid() == 1) std::_Exit(1);  // the rig is gone
    }
    return;
  }
  // Real time: wake for input or the next tick (idle tests and handlers count them).
  int ms = static_cast<int>(UnitsToNextTick() / kUnitsPerMs) + 1;
#ifdef KIT_HAVE_SOUND
  // A sample the DSP plays is rendered at waiting points: a tick apart it
  // would start up to 55 ms late.
  if (audio::DspPlaying()) ms = std::min(ms, kDspWakeMs);
#endif
  SleepForEvent(seen, ms);
}

void ReserveExitHooks() {
  if (g_hooks_registered) return;
  g_hooks_registered = true;
  dos::AddExitHook(StopMachine);
  std::atexit(StopMachine);
}

void InitState(MachineState* m, bool virtual_clock) {
  m->magic = internal::kMachineMagic;
  m->version = internal::kMachineVersion;
  m->owner_pid = static_cast<uint32_t>(getpid());
  m->virtual_clock.store(virtual_clock ? 1 : 0);
  m->clock_units.store(0);
  m->equipment.store(0x0020);  // initial video mode 80x25 colour
  m->mouse_present.store(1);
  m->mouse_min_x.store(0);
  m->mouse_max_x.store(internal::kMouseWidth - 1);
  m->mouse_min_y.store(0);
  m->mouse_max_y.store(internal::kMouseHeight - 1);
  m->font_standard.store(1);
  m->display_on.store(1);
  m->graphics_display.store(internal::kGraphicsShown);
  internal::ResetVideo(m, 3);
}

void ResetProcessState() {
  g_close_key = false;
  g_timer_handler = nullptr;
  g_mouse_handler = nullptr;
  g_mouse_mask = 0;
  g_empty_polls = 0;
  g_last_wait_units = g_last_input_units = g_state->clock_units.load();
  g_mouse_seen_seq = g_state->mouse_seq.load();
  g_mouse_last_x = g_state->mouse_x.load();
  g_mouse_last_y = g_state->mouse_y.load();
  g_mouse_last_buttons = static_cast<int>(g_state->mouse_buttons.load());
  internal::ResetConsole();
  SetOutSink(internal::ConsoleOut);
}

}  // namespace

namespace internal {

MachineState* State() { return g_state; }
const std::string* SharedTranscript() { return g_shared_transcript; }
Awaiting AwaitingNow() { return g_awaiting; }

void FutexWait(std::atomic<uint32_t>* word, uint32_t seen, int timeout_ms) {
  host::WaitWord(word, seen, timeout_ms);
}

void FutexWake(std::atomic<uint32_t>* word) { host::WakeWord(word); }

void SignalEvent() {
  if (g_state != nullptr) SignalEventOn(g_state);
}

uint64_t MonotonicMs() { return NowNs(CLOCK_MONOTONIC) / 1000000ull; }

bool RequestClose(MachineState* m, uint64_t now_ms, bool whole_run) {
  uint32_t expected = kCloseNone;
  m->close_stamp_ms.store(now_ms);
  m->close_whole_run.store(whole_run ? 1 : 0);
  m->close_keys_before.store((m->key_tail.load() + kKeySlots - m->key_head.load()) % kKeySlots);
  if (!m->close_state.compare_exchange_strong(expected, kClosePending)) return false;
  SignalEventOn(m);
  return true;
}

bool CloseOverdue(const MachineState* m, uint64_t now_ms) {
  if (m->close_state.load() != kClosePending) return false;
  uint64_t stamp = m->close_stamp_ms.load();
  return now_ms > stamp && now_ms - stamp >= kCloseAnswerMs;
}

void ForceClose(MachineState* m) {
  m->close_state.store(kCloseForced);
  SignalEventOn(m);
}

void EndForClose() {
  if (!g_close_ending) {
    g_close_ending = true;
    dos::RunExitHooks();
  }
  std::_Exit(0);
}

void SignalEventOn(MachineState* m) {
  m->event_seq.fetch_add(1);
  FutexWake(&m->event_seq);
}

bool PushKeyTo(MachineState* m, uint16_t key) {
  while (m->key_lock.exchange(1, std::memory_order_acquire) != 0) sched_yield();
  uint32_t tail = m->key_tail.load(), next = (tail + 1) % kKeySlots;
  bool stored = next != m->key_head.load();
  if (stored) {
    m->keys[tail] = key;
    m->key_tail.store(next);
  }
  m->key_lock.store(0, std::memory_order_release);
  if (stored) SignalEventOn(m);
  return stored;
}

MachineMap MakeMachine(bool virtual_clock) {
  MachineMap map;
  host::Region region = host::NewRegion(sizeof(MachineState));
  if (region.base == nullptr) return map;
  // The region starts zeroed, which is a valid state for every atomic field.
  map.fd = region.fd;
  map.state = static_cast<MachineState*>(region.base);
  InitState(map.state, virtual_clock);
  return map;
}

void FreeMachine(MachineMap* map) {
  if (map->state != nullptr) host::UnmapRegion(map->state, sizeof(MachineState));
  if (map->fd >= 0) close(map->fd);
  *map = MachineMap{};
}

#ifdef KIT_HAVE_SOUND
// Under a virtual clock the audio stream follows it, so a beep or a note lasts
// its virtual time.
uint64_t VirtualMicros() {
  if (g_state == nullptr) return 0;
  return static_cast<uint64_t>(static_cast<double>(MonotoneUnits()) * 1e6 /
                               (static_cast<double>(internal::kUnitsPerTick) * kTicksPerSecond));
}
#endif

void ConnectAudioClock() {
#ifdef KIT_HAVE_SOUND
  if (g_state != nullptr && g_state->virtual_clock.load()) audio::SetClock(VirtualMicros);
#endif
}

// A missing SDL2 is kept on the machine for its owner to tell (the screen
// is the kit's until then).
bool KeepSdlNote(SdlUse use) {
  if (g_state == nullptr) return false;
  g_state->sdl_missing.fetch_or(use);
  return true;
}

bool CreateMachine(bool virtual_clock) {
  DetachMachine();
  MachineMap map = MakeMachine(virtual_clock);
  if (map.state == nullptr) return false;
  g_state = map.state;
  g_fd = map.fd;
  g_owner = true;
  ResetProcessState();
  ReserveExitHooks();
  ConnectAudioClock();
  SetSdlNoteKeeper(KeepSdlNote);
  return true;
}

bool AttachMachine(int fd) {
  void* p = host::MapRegion(fd, sizeof(MachineState));
  if (p == nullptr) return false;
  auto* m = static_cast<MachineState*>(p);
  if (m->magic != kMachineMagic || m->version != kMachineVersion) {
    host::UnmapRegion(p, sizeof(MachineState));
    return false;
  }
  fcntl(fd, F_SETFD, FD_CLOEXEC);  // EXEC hands it on deliberately
  // A child on a machine cannot outlive the program that runs the machine:
  // with its owner gone nobody would ever feed it a key.
  host::EndWithParent();
  g_state = m;
  g_fd = fd;
  g_owner = false;
  ResetProcessState();
  SetErrorsToSink(true);
  ReserveExitHooks();
  ConnectAudioClock();
  SetSdlNoteKeeper(KeepSdlNote);
  return true;
}

void DetachMachine() {
  if (g_state == nullptr) return;
  // A program that ends while it answers a close request hands it on to
  // the program that started it, which closes in turn.
  uint32_t request = g_state->close_state.load();
  bool answered = (request == kCloseAnswering && g_state->close_pid.load() == static_cast<uint32_t>(getpid())) ||
                  (request == kClosePending && g_close_ending);
  if (!g_owner && answered) {
    g_state->close_stamp_ms.store(MonotonicMs());
    g_state->close_state.store(g_state->close_whole_run.load() != 0 ? kClosePending : kCloseNone);
    SignalEventOn(g_state);
  }
  g_close_key = false;
  std::string transcript;
  transcript.swap(g_transcript);
  SetOutSink(nullptr);
  SetErrorsToSink(false);
  if (g_owner && g_frontend != nullptr) {
    internal::Frontend* f = g_frontend;
    g_frontend = nullptr;
    f->Stop();
    Out(transcript);
    FlushOut();
  }
  SetSdlNoteKeeper(nullptr);
  if (g_owner) WriteSdlNote(g_state->sdl_missing.exchange(0));
  host::UnmapRegion(g_state, sizeof(MachineState));
  g_state = nullptr;
  if (g_fd >= 0) close(g_fd);
  g_fd = -1;
  g_owner = false;
  g_wait_hook = nullptr;
  g_feed_hook = nullptr;
}

void MouseInput(int x, int y, int buttons) {
  if (g_state != nullptr) MouseInputOn(g_state, x, y, buttons);
}

void MouseInputOn(MachineState* m, int x, int y, int buttons) {
  m->mouse_x.store(std::clamp(x, m->mouse_min_x.load(), m->mouse_max_x.load()));
  m->mouse_y.store(std::clamp(y, m->mouse_min_y.load(), m->mouse_max_y.load()));
  uint32_t now = static_cast<uint32_t>(buttons & 7);
  m->mouse_pressed.fetch_or(now & ~m->mouse_buttons.exchange(now));
  m->mouse_seq.fetch_add(1);
  SignalEventOn(m);
}

void SetShiftFlags(uint8_t flags) {
  if (g_state != nullptr) g_state->shift_flags.store(flags);
}

int MachineFd() { return g_fd; }
bool IsOwner() { return g_owner; }
uint64_t ClockUnits() { return g_state == nullptr ? 0 : MonotoneUnits(); }

void ConsoleWrote(std::string_view cp850) {
  if (g_owner && g_frontend != nullptr) g_frontend->ConsoleWrote(cp850);
}
void ConsolePlaced() {
  if (g_owner && g_frontend != nullptr) g_frontend->ConsolePlaced();
}

bool ReadingKeys() { return g_reading_keys; }

void SetFrontend(Frontend* frontend) { g_frontend = frontend; }
Frontend* CurrentFrontend() { return g_frontend; }
void SetWaitHook(WaitHook hook) { g_wait_hook = hook; }
void SetFeedHook(FeedHook hook) { g_feed_hook = hook; }

// For the EXEC wait and the rig: one turn of the owner's waiting loop.
void ServiceOnce() {
  if (g_state != nullptr) Service();
}
void IdleOnce() {
  if (g_state != nullptr) IdleWait();
}

int WaitForChild(pid_t pid, int pidfd) {
  int status = 0;
  auto reaped = [&] { return waitpid(pid, &status, WNOHANG) == pid; };
  while (!reaped()) {
    if (g_state == nullptr) {
      pollfd p{pidfd, POLLIN, 0};
      poll(&p, pidfd >= 0 ? 1 : 0, 20);
      continue;
    }
    Service();
    // The child waits for what only the test can give. (What the hook gives
    // moves event_seq on, so the child is not idle again until it says so.)
    if (g_wait_hook != nullptr && g_state->virtual_clock.load() && internal::ProgramIdle(g_state)) {
      if (!g_wait_hook()) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FailNoInput();
      }
      continue;
    }
    pollfd p[2] = {{pidfd, POLLIN, 0}, {-1, POLLIN, 0}};
    int n = pidfd >= 0 ? 1 : 0;
    if (g_owner && g_frontend != nullptr && g_frontend->InputFd() >= 0) p[n++].fd = g_frontend->InputFd();
    if (n == 0 || g_state->virtual_clock.load()) {
      internal::FutexWait(&g_state->idle_seq, g_state->idle_seq.load(), 20);
    } else {
      // The child draws on the shared screen: look at it every frame or so,
      // and sooner while typed keys wait for room in its buffer.
      poll(p, static_cast<nfds_t>(n), FrontendTimeout(20));
    }
  }
  Service();
  return status;
}

}  // namespace internal

namespace {
bool g_prefer_window = false;
}  // namespace

void PreferWindow() { g_prefer_window = true; }
bool internal::WindowPreferred() { return g_prefer_window; }

std::string& internal::WindowTitleUtf8() {
  static std::string title = "VXR";
  return title;
}
void SetWindowTitle(std::string_view cp850) { internal::WindowTitleUtf8() = cp850::ToUtf8(cp850); }

bool StartMachine(Terminal need) {
  if (g_state != nullptr) return true;
  if (const char* v = std::getenv(internal::kMachineVariable); v != nullptr && *v != '\0') {
    char* end = nullptr;
    long fd = std::strtol(v, &end, 10);
    if (end != v && *end == '\0' && fd >= 0 && fd < 65536 && internal::AttachMachine(static_cast<int>(fd)))
      return true;
  }
  // The window is chosen by the user; a terminal is the default.
  const char* chosen = std::getenv("VXKIT_FRONTEND");
  bool window = g_prefer_window || (chosen != nullptr && std::strcmp(chosen, "window") == 0);
  // The host's own display (the web page) counts as a terminal.
  bool terminal = host::HasOwnDisplay() || (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO));
  if (!window && !terminal) {
    if (need == Terminal::kNeeded || !internal::CreateMachine(false)) return false;
    SetOutSink(nullptr);
    g_keyboard = false;
    return true;
  }
  if (!internal::CreateMachine(false)) return false;
  internal::Frontend* f = host::StartDisplay(window, terminal);
  if (f == nullptr) {
    internal::DetachMachine();
    return false;
  }
  g_frontend = f;
  SetOutSink(OwnerOut);
  return true;
}

bool KeyboardPresent() { return g_keyboard; }

bool HaveMachine() { return g_state != nullptr; }

bool GraphicsShown() {
  // The owner decides at its next pass; it may be this process or the one
  // that started it. A terminal answers its query within half a second.
  constexpr uint64_t kDecideNs = 3000000000ull;
  uint64_t start = NowNs(CLOCK_MONOTONIC);
  for (;;) {
    uint32_t v = g_state->graphics_display.load();
    if (v != internal::kGraphicsPending) return v == internal::kGraphicsShown;
    if (NowNs(CLOCK_MONOTONIC) - start > kDecideNs) return false;
    Service();
    SleepNs(2000000);
  }
}

void StopMachine() { internal::DetachMachine(); }

void SetAwaiting(Awaiting what) { g_awaiting = what; }

void ShareTranscript(const std::string* cp850) {
  // The frontend takes what it has not read yet before the string goes.
  if (cp850 == nullptr && g_owner && g_frontend != nullptr) g_frontend->Pump();
  g_shared_transcript = cp850;
}

// ---- Video ----

uint8_t* TextMemory() { return g_state->text; }
uint8_t* FrameBuffer() { return g_state->frame; }
int VideoMode() { return static_cast<int>(g_state->video_mode.load()); }
int FrameWidth() { return static_cast<int>(g_state->frame_width.load()); }
int FrameHeight() { return static_cast<int>(g_state->frame_height.load()); }
void SetVideoMode(int mode) {
  internal::ResetVideo(g_state, mode == 0x13 ? 0x13 : 3);
  if (mode == 0x13 && g_state->graphics_decider.load() != 0) g_state->graphics_display.store(internal::kGraphicsPending);
}

bool SetSvgaMode(uint16_t mode, uint16_t function) {
  int w = 0, h = 0;
  if (!SvgaModeSize(mode, function, &w, &h)) return false;
  internal::ResetVideo(g_state, mode, w, h);
  if (g_state->graphics_decider.load() != 0) g_state->graphics_display.store(internal::kGraphicsPending);
  return true;
}
void SetCursorType(uint16_t shape) { g_state->cursor_shape.store(shape); }
uint16_t CursorType() { return static_cast<uint16_t>(g_state->cursor_shape.load()); }

void SetCursorPosition(int row0, int column0) {
  g_state->cursor_row.store(static_cast<uint32_t>(row0 < 0 ? 0 : row0 > 24 ? 24 : row0));
  g_state->cursor_column.store(static_cast<uint32_t>(column0 < 0 ? 0 : column0 > 79 ? 79 : column0));
}

void CursorPosition(int* row0, int* column0) {
  if (row0 != nullptr) *row0 = static_cast<int>(g_state->cursor_row.load());
  if (column0 != nullptr) *column0 = static_cast<int>(g_state->cursor_column.load());
}

void SetDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  g_state->dac[index][0] = red & 63;
  g_state->dac[index][1] = green & 63;
  g_state->dac[index][2] = blue & 63;
}

void SetBorderColour(uint8_t colour) {
  g_state->border.store(g_state->frame_width.load() != 0 ? colour : colour & 15u);
}

uint8_t BorderColour() { return static_cast<uint8_t>(g_state->border.load()); }

void GetDac(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue) {
  *red = g_state->dac[index][0];
  *green = g_state->dac[index][1];
  *blue = g_state->dac[index][2];
}

void LoadUserFont(const uint8_t* patterns, int first, int count) {
  if (first < 0 || count <= 0 || first >= 256) return;
  if (first + count > 256) count = 256 - first;
  std::memcpy(g_state->font + first * 16, patterns, static_cast<size_t>(count) * 16);
  g_state->font_standard.store(0);
}

const uint8_t* TextFont() { return g_state->font; }
void SetDisplayEnabled(bool on) { g_state->display_on.store(on ? 1 : 0); }
bool DisplayEnabled() { return g_state->display_on.load() != 0; }

// A real wait between two looks at the keyboard means the program is not
// spinning. On the virtual clock a loop that looks, waits and looks again is
// waiting for input all the same (an animation until a key), so the rig gets
// its turn there.
void WaitedOnOwn() {
  if (!g_state->virtual_clock.load()) g_empty_polls = 0;
}

void WaitRetrace() {
  WaitedOnOwn();
  // One frame of a 70 Hz display in clock units.
  constexpr double kFrameUnits = internal::kUnitsPerTick * kTicksPerSecond / kRetraceHz;
  if (g_state->virtual_clock.load()) {
    if (g_in_service) return;
    uint64_t u = g_state->clock_units.load();
    auto frame = static_cast<uint64_t>(u / kFrameUnits) + 1;
    g_state->clock_units.store(static_cast<uint64_t>(frame * kFrameUnits + 0.999));
  } else {
    // What the program drew is on the screen during the frame it waits out,
    // as on a display that shows video memory all the time.
    Service();
    uint64_t ns = NowNs(CLOCK_MONOTONIC);
    constexpr uint64_t kFrameNs = 1000000000ull / kRetraceHz;
    SleepNs(kFrameNs - ns % kFrameNs);
  }
  Service();
}

uint16_t EquipmentList() { return static_cast<uint16_t>(g_state->equipment.load()); }

// ---- Keyboard ----

bool KeyWaiting(uint16_t* key) {
  KeyLook looking;
  Service();
  auto close_key = [key] {
    if (!CloseKeyReady()) return false;
    if (key != nullptr) *key = kCloseKey;
    return true;
  };
  CloseBackAtKeys();
  if (!CloseComesFirst() && PopKey(false, key)) {
    g_empty_polls = 0;
    return true;
  }
  if (close_key()) {
    g_empty_polls = 0;
    return true;
  }
  // A single empty poll is a program looking; a second in a row is a
  // program waiting, which sleeps instead of spinning.
  if (EmptyPollWaits()) {
    IdleWait();
    Service();
    if ((!CloseComesFirst() && PopKey(false, key)) || close_key()) {
      g_empty_polls = 0;
      PollReturns();
      return true;
    }
  }
  PollReturns();
  return false;
}

uint16_t ReadKey() {
  KeyLook looking;
  uint16_t key = 0;
  CloseBackAtKeys();
  for (;;) {
    Service();
    if (!CloseComesFirst() && PopKey(true, &key)) break;
    if (CloseKeyReady()) {
      g_close_key = false;
      key = kCloseKey;
      break;
    }
    IdleWait();
  }
  g_empty_polls = 0;
  return key;
}

void FlushKeyboard() {
  while (PopKey(true, nullptr)) {
  }
}

uint8_t ShiftFlags() {
  KeyLook looking;
  Service();
  CloseSeen();
  return static_cast<uint8_t>(g_state->shift_flags.load());
}

bool PushKey(uint16_t key) { return internal::PushKeyTo(g_state, key); }

// ---- Timer ----

namespace {
uint64_t ClockUnits() {
  if (g_state->virtual_clock.load()) return g_state->clock_units.load();
  return static_cast<uint64_t>(static_cast<int64_t>(RealUnitsSinceMidnight()) + g_state->real_offset_units.load());
}
}  // namespace

uint32_t TickCount() { return static_cast<uint32_t>((ClockUnits() / internal::kUnitsPerTick) % kTicksPerDay); }

uint64_t ClockMicroseconds() {
  uint64_t units = ClockUnits() % (uint64_t{kTicksPerDay} * internal::kUnitsPerTick);
  return static_cast<uint64_t>(static_cast<double>(units) / kUnitsPerMs * 1000.0);
}

void Delay(int ms) {
  WaitedOnOwn();
  if (ms <= 0) {
    Service();
    return;
  }
  if (g_state->virtual_clock.load()) {
    // Inside a handler the clock stands still: its interrupt is masked.
    if (g_in_service) return;
    g_state->clock_units.fetch_add(static_cast<uint64_t>(ms * kUnitsPerMs + 0.5));
    Service();
    return;
  }
  uint64_t deadline = NowNs(CLOCK_MONOTONIC) + static_cast<uint64_t>(ms) * 1000000ull;
  for (;;) {
    Service();
    uint64_t now = NowNs(CLOCK_MONOTONIC);
    if (now >= deadline) break;
    uint64_t left = deadline - now;
    if (g_timer_handler != nullptr) {
      uint64_t tick_ns = static_cast<uint64_t>(UnitsToNextTick() / kUnitsPerMs * 1e6) + 1;
      if (tick_ns < left) left = tick_ns;
    }
    if (g_owner && g_frontend != nullptr && g_frontend->InputFd() >= 0) {
      pollfd p{g_frontend->InputFd(), POLLIN, 0};
      poll(&p, 1, FrontendTimeout(static_cast<int>((left + 999999) / 1000000)));
    } else {
      SleepNs(left);
    }
  }
}

void SetTimerHandler(TimerHandler handler) {
  g_timer_handler = handler;
  g_handler_ticks = MonotoneUnits() / internal::kUnitsPerTick;
}

void Idle() {
  KeyLook looking;
  Service();
  if (CloseSeen() || PopKey(false, nullptr)) {
    g_empty_polls = 0;
    return;
  }
  if (EmptyPollWaits()) {
    IdleWait();
    Service();
  }
  PollReturns();
}

// ---- Speaker ----

void Sound(int hz) {
  if (hz <= 0) {
    NoSound();
    return;
  }
  bool heard = false;
#ifdef KIT_HAVE_SOUND
  heard = audio::SpeakerOn(hz);
#endif
  if (g_state->speaker_hz.exchange(static_cast<uint32_t>(hz)) == 0) {
    g_state->sound_count.fetch_add(1);
    // Without audio the terminal bell stands in for the speaker.
    if (!heard && g_frontend != nullptr) g_frontend->Bell();
  }
}

void NoSound() {
  g_state->speaker_hz.store(0);
#ifdef KIT_HAVE_SOUND
  audio::SpeakerOff();
#endif
}

// ---- Mouse ----

bool MousePresent() {
  MachineState* m = g_state;
  if (m->mouse_present.load() == 0) return false;
  m->mouse_wanted.store(1);
  m->mouse_pressed.store(0);
  m->mouse_shown.store(0);
  m->mouse_min_x.store(0);
  m->mouse_max_x.store(internal::kMouseWidth - 1);
  m->mouse_min_y.store(0);
  m->mouse_max_y.store(internal::kMouseHeight - 1);
  g_mouse_handler = nullptr;
  g_mouse_mask = 0;
  return true;
}

CloseKeyScope::CloseKeyScope() {
  ++g_close_scopes;
  g_close_answerer = true;
}

CloseKeyScope::~CloseKeyScope() { --g_close_scopes; }

void MouseShow() { g_state->mouse_shown.store(1); }
void MouseHide() { g_state->mouse_shown.store(0); }

void MouseState(int* x, int* y, int* buttons) {
  KeyLook looking;
  // A change another waiting point delivered (a key poll between two reads)
  // is still news to the program: it has not read it yet.
  bool moved = g_state->mouse_seq.load() != g_mouse_read_seq;
  Service();
  if (!moved && !CloseSeen() && !PopKey(false, nullptr)) {
    // Nothing moved: a program reading the mouse in a loop is waiting.
    if (EmptyPollWaits()) {
      IdleWait();
      Service();
    }
  } else {
    g_empty_polls = 0;
  }
  PollReturns();
  g_mouse_read_seq = g_state->mouse_seq.load();
  if (x != nullptr) *x = g_state->mouse_x.load();
  if (y != nullptr) *y = g_state->mouse_y.load();
  uint32_t pressed = g_state->mouse_pressed.exchange(0);
  if (buttons != nullptr) *buttons = static_cast<int>(g_state->mouse_buttons.load() | pressed);
}

int MouseButtonsHeld() {
  KeyLook looking;
  bool moved = g_state->mouse_seq.load() != g_mouse_read_seq;
  Service();
  if (!moved && !CloseSeen() && !PopKey(false, nullptr)) {
    if (EmptyPollWaits()) {
      IdleWait();
      Service();
    }
  } else {
    g_empty_polls = 0;
  }
  PollReturns();
  // The position and a press not yet read stay news for MouseState.
  return static_cast<int>(g_state->mouse_buttons.load());
}

namespace {
int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }
}  // namespace

void MouseSetPosition(int x, int y) {
  MachineState* m = g_state;
  m->mouse_x.store(Clamp(x, m->mouse_min_x.load(), m->mouse_max_x.load()));
  m->mouse_y.store(Clamp(y, m->mouse_min_y.load(), m->mouse_max_y.load()));
  // The program moved it itself: no movement event for its own handler.
  g_mouse_last_x = m->mouse_x.load();
  g_mouse_last_y = m->mouse_y.load();
}

void MouseSetLimits(int min_x, int max_x, int min_y, int max_y) {
  MachineState* m = g_state;
  if (min_x > max_x) std::swap(min_x, max_x);
  if (min_y > max_y) std::swap(min_y, max_y);
  m->mouse_min_x.store(min_x);
  m->mouse_max_x.store(max_x);
  m->mouse_min_y.store(min_y);
  m->mouse_max_y.store(max_y);
  MouseSetPosition(m->mouse_x.load(), m->mouse_y.load());
}

void SetMouseHandler(int event_mask, MouseHandler handler) {
  g_mouse_handler = handler;
  g_mouse_mask = handler == nullptr ? 0 : event_mask;
  g_mouse_seen_seq = g_state->mouse_seq.load();
}

}  // namespace pc
