// The headless rig: drives a kit program with no display, on a virtual clock.
// Two ways to use it:
//  - in process (library tests): StartHeadless() makes this process own a
//    headless machine; the test pushes keys and then calls the code under
//    test directly. When that code waits for a key and none is queued, the
//    `on_wait` callback runs (it may read the screen and push keys); with no
//    callback, or when it pushes nothing, the wait ends the test with a
//    failure instead of hanging.
//  - a child program (screen tests of whole programs): Rig::Launch starts a
//    kit program on a headless machine, the test pushes keys, advances time,
//    waits until the program is idle waiting for input or has ended, and
//    reads the screen.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pc::rig {

// Key by name: "a", "ñ", "Enter", "Esc", "Tab", "Shift-Tab", "Backspace",
// "Ctrl-Backspace", "F1".."F10", "Alt-P", "Alt-1", "Ctrl-F1", "Alt-F4",
// "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del",
// "Ctrl-Left", "Ctrl-PgDn", "Ctrl-A" ... Returns scan << 8 | char, 0 if unknown.
uint16_t KeyByName(std::string_view name);

// ---- in process ----
// A fresh headless machine each call: mode 3, clock at tick 0, empty keyboard.
void StartHeadless(std::function<void()> on_wait = nullptr);
void SetOnWait(std::function<void()> on_wait);
// Keys beyond what the BIOS buffer holds wait in the rig and enter the
// buffer as the program reads, like a typist. An unknown name throws.
void PushKeys(std::initializer_list<std::string_view> names);
void PushKey(std::string_view name);
void TypeText(std::string_view cp850);  // each character as typed
void AdvanceTicks(uint32_t ticks);  // also wakes a program waiting for time
void SetTicks(uint32_t ticks);
uint32_t Ticks();
// Mouse on the driver's virtual screen (640x200; a text cell is 8x8).
void MouseMove(int x, int y);
void MouseButtons(int buttons);
// Speaker: sounds started so far, and the tone now (0 silent).
int SoundCount();
int SpeakerHz();
int CursorRow();  // 1-based
int CursorColumn();
bool CursorVisible();
std::string Dump();  // screen text (UTF-8) plus an attribute map
// Screen as 25 lines of text (CP850) and as attributes.
std::string ScreenText();
std::string Row(int row);  // 1-based, 80 CP850 characters
uint8_t CharAt(int column, int row);
uint8_t AttrAt(int column, int row);

// ---- a child program ----
class Rig {
 public:
  Rig();
  ~Rig();
  // Starts a kit program by name (as in the install directory, "vxr" or
  // "VXR.EXE") with words and a current directory (a Linux path; empty: the
  // current one) on a fresh machine of the rig's: mode 3, tick 0.
  // Its standard output and errors go to a file the rig keeps (Output()).
  bool Launch(const std::string& program, const std::vector<std::string>& args,
              const std::string& directory);
  void Key(std::string_view name);
  void Keys(std::initializer_list<std::string_view> names);
  void Text(std::string_view cp850);  // each character as typed
  void MouseMove(int x, int y);
  void MouseButtons(int buttons);
  void AdvanceTicks(uint32_t ticks);
  // The window's close button: a request to the program, or, when one is
  // pending or being answered, the end of the run at the program's next
  // waiting point (pc::CloseKeyScope).
  void Close();
  uint32_t Ticks();
  int SoundCount();
  // Until the program waits for input with nothing queued, or has ended.
  // False on timeout (real seconds). Two looks at the keyboard with nothing
  // found count as waiting; so does a loop that looks, delays and looks again.
  bool WaitIdle(double timeout_s = 10);
  bool Ended() const;
  int ExitCode();  // waits for the end (at most 10 real seconds); -1 if killed
  void Kill();
  std::string ScreenText();
  std::string Row(int row);
  uint8_t CharAt(int column, int row);
  uint8_t AttrAt(int column, int row);
  int CursorRow();  // 1-based
  int CursorColumn();
  bool CursorVisible();
  void Dac(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b);
  uint8_t Border();  // the border colour register (pc::BorderColour)
  // The graphics frame, FrameWidth() bytes a row (0 x 0 in text mode).
  const uint8_t* FrameBuffer();
  int FrameWidth();
  int FrameHeight();
  int VideoMode();
  std::string Dump();  // screen text plus an attribute map, for failures
  std::string Output();  // what the program wrote to Linux's standard output

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace pc::rig
