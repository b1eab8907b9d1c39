// Reading a definitions file (.DEF): DOS text in code page 850, lines ending
// in CR LF or LF, a Ctrl-Z at the end or none. Entries are "/n" headers
// numbered 0, 1, 2... with their text on the lines below; ';' at the start of
// a line makes it a comment. Every fault is a Spanish message at its line.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace defs {

struct DefError {
  std::string message;  // CP850
  int32_t line = 0;
};

struct Line {
  int32_t number = 0;  // 1-based
  std::string text;    // without its line end
};

constexpr size_t kMaxLineChars = 255;

// A file saved by a Linux editor is UTF-8: when every byte above 7Fh is
// part of a valid UTF-8 sequence (which Spanish code page 850 text never
// is), the file is turned into code page 850, a leading byte-order mark
// dropped. A character with no code page 850 form is an error at its line.
std::optional<DefError> FromUtf8Editor(std::string* bytes);

// Splits the file into lines. Refused: a line over 255 characters, a control
// character (a tab reads as a space), anything but line ends after a Ctrl-Z.
std::optional<DefError> ReadLines(std::string_view bytes, std::vector<Line>* lines);

// The words of a line, split on spaces; a ';' ends them.
std::vector<std::string> Words(std::string_view text);

// Decimal digits only; false for anything else or a value above `high`.
bool ParseNumber(std::string_view text, int64_t high, int64_t* value);
// The same with the error message "<what> fuera de 0-<high>: <text>".
std::optional<DefError> Number(std::string_view text, int64_t high, const char* what,
                               int32_t line, int64_t* value);

struct Entry {
  int32_t line = 0;                // the header's line
  int64_t number = 0;
  std::vector<std::string> head;   // the words after "/n"
  std::vector<Line> body;          // the lines below; a blank one has empty text
};

// The entries of a file, numbered from 0 without gaps up to `max_number`.
// A file with no entry at all is refused.
std::optional<DefError> ReadEntries(const std::vector<Line>& lines, int64_t max_number,
                                    std::vector<Entry>* entries);

// Text lines joined with one space; blank lines between them become line
// breaks (one '\n' each), blank lines before or after them are dropped. The
// first line past `limit` characters is reported with `too_long`.
std::optional<DefError> JoinText(const std::vector<Line>& lines, size_t limit,
                                 const char* too_long, std::string* text);

// CP850 message built from UTF-8 source text, cut to the 80 characters an
// error record holds.
std::string Spanish(std::string_view utf8);
DefError Fail(int32_t line, std::string_view utf8, std::string_view cp850_detail = {});

}  // namespace defs
