// One 7-byte record of a compiled word list (ADV\\V.DAT, N.DAT...): length,
// the word's first five letters, its code. For the compiler's tests and its
// fuzz target alike.
#pragma once
#include <cstdint>
#include <string>

namespace vxk_test {

inline std::string WordRecord(const std::string& word, uint8_t code) {
  std::string r(7, '\0');
  r[0] = static_cast<char>(word.size());
  for (size_t i = 0; i < word.size() && i < 5; ++i) r[1 + i] = word[i];
  r[6] = static_cast<char>(code);
  return r;
}

}  // namespace vxk_test
