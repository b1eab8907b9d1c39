/*
 * Writes and parses the line map's fixed 33-byte header followed by 6-byte points, and looks up
 * the line for a compiled offset.
 */
#include "linemap.h"

#include <algorithm>
#include <cstring>

#include "pc/bytes.h"

namespace vxk {

uint32_t SourceHash(const uint8_t* bytes, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ bytes[i]) * 16777619u;
  return h;
}

std::vector<uint8_t> WriteLineMap(const LineMap& map) {
  pc::ByteWriter w;
  w.Bytes(std::string_view(kLineMapMagic, 4));
  w.U32(map.compiled_size);
  std::string_view name = std::string_view(map.source).substr(0, kLineMapNameChars);
  w.U8(static_cast<uint8_t>(name.size()));
  w.Bytes(name);
  // The name field is always 12 bytes, so every later field has a fixed offset.
  w.Fill(0, kLineMapNameChars - name.size());
  w.U32(map.source_size);
  w.U32(map.source_hash);
  w.U32(static_cast<uint32_t>(map.points.size()));
  for (const LinePoint& p : map.points) {
    w.U32(p.offset);
    w.U16(p.line);
  }
  return std::move(w.bytes());
}

std::string ReadLineMap(const std::vector<uint8_t>& bytes, LineMap* map) {
  *map = LineMap{};
  if (bytes.size() < kLineMapHeaderBytes || std::memcmp(bytes.data(), kLineMapMagic, 4) != 0)
    return "no es un mapa de l\xA1neas";
  const uint8_t* b = bytes.data();
  const uint8_t name_length = b[8];
  const uint32_t count = pc::GetU32(b + 29);
  // The exact-size test bounds every point read. For example, count 2 requires 33 + 12 = 45 bytes.
  if (name_length == 0 || name_length > kLineMapNameChars || count == 0 || count > kMaxLinePoints ||
      bytes.size() != kLineMapHeaderBytes + size_t{count} * kLinePointBytes)
    return "da\xA4" "ado";
  // The name's field is padded with zeros, as written: anything else there
  // is no map this compiler wrote.
  for (size_t i = 9 + name_length; i < 9 + kLineMapNameChars; ++i)
    if (b[i] != 0) return "da\xA4" "ado";
  LineMap m;
  m.compiled_size = pc::GetU32(b + 4);
  m.source.assign(reinterpret_cast<const char*>(b + 9), name_length);
  m.source_size = pc::GetU32(b + 21);
  m.source_hash = pc::GetU32(b + 25);
  m.points.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* p = b + kLineMapHeaderBytes + size_t{i} * kLinePointBytes;
    m.points[i] = {pc::GetU32(p), pc::GetU16(p + 4)};
    // Strictly rising offsets keep LineAt's binary search valid.
    if (m.points[i].offset >= m.compiled_size ||
        (i > 0 && m.points[i].offset <= m.points[i - 1].offset))
      return "da\xA4" "ado";
  }
  *map = std::move(m);
  return "";
}

int LineAt(const LineMap& map, uint32_t offset) {
  auto after = std::upper_bound(map.points.begin(), map.points.end(), offset,
                                [](uint32_t o, const LinePoint& p) { return o < p.offset; });
  return after == map.points.begin() ? -1 : std::prev(after)->line;
}

}  // namespace vxk
