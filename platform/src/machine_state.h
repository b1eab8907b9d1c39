// The machine record as it lies in shared memory. Every process of one
// run of the kit maps the same record: the owner (which drives the
// frontend), the kit programs it starts with EXEC, and a test rig. Fields one
// process writes while another may read are atomics; video memory is plain
// bytes, because a torn read only shows up for one frame.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/beside.h"
#include "pc/machine.h"

namespace pc::internal {

constexpr uint32_t kMachineMagic = 0x4D505856;  // "VXPM"
constexpr uint32_t kMachineVersion = 4;
constexpr int kKeySlots = 16;
// The environment variable that carries the machine to EXEC'd kit programs:
// the number of an inherited memory file descriptor.
constexpr const char* kMachineVariable = "VXKIT_MACHINE";
// PreferWindow was called in this process.
bool WindowPreferred();
// The title a window opened by this process shows (SetWindowTitle), UTF-8.
std::string& WindowTitleUtf8();

// Clock units: 1/65536 of a BIOS tick, so that whole ticks added by a test
// stay exact while delays in milliseconds still move the clock.
constexpr uint64_t kUnitsPerTick = 65536;

struct MachineState {
  uint32_t magic;
  uint32_t version;
  uint32_t owner_pid;

  // ---- video ----
  uint8_t text[kTextBytes];
  uint8_t frame[kFrameBufferBytes];  // FrameWidth() bytes a row
  uint8_t font[kFontBytes];
  uint8_t dac[256][3];
  std::atomic<uint32_t> video_mode;
  std::atomic<uint32_t> frame_width;  // 0 in text mode
  std::atomic<uint32_t> frame_height;
  std::atomic<uint32_t> cursor_shape;
  std::atomic<uint32_t> cursor_row;
  std::atomic<uint32_t> cursor_column;
  std::atomic<uint32_t> display_on;
  std::atomic<uint32_t> font_standard;  // 1 while the set is the adapter's own
  std::atomic<uint32_t> equipment;

  // ---- keyboard: the BIOS ring, one slot always free ----
  std::atomic<uint32_t> key_lock;
  uint16_t keys[kKeySlots];
  std::atomic<uint32_t> key_head;
  std::atomic<uint32_t> key_tail;
  std::atomic<uint32_t> shift_flags;

  // ---- clock ----
  std::atomic<uint32_t> virtual_clock;  // 1 under the rig
  std::atomic<uint64_t> clock_units;     // virtual time since midnight, in units
  std::atomic<int64_t> real_offset_units;  // SetTicks on a real clock

  // ---- events and idleness (futex words) ----
  // Bumped by whatever a waiting program could be waiting for: a key, a
  // mouse change, time moved by the rig. Waiters sleep on it.
  std::atomic<uint32_t> event_seq;
  // Bumped by a program each time it settles into waiting with nothing to do;
  // idle_event is the event_seq it saw then. A rig waits on idle_seq.
  std::atomic<uint32_t> idle_seq;
  std::atomic<uint32_t> idle_event;
  std::atomic<uint32_t> video_seq;  // bumped when a program reaches a waiting point

  // ---- mouse ----
  std::atomic<uint32_t> mouse_present;
  std::atomic<uint32_t> mouse_shown;   // driver's counter semantics kept simple: 1 shown
  std::atomic<int32_t> mouse_x;        // virtual 640x200 screen, as the DOS driver
  std::atomic<int32_t> mouse_y;
  std::atomic<uint32_t> mouse_buttons;
  std::atomic<int32_t> mouse_min_x, mouse_max_x, mouse_min_y, mouse_max_y;
  std::atomic<uint32_t> mouse_seq;
  std::atomic<uint32_t> mouse_wanted;  // a program reset the driver: report the mouse
  // Buttons pressed since the program last read the mouse: a click whose
  // press and release come in one frontend pass is still seen once.
  std::atomic<uint32_t> mouse_pressed;

  // ---- whether mode 13h can be seen ----
  // 1 when the owner's frontend decides it (a terminal may have neither a
  // desktop for a window nor a picture protocol); the rig always shows it.
  std::atomic<uint32_t> graphics_decider;
  std::atomic<uint32_t> graphics_display;  // kGraphics* below

  // ---- speaker ----
  std::atomic<uint32_t> speaker_hz;
  std::atomic<uint32_t> sound_count;  // sounds started since the machine began

  // ---- the border (overscan) colour: a text colour in mode 3, a DAC index in 13h ----
  std::atomic<uint32_t> border;

  // ---- a close request of the window (its close button, the desktop's Alt-F4) ----
  std::atomic<uint32_t> close_state;  // kClose* below
  std::atomic<uint32_t> close_pid;    // the program answering it
  // When the request came, moved on by every key wait while it is pending
  // (monotonic milliseconds): a program that is not seen at a key wait for
  // kCloseAnswerMs never will answer.
  std::atomic<uint64_t> close_stamp_ms;
  // 1 when the whole run closes (the window is its display): a program that
  // ends for the request hands it on to the one that started it. 0 for a
  // window a terminal opened for mode 13h: only the program in it closes.
  std::atomic<uint32_t> close_whole_run;
  // Keys in the BIOS buffer that were typed before the request: they are
  // read before it, the keys typed after it come after it.
  std::atomic<uint32_t> close_keys_before;

  // ---- what SDL2 was wanted for on this machine and is not installed ----
  // (SdlUse bits): the owner says it when it gives the terminal back.
  std::atomic<uint32_t> sdl_missing;
};

constexpr uint32_t kGraphicsPending = 0, kGraphicsShown = 1, kGraphicsHidden = 2;

constexpr uint32_t kCloseNone = 0, kClosePending = 1, kCloseAnswering = 2, kCloseForced = 3;
constexpr uint64_t kCloseAnswerMs = 3000;
uint64_t MonotonicMs();
// A close request from a frontend or the rig. False when the program is to
// end at once instead: a request is already pending or being answered, or
// the end was forced.
bool RequestClose(MachineState* m, uint64_t now_ms, bool whole_run);
// A pending request that no program looked at from a key wait in time.
bool CloseOverdue(const MachineState* m, uint64_t now_ms);
// The end nobody answered: every program on the machine ends at its next
// waiting point, and the caller ends its own process.
void ForceClose(MachineState* m);
// Runs the exit hooks and ends the process with status 0, as closing the
// window did before programs were asked; once, even if a hook waits.
[[noreturn]] void EndForClose();

MachineState* State();  // null without a machine
// What the program shared with ShareTranscript, or null.
const std::string* SharedTranscript();
Awaiting AwaitingNow();

// Waiting on and waking a 32-bit word shared between processes.
void FutexWait(std::atomic<uint32_t>* word, uint32_t seen, int timeout_ms);
void FutexWake(std::atomic<uint32_t>* word);

// Marks an event every waiting process should notice.
void SignalEvent();

// The mouse's virtual screen is 640x200 in text mode and in mode 13h.
constexpr int kMouseWidth = 640;
constexpr int kMouseHeight = 200;

// Default palettes and the reset a mode set performs: a text mode, 13h, or
// a graphics mode of the given frame size.
void ResetVideo(MachineState* m, int mode, int width = 0, int height = 0);
// The frame the frontends show, or false in text mode.
inline bool GraphicsFrame(const MachineState* m, int* width, int* height) {
  int w = static_cast<int>(m->frame_width.load()), h = static_cast<int>(m->frame_height.load());
  if (w <= 0 || h <= 0 || w > kSvgaMaxWidth || h > kSvgaMaxHeight) return false;
  *width = w;
  *height = h;
  return true;
}

// A machine made for another process to run on (the rig's child): this
// process keeps it apart from its own.
struct MachineMap {
  int fd = -1;
  MachineState* state = nullptr;
};
MachineMap MakeMachine(bool virtual_clock);
void FreeMachine(MachineMap* map);
bool PushKeyTo(MachineState* m, uint16_t key);
void SignalEventOn(MachineState* m);
void MouseInputOn(MachineState* m, int x, int y, int buttons);
// True when a program on the machine has settled into waiting since the
// last event, so nothing will happen until input or time comes.
inline bool ProgramIdle(const MachineState* m) {
  return m->idle_seq.load() != 0 && m->idle_event.load() == m->event_seq.load();
}

// Maps a new machine (owner) or an inherited one. On a new one, `virtual_clock`
// chooses the clock. False when no memory could be had; MachineFd() then
// names the record for EXEC (-1 where the host cannot share it).
bool CreateMachine(bool virtual_clock);
bool AttachMachine(int fd);
void DetachMachine();
int MachineFd();
bool IsOwner();

// Ticks on a monotone scale that does not wrap at midnight (for handlers).
uint64_t ClockUnits();

// The frontend that the owner drives at its waiting points.
class Frontend {
 public:
  virtual ~Frontend() = default;
  // Draws what changed and turns pending input into keys. Never blocks.
  virtual void Pump() = 0;
  // A descriptor to sleep on for input, or -1.
  virtual int InputFd() const { return -1; }
  // How soon the frontend needs another Pump though no input comes (a lone
  // Esc waiting for its timeout), or -1.
  virtual int WakeWithinMs() const { return -1; }
  // Gives the terminal to another program and takes it back.
  virtual void Suspend() {}
  virtual void Resume() {}
  // Restores the display; called once on every way out.
  virtual void Stop() {}
  // Rings the bell (the terminal's stand-in for the speaker).
  virtual void Bell() {}
  // The console wrote text, or moved its cursor or cleared.
  virtual void ConsoleWrote(std::string_view /*cp850*/) {}
  virtual void ConsolePlaced() {}
  // True while console text goes to the terminal as written, where it stays
  // after the program ends.
  virtual bool EchoesOutput() const { return false; }
};
// True while the program is at a waiting point that looks for keys.
bool ReadingKeys();
// The console tells the owner's frontend what it does.
void ConsoleWrote(std::string_view cp850);
void ConsolePlaced();
void SetFrontend(Frontend* frontend);
Frontend* CurrentFrontend();

// In-process rig: called when the program waits with nothing to do.
// Returns true when the hook changed something the program may be waiting for.
using WaitHook = bool (*)();
void SetWaitHook(WaitHook hook);
// In-process rig: called at every waiting point to move queued keys into
// the BIOS buffer as it empties.
using FeedHook = void (*)();
void SetFeedHook(FeedHook hook);

// Input from a frontend or a rig: a mouse at a position of the driver's
// virtual screen (clamped to the limits) with its buttons.
void MouseInput(int x, int y, int buttons);
void SetShiftFlags(uint8_t flags);

// The EXEC wait and the rig turn the owner's waiting loop by hand.
void ServiceOnce();
void IdleOnce();
// The parent's wait for a kit program it started: keeps the frontend going,
// answers the in-process rig when the child waits for input. Returns the
// wait status.
int WaitForChild(int pid, int pidfd);

// The colour a text attribute's 4-bit colour shows, through the attribute
// controller's standard palette and the DAC, in 8-bit components.
void TextColourRgb(const MachineState* m, int colour, uint8_t rgb[3]);
// The border's colour now, in 8-bit components.
void BorderRgb(const MachineState* m, uint8_t rgb[3]);

// Key tables shared by the rig and the terminal decoder: BIOS keys by name.
uint16_t KeyForName(std::string_view name);

}  // namespace pc::internal
