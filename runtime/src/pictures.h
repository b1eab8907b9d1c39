// The adventure's pictures: TWK (as tesela writes it) and GRF (a PCX whose
// first three bytes velado replaced by "VXR"), found as ADV\<n>.TWK or
// ADV\<n>.GRF. Both come out as rows of colour numbers with a 6-bit palette.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;          // row after row, left to right
  std::array<uint8_t, 768> palette{};  // 256 x (red, green, blue), 0-63
};

// Each returns "" when the picture was read, else why not, in Spanish (code
// page 850), for the diagnostics; `out` is then left as it was.
std::string DecodeTwk(const uint8_t* data, size_t size, Picture* out);
std::string DecodeGrf(const uint8_t* data, size_t size, Picture* out);
// Picture n from the current directory (ADV): <n>.TWK, else <n>.GRF.
std::string LoadPicture(int n, Picture* out);

}  // namespace rt
