// Any bytes as a command line (arguments split at NUL, UTF-8 or not): the
// words are CP850 without spaces or control characters, and any CP850 text
// (but code 0, shown blank) goes to UTF-8 and back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/cp850.h"
#include "pc/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string all(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> args{"prog"};
  size_t start = 0;
  for (size_t i = 0; i <= all.size(); ++i) {
    if (i == all.size() || all[i] == '\0') {
      args.push_back(all.substr(start, i - start));
      start = i + 1;
    }
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  for (const std::string& w : pc::dos::CommandWords(static_cast<int>(argv.size()), argv.data())) {
    if (w.empty()) abort();
    for (char c : w)
      if (static_cast<uint8_t>(c) <= ' ') abort();
  }
  std::string cp850;
  pc::cp850::FromUtf8(all, &cp850);
  // Code 0 shows as a blank, so it alone does not come back.
  std::string shown = all;
  for (char& c : shown)
    if (c == '\0') c = ' ';
  std::string back;
  if (pc::cp850::FromUtf8(pc::cp850::ToUtf8(shown), &back) != 0 || back != shown) abort();
  return 0;
}
