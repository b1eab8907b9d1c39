// The machine: everything of the PC that a kit program sees besides DOS
// files. Programs call these the way the originals used BIOS calls, ports
// and video memory. The state lives in shared memory: the first kit program
// started from a shell creates it and owns the frontend; kit programs it
// starts with EXEC attach to the same machine.
//
// Hardware events (keys, mouse moves, timer ticks) reach a program only at its
// waiting points: KeyWaiting/ReadKey, Delay, WaitRetrace, the mouse calls, and
// Idle. There the frontend draws what changed and turns real input into keys;
// waiting sleeps, it never spins a core.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc {

constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextBytes = kTextColumns * kTextRows * 2;  // char, attribute, row after row
constexpr int kFrameWidth = 320;
constexpr int kFrameHeight = 200;
// The largest frame of the 256-colour SVGA modes; FrameBuffer() holds it.
constexpr int kSvgaMaxWidth = 640;
constexpr int kSvgaMaxHeight = 480;
constexpr int kFrameBufferBytes = kSvgaMaxWidth * kSvgaMaxHeight;
constexpr int kFontBytes = 256 * 16;
constexpr double kTicksPerSecond = 18.2065;
constexpr uint32_t kTicksPerDay = 0x1800B0;  // the BIOS count wraps here at midnight

// Starts (or attaches to, when started by a kit program) the machine. Call
// once at the start of a program that uses the screen, keys, time or sound.
// Returns false when no machine can be had (then nothing below may be used).
// A program whose job needs no keys (a song rendered to a file) passes
// kOptional: without a terminal it gets a machine with no display and no
// keyboard, its standard output going to Linux's.
enum class Terminal { kNeeded, kOptional };
bool StartMachine(Terminal terminal = Terminal::kNeeded);
// Before StartMachine: open the window rather than the terminal when a
// desktop is there, as VXKIT_FRONTEND=window asks (a published game's
// --ventana), and the title the window shows (CP850; "VXR" by default).
void PreferWindow();
void SetWindowTitle(std::string_view cp850);
// False on a machine started without a terminal: no key will ever come.
bool KeyboardPresent();
// True when this process has a machine (started or attached).
bool HaveMachine();
// Leaves the machine: the owner restores the terminal. Also run on exit and
// on a run-time error.
void StopMachine();

// ---- Video (interrupt 10h, memory at B800h and A000h, DAC ports) ----
uint8_t* TextMemory();  // kTextBytes; offset ((row-1)*80 + (col-1))*2
// The graphics frame, one byte per pixel, FrameWidth() bytes a row: 320x200
// in mode 13h, 640x400 or 640x480 in an SVGA mode (kFrameBufferBytes held).
uint8_t* FrameBuffer();
int FrameWidth();  // 0 in text mode
int FrameHeight();
int VideoMode();  // 3 (colour text), 0x13, or the SVGA mode number last set
// Setting a mode clears the screen, resets the DAC to the mode's standard
// palette and, for mode 3, the standard character set.
void SetVideoMode(int mode);
// The ways an SVGA adapter's 256-colour mode is set: the BIOS mode set
// (AH = 0, AL = mode), the VESA call, and the Video Seven and Everex calls.
constexpr uint16_t kModeSetBios = 0x0000;
constexpr uint16_t kModeSetVesa = 0x4F02;
constexpr uint16_t kModeSetVideo7 = 0x6F05;
constexpr uint16_t kModeSetEverex = 0x0070;
// The frame size the adapter gives `mode` set through `function`; false
// when it has no such 256-colour mode.
bool SvgaModeSize(uint16_t mode, uint16_t function, int* width, int* height);
// Sets that mode as SetVideoMode sets 13h (frame cleared, the 256-colour
// standard palette); false, with nothing changed, when the adapter refuses.
bool SetSvgaMode(uint16_t mode, uint16_t function);
// Cursor shape as the BIOS keeps it (start line << 8 | end line; 2000h hides).
void SetCursorType(uint16_t shape);
uint16_t CursorType();
// Cursor position, 0-based as the BIOS keeps it.
void SetCursorPosition(int row0, int column0);
void CursorPosition(int* row0, int* column0);
void SetDac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);  // 6-bit each
void GetDac(uint8_t index, uint8_t* red, uint8_t* green, uint8_t* blue);
// BIOS 10h/0Bh: the border around the picture. In text mode a text colour
// (0-15, as an attribute's ink), in mode 13h and the SVGA modes a colour of
// the DAC. A mode set makes it 0. The window shows it around the picture
// where the window's shape leaves room; a terminal has no border to show it
// in.
void SetBorderColour(uint8_t colour);
uint8_t BorderColour();
// BIOS 11h/00h: 16 bytes per character pattern, `count` characters from `first`.
void LoadUserFont(const uint8_t* patterns, int first, int count);
const uint8_t* TextFont();  // the current 256 x 16 character set
// After mode 13h or an SVGA mode is set: whether anything shows it (a window, a terminal
// that draws pictures, or the rig). False where a terminal can show no
// pictures and there is no desktop: the program should end and say so.
bool GraphicsShown();
void SetDisplayEnabled(bool on);  // BIOS 12h/36h: screen refresh on or off
bool DisplayEnabled();
// Waits for the start of the next vertical retrace (70 Hz).
void WaitRetrace();
// Equipment list (interrupt 11h): bits 4-5 of the initial video mode.
uint16_t EquipmentList();

// ---- Keyboard (interrupt 16h and the BIOS buffer) ----
// A key is scan code << 8 | character, as the BIOS stores it.
bool KeyWaiting(uint16_t* key = nullptr);  // 16h/01h, does not remove it
uint16_t ReadKey();  // 16h/00h: waits for a key
uint8_t ShiftFlags();  // 16h/02h
// DOS 0Ch: empties the BIOS buffer. Not a waiting point, so keys typed once
// the program waits are never thrown away with the old ones.
void FlushKeyboard();
// Puts a key at the tail of the BIOS buffer (16 slots, one kept free, as the
// BIOS keeps it); false when the buffer is full and the key was dropped.
bool PushKey(uint16_t key);
// ---- Closing the window ----
// The window's close button (or the desktop's Alt-F4) asks the program to
// end instead of ending it. A program that holds typed work reads its
// command keys inside a CloseKeyScope: there a request comes as kCloseKey,
// once, and the program answers it as its quit key does (asks when work is
// unsaved, else ends). Back at its command keys without having ended, the
// program has said no, and the next close is a new request. A program that
// never opens a scope has nothing to lose: a request ends it at its next key
// wait, after the exit hooks, with status 0. A request made while the
// program is in a box of its own stays pending until it is back at its
// command keys; a second request, or one that no key wait sees for 3 s (a
// program busy or stuck), ends the run at once as closing did before.
constexpr uint16_t kCloseKey = 0xFF00;  // no BIOS key has scan code FFh
class CloseKeyScope {
 public:
  CloseKeyScope();
  ~CloseKeyScope();
  CloseKeyScope(const CloseKeyScope&) = delete;
  CloseKeyScope& operator=(const CloseKeyScope&) = delete;
};

enum ShiftFlag : uint8_t {
  kRightShift = 0x01, kLeftShift = 0x02, kCtrl = 0x04, kAlt = 0x08,
  kScrollLock = 0x10, kNumLock = 0x20, kCapsLock = 0x40, kInsert = 0x80,
};

// ---- Timer ----
uint32_t TickCount();  // 0040:006C: ticks since midnight
// The same clock in microseconds since midnight (wrapping with the tick
// count), for what must happen between two ticks: a sound started now.
uint64_t ClockMicroseconds();
void Delay(int ms);
// A hooked timer interrupt handler: called once per tick (18.2 Hz) from the
// program's waiting points, never in the middle of its drawing. Null unhooks.
using TimerHandler = void (*)();
void SetTimerHandler(TimerHandler handler);
// A waiting point for programs that poll: drives the frontend and delivers
// events. Programs that poll the keyboard in a loop get this from KeyWaiting.
void Idle();

// ---- Speaker ----
void Sound(int hz);
void NoSound();

// ---- Mouse (interrupt 33h) ----
bool MousePresent();  // 33h/00h: reset; false without a mouse
void MouseShow();
void MouseHide();
// Position in pixels (text mode: cell x 8) and buttons (left 1, right 2, middle 4).
void MouseState(int* x, int* y, int* buttons);
void MouseSetPosition(int x, int y);
void MouseSetLimits(int min_x, int max_x, int min_y, int max_y);
// 33h/0Ch: called on mouse events from the waiting points, with the event
// mask, buttons and position. Null removes it.
using MouseHandler = void (*)(int events, int buttons, int x, int y);
void SetMouseHandler(int event_mask, MouseHandler handler);

}  // namespace pc
