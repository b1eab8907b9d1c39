// EDVXR.OVR, where the editor remembers each file's place: 22-byte records,
// one per file ever edited, little-endian:
//   0  2  cursor column
//   2  2  cursor line
//   4  2  first line shown
//   6  2  first column shown
//   8 14  file name: length byte 0-13 and 13 characters
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace edvxr {

constexpr size_t kPositionRecordBytes = 22;
constexpr size_t kPositionNameChars = 13;
constexpr std::string_view kPositionFile = "EDVXR.OVR";
// Beyond this the file is taken as damaged: no author edits 45000 files.
constexpr size_t kPositionFileLimit = 1 << 20;

struct Position {
  uint16_t column = 1;
  uint16_t line = 1;
  uint16_t top = 1;
  uint16_t scroll = 1;
  bool operator==(const Position&) const = default;
};

struct PositionLookUp {
  Position position;
  uint32_t index = 0;    // this file's record, or the count when it has none
  bool damaged = false;  // a record could not be read: rebuild the file
};

std::array<uint8_t, kPositionRecordBytes> EncodePosition(const Position& position,
                                                         std::string_view name);
// The look-up over the file's bytes; safe on any input.
PositionLookUp FindPosition(const std::vector<uint8_t>& bytes, std::string_view name);
// The look-up over EDVXR.OVR; a damaged file is deleted and the look-up made
// again, which then gives the defaults.
PositionLookUp LookUpPosition(std::string_view name);
// Writes the record at `index` (in place, or appended); DOS error or 0.
int SavePosition(const Position& position, std::string_view name, uint32_t index);

}  // namespace edvxr
