// ADV\<stem>.LIN: which source line each part of a compiled process came
// from, so the runtime names FILE:LINE instead of entry numbers. The kit's
// own file, written beside <stem>.XMP by every compile of a process; the
// compiled files themselves are not touched by it.
//
//   0  4    "VXL1"
//   4  u32  size of the .XMP it belongs to
//   8  u8   length 1..12, then 12 characters: the source's name ("R.VXR")
//  21  u32  size of the source as it was compiled
//  25  u32  FNV-1a hash of the source's bytes as they were compiled
//  29  u32  count N of points, 1..kMaxLinePoints
//  33  N x (u32 offset in the .XMP, u16 line), offsets rising, each below
//          the .XMP's size (lines count as the compiler's own reports do)
//
// A point starts an entry (its first header: alternative headers merge into
// it) or an instruction of the process's own level. Bytes between points
// belong to the point before them: an instruction copied from a macro takes
// the line of its MACRO call.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vxk {

constexpr char kLineMapMagic[] = "VXL1";
constexpr size_t kLineMapHeaderBytes = 33;
constexpr size_t kLinePointBytes = 6;
constexpr size_t kLineMapNameChars = 12;
constexpr uint32_t kMaxLinePoints = 1'000'000;

struct LinePoint {
  uint32_t offset = 0;
  uint16_t line = 0;
};

struct LineMap {
  uint32_t compiled_size = 0;
  std::string source;  // as listed, upper case
  uint32_t source_size = 0;
  uint32_t source_hash = 0;
  std::vector<LinePoint> points;
};

uint32_t SourceHash(const uint8_t* bytes, size_t n);

std::vector<uint8_t> WriteLineMap(const LineMap& map);

// "" or why the bytes are no line map (a short Spanish phrase). Never reads
// outside `bytes`, whatever they hold.
std::string ReadLineMap(const std::vector<uint8_t>& bytes, LineMap* map);

// The line of the point at or before `offset`; -1 before the first point.
int LineAt(const LineMap& map, uint32_t offset);

}  // namespace vxk
