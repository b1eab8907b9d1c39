// Plain-text play: a program without a screen reads its user's lines from
// standard input and writes plain lines to standard output, for screen
// readers, braille lines, pipes, bots and checkers. Text is CP850 inside the
// kit; at this edge it is the locale's character set (UTF-8 unless the
// locale names Latin-1 or Latin-9), with no escape sequences, no control
// characters and the box-drawing characters as ASCII.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace pc::plain {

// What a program started from a shell can have for its screen.
enum class Screen {
  kInherited,  // started by a kit program: its machine's screen
  kOwn,        // a terminal of at least 80x25, or a window on a desktop
  kNone,       // a pipe, a file, a dumb terminal, one of unknown or small size
};
Screen ScreenFor();

// The character set of the user's lines and of the text written for them.
enum class Charset { kUtf8, kLatin1 };
Charset LocaleCharset();  // from LC_ALL, LC_CTYPE, LANG; UTF-8 when none says

// Splits bytes as they arrive into lines: LF ends a line, a CR before it is
// dropped, and input ending without one ends the last line. A line keeps at
// most max_chars characters (the rest is dropped as it comes, so a line of
// any length costs no memory); characters without a CP850 form and invalid
// UTF-8 become '?', control characters a blank.
class LineSplitter {
 public:
  LineSplitter(size_t max_chars, Charset charset) : max_chars_(max_chars), charset_(charset) {}
  void Feed(const uint8_t* bytes, size_t n);
  // Input ended: a line not ended by LF becomes a whole line.
  void End();
  // The next whole line (CP850), and whether its end was cut.
  bool Next(std::string* line, bool* cut = nullptr);

 private:
  struct Line {
    std::string text;
    bool cut;
  };
  void Finish();
  size_t max_chars_;
  Charset charset_;
  std::string pending_;  // the line's bytes so far, at most 4 per character kept
  bool dropped_ = false;  // bytes past that bound went
  std::deque<Line> ready_;
};

// Reads the next line of standard input (blocking). False at the end of
// input or on a read error.
bool ReadLine(std::string* cp850, size_t max_chars, bool* cut = nullptr);
bool InputIsTerminal();

// CP850 text as plain bytes of the locale's character set.
std::string Encode(std::string_view cp850, Charset charset);
// Writes text to standard output at once (after anything pc::Out holds).
void Write(std::string_view cp850);

}  // namespace pc::plain
