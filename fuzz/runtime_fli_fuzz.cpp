// Any bytes as an animation: refused or stopped with a reason, or played
// whole, frame after frame in order; never a read past the bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fli.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A copy of just the input's size, so that a read past it is caught.
  std::vector<uint8_t> bytes(data, data + size);
  auto screen = std::make_unique<rt::FliScreen>();
  int next = 0;
  std::string why = rt::PlayFli(bytes.data(), bytes.size(), screen.get(), [&](const rt::FliScreen& s, int f) {
    if (f != next++) __builtin_trap();
    for (uint8_t v : s.palette)
      if (v > 63) __builtin_trap();
  });
  rt::FliHeader h;
  if (why.empty() && (!rt::ReadFliHeader(bytes.data(), bytes.size(), &h).empty() || next != h.frames))
    __builtin_trap();
  return 0;
}
