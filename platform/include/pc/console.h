// The console of a DOS program: a text window with window-relative 1-based
// positions, a current text attribute, writing with wrap and scroll. All
// text goes to the machine's video memory; a kit program's standard output
// (pc/out.h) goes here when it runs on a machine.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::console {

void Window(int left, int top, int right, int bottom);  // absolute, 1-based
void WindowBounds(int* left, int* top, int* right, int* bottom);
void TextAttr(uint8_t attribute);
uint8_t TextAttr();
void GotoXY(int x, int y);  // window-relative
int WhereX();
int WhereY();
// CP850 text; CR, LF, BS and BEL act as on DOS; wraps at the window's right
// edge and scrolls the window up at its bottom.
void Write(std::string_view text);
void WriteLine(std::string_view text = {});
void ClrScr();  // clears the window in the current attribute, cursor to 1,1
void ClrEol();  // clears from the cursor to the window's right edge
// Reads a line with echo and Backspace, ended by Enter.
std::string ReadLine(int max_length = 127);
// The same, except that Esc ends it as well: false then, with *line empty.
// For fields that must let the user leave without an answer.
bool ReadLineOrEscape(std::string* line, int max_length = 127);
// Blocking key read as a DOS console did: an extended key comes as 0
// followed by its scan code on the next call.
char ReadChar();
bool KeyPressed();

}  // namespace pc::console
