// Any bytes as plain-text play's standard input, arriving in chunks whose
// sizes the first byte chooses: every line is CP850 of at most the limit,
// without control characters; the same lines come out whatever the chunks;
// and the lines written back (UTF-8 and Latin-1) hold no control byte but LF.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/plain.h"

namespace {

constexpr size_t kMaxChars = 255;

std::vector<std::string> Lines(const uint8_t* data, size_t size, size_t chunk, pc::plain::Charset charset) {
  pc::plain::LineSplitter splitter(kMaxChars, charset);
  std::vector<std::string> lines;
  std::string line;
  for (size_t at = 0; at < size; at += chunk) {
    splitter.Feed(data + at, std::min(chunk, size - at));
    while (splitter.Next(&line)) lines.push_back(line);
  }
  splitter.End();
  while (splitter.Next(&line)) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t chunk = 1 + data[0] % 17;
  ++data;
  --size;
  for (auto charset : {pc::plain::Charset::kUtf8, pc::plain::Charset::kLatin1}) {
    std::vector<std::string> lines = Lines(data, size, chunk, charset);
    if (lines != Lines(data, size, size ? size : 1, charset)) abort();
    for (const std::string& l : lines) {
      if (l.size() > kMaxChars) abort();
      for (char c : l)
        if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) abort();
      for (auto out : {pc::plain::Charset::kUtf8, pc::plain::Charset::kLatin1})
        for (char c : pc::plain::Encode(l + "\n", out))
          if ((static_cast<uint8_t>(c) < 0x20 && c != '\n') || c == 0x7F) abort();
    }
  }
  return 0;
}
