// SVGA.CFG: the adapter chosen with VIDSEL, read again by the adventure's
// runtime to set its high-resolution mode. 289 bytes, little-endian:
//
//   offset size
//        0  255  text block: a 43-character title, 10, 13, 26, zeros
//      255   15  filler (ours: the chosen row and its complement, zeros)
//      270    2  mode number     XOR kSvgaScramble
//      272    2  mode function   XOR kSvgaScramble
//      274   15  filler (zeros)
//
// No file stands for the VESA 640x400 default.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace svga {

constexpr std::string_view kCfgName = "SVGA.CFG";
constexpr size_t kCfgBytes = 289;
// Shared by every writer and reader of the file; never change it, or files
// already written select the wrong adapter.
constexpr uint16_t kSvgaScramble = 0xA55A;
constexpr size_t kTextBlockBytes = 255;
constexpr size_t kModeOffset = 270;
constexpr size_t kFunctionOffset = 272;
constexpr size_t kRowOffset = 255;
constexpr std::string_view kCfgTitle = "VXR 5.0 - Tarjeta SVGA, elegida con VIDSEL.";
static_assert(kCfgTitle.size() == 43);

struct Choice {
  uint16_t mode = 0;
  uint16_t function = 0;
  int row = -1;  // the adapter row it was written for, -1 when not recorded
};

std::vector<uint8_t> CfgBytes(uint16_t mode, uint16_t function, int row);
// False for anything shorter than the mode and function fields.
bool ReadCfg(const std::vector<uint8_t>& bytes, Choice* choice);

}  // namespace svga
