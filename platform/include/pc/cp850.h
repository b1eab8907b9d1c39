// Code page 850: the kit's only character set. UTF-8 appears only at the
// edges (terminal output, Linux file names, command-line arguments).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pc::cp850 {

// UTF-8 text of each CP850 byte as a VGA shows it (codes 0-31 and 127 are the
// glyphs of the VGA character set, not control characters; 0 shows blank).
const char* ToUtf8(uint8_t c);
std::string ToUtf8(std::string_view cp850);

// Decodes UTF-8 into CP850; characters without a CP850 form become `missing`.
// Returns the number of characters that had no CP850 form.
int FromUtf8(std::string_view utf8, std::string* out, char missing = '?');

// The CP850 byte for one Unicode code point, or -1.
int FromCodePoint(uint32_t cp);

// Texts the author wrote (sources, definitions, walkthroughs) come from any
// editor: a Linux one saves UTF-8, a DOS one code page 850. One rule tells
// them apart everywhere: UTF-8 when every byte above 7Fh is part of a valid
// UTF-8 sequence (Spanish code page 850 text never is: its letters are no
// UTF-8 lead bytes), code page 850 otherwise.

// The length of the UTF-8 sequence at p (n bytes available) with its code
// point; 0 when it is not one (overlong forms, surrogates and code points
// past 10FFFFh are not), -1 when the bytes end inside one valid so far.
int Utf8Sequence(const char* p, size_t n, uint32_t* code_point);
// Every byte above 7Fh is part of a valid UTF-8 sequence.
bool ValidUtf8(std::string_view text);

// Where a character without a code page 850 form stands: 1-based line and
// column, counted in characters.
struct TextFault {
  int32_t line = 0;
  int32_t column = 0;
};
// Valid UTF-8 into code page 850, counting lines and columns on from
// `line`/`column` (the position before the first character). A character
// without a code page 850 form (or with only a screen glyph below 80h, such
// as U+2192, which would be a Ctrl-Z in a text) stops it: *out then holds the
// lines before the faulty one, and its position is the answer.
std::optional<TextFault> Utf8TextToCp850(std::string_view utf8, std::string* out,
                                         int32_t line = 1, int32_t column = 0);
// A whole text as an editor saved it, in place: UTF-8 (a leading byte order
// mark dropped) becomes code page 850; code page 850 stays as it is. The
// answer is where a character without a code page 850 form stands (the text
// is then left as it was).
std::optional<TextFault> EditorTextToCp850(std::string* bytes);
// In a text read as code page 850, the first stretch that is UTF-8 (a
// multi-byte sequence of a character with a code page 850 form): a line typed
// in a Linux editor into a DOS file, which would never read as the author
// meant it. Its 1-based line and column.
std::optional<TextFault> FirstUtf8Stretch(std::string_view cp850);

// Upper case as DOS folds file names: ASCII and the accented letters that have
// an upper-case form in code page 850.
uint8_t DosUpper(uint8_t c);
std::string DosUpper(std::string_view s);

}  // namespace pc::cp850
