// Code page 850: the kit's only character set. UTF-8 appears only at the
// edges (terminal output, Linux file names, command-line arguments).
#pragma once
#include <cstdint>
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

// Upper case as DOS folds file names: ASCII and the accented letters that have
// an upper-case form in code page 850.
uint8_t DosUpper(uint8_t c);
std::string DosUpper(std::string_view s);

}  // namespace pc::cp850
