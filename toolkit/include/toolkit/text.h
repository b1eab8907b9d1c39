// Text helpers of the environment's dialogs: Spanish case conversion in code
// page 850, padding, and the one rule by which typed numbers are read.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

// Accented vowels lose their accent; ü, ç and ñ keep theirs.
std::string UpperSpanish(std::string_view text);
std::string LowerSpanish(std::string_view text);
// Spaces up to `width` characters; a text already as long stays as it is.
std::string PadRight(std::string_view text, size_t width);

struct NumberRead {
  int32_t value = 0;
  bool valid = false;
};
// Leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after them. Out of signed 32 bits: invalid.
NumberRead ReadNumber(std::string_view text);

// The `Blanks` of the environment: 255 spaces.
std::string_view Blanks();

}  // namespace tk
