#include "svga_cfg.h"

#include "pc/bytes.h"

namespace svga {

std::vector<uint8_t> CfgBytes(uint16_t mode, uint16_t function, int row) {
  std::vector<uint8_t> out(kCfgBytes, 0);
  size_t at = 0;
  for (char c : kCfgTitle) out[at++] = static_cast<uint8_t>(c);
  out[at++] = 10;
  out[at++] = 13;
  out[at++] = 26;
  // The filler means nothing to other readers; ours finds the row again,
  // since several rows share one mode and function.
  if (row >= 0 && row <= 0xFF) {
    out[kRowOffset] = static_cast<uint8_t>(row);
    out[kRowOffset + 1] = static_cast<uint8_t>(~row);
  }
  pc::PutU16(&out[kModeOffset], mode ^ kSvgaScramble);
  pc::PutU16(&out[kFunctionOffset], function ^ kSvgaScramble);
  return out;
}

bool ReadCfg(const std::vector<uint8_t>& bytes, Choice* choice) {
  if (bytes.size() < kFunctionOffset + 2) return false;
  choice->mode = pc::GetU16(&bytes[kModeOffset]) ^ kSvgaScramble;
  choice->function = pc::GetU16(&bytes[kFunctionOffset]) ^ kSvgaScramble;
  uint8_t row = bytes[kRowOffset], check = bytes[kRowOffset + 1];
  choice->row = static_cast<uint8_t>(~row) == check ? row : -1;
  return true;
}

}  // namespace svga
