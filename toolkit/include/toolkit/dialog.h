// The environment's dialog routines: input line, message box, bar labels,
// the base screen, beep, palette, glint.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "toolkit/screen.h"

namespace tk {

// Ins toggles it inside any field; it carries over to the next field.
extern bool InsertMode;
// The main screen as drawn when the main loop starts; every dialog puts it
// back when it closes.
extern SavedScreen BaseScreen;
void ShowBaseScreen();

constexpr uint8_t kExitTab = 9;
constexpr uint8_t kExitEnter = 13;
constexpr uint8_t kExitEsc = 27;
constexpr uint8_t kExitShiftTab = 15;

// How an inserted letter is kept: upper-cased (a DOS name), or as typed
// (a Linux command or path, where case matters).
enum class FieldCase { kUpper, kAsTyped };

// Edits `text` in a field of `maximum` characters (1-255) starting at the
// console cursor; returns 9, 13, 27 or 15 (Shift+Tab). Esc keeps the text.
uint8_t EditLine(std::string& text, int maximum, FieldCase letters = FieldCase::kUpper);

// A red box centred on rows 10-14 until a key; returns its character.
uint8_t MessageBox(std::string_view text);

// " ~P\xE2rocesos  ": the part between '~' and E2h in red on grey.
void BarLabel(std::string_view label);

void Beep();
void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// A bright diagonal streak across the rectangle, one column per displayed
// frame.
void Glint(int left, int top, int right, int bottom, uint8_t colour);

}  // namespace tk
