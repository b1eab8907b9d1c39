// VOC sound (its first block) to SFX, the adventure's sound-effect files.
//
// Read of the VOC file: the 24-bit block length L at offset 27, the time
// constant at 30, and the block's samples without their first four and last
// two bytes: n = L - 8 bytes from offset 36. Nothing else is examined.
//
// SFX file, little-endian:
//   0    24  "SFX File - VX Soft." then 13, 10, 26, 0, 0
//   24   2   n, the number of samples
//   26   1   the VOC time constant
//   27   n   8-bit unsigned samples
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundconv {

constexpr size_t kVocLengthOffset = 27;
constexpr size_t kVocTimeConstantOffset = 30;
constexpr size_t kVocSamplesOffset = 36;
constexpr uint32_t kVocBlockOverhead = 8;
constexpr uint32_t kMaxSfxSamples = 65535;
constexpr size_t kSfxHeadSize = 27;
// Enough of the VOC file for the longest block an SFX can hold.
constexpr size_t kVocBytesNeeded = kVocSamplesOffset + kMaxSfxSamples;

// kTooShort: the file ends before the block's length and time constant.
enum class VocResult { kConverted, kTooLong, kTooShort };

// `voc` is the start of the file. The sample count written is the block's,
// cut to the samples the file really holds.
VocResult VocToSfx(const uint8_t* voc, size_t size, std::vector<uint8_t>* sfx);

// The program: command-line words in, exit code out.
int RunRuidos(const std::vector<std::string>& args);

}  // namespace soundconv
