// Any bytes as an icon: refused with a reason, or read with exactly its
// width x height pixels, and drawn anywhere without leaving the frame.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "icons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  rt::Icon icon;
  std::string why = rt::DecodeIcon(bytes.data(), bytes.size(), &icon);
  if (why.empty() != (icon.width > 0)) __builtin_trap();
  if (!why.empty()) return 0;
  if (icon.pixels.size() != static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height)) __builtin_trap();
  static std::array<uint8_t, 320 * 200> frame;
  int x = size > 0 ? static_cast<int>(data[size - 1]) * 2 - 200 : 0;
  rt::DrawIcon(icon, x, x / 2, frame.data());
  return 0;
}
