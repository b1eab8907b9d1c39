// The compiled database as the adventure runtime reads it from `ADV`: the
// layouts below are the contract with the runtime, so their constants live
// here, once, for both sides.
//
//   <n>.XMP  entries back to back: verb byte, noun byte (255 = "*"),
//            { D4 00 verb noun } alternative headers, encoded instructions
//   <n>.IDX  u32 offset of each text's record in <n>.PAK, in text order
//   <n>.PAK  per text: u16 length L (0..4096), L bytes each XOR kTextKey
//   <n>.PN   u8 length 1..10, 10 name bytes (upper case)
//   V.DAT N.DAT P.DAT  7-byte records: u8 length 0..5, 5 chars, u8 code
//   O.DAT L.DAT        read for their size only (51 / 1282 bytes a record)
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vxk {

// Every byte of every text is combined with this key by exclusive-or; the
// runtime applies the same operation to read them. Changing it invalidates
// every compiled adventure.
constexpr uint8_t kTextKey = 0x5A;

inline void ScrambleText(uint8_t* bytes, size_t n) {
  constexpr uint64_t kKeys = 0x0101010101010101ull * kTextKey;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    uint64_t a, b;
    std::memcpy(&a, bytes + i, 8);
    std::memcpy(&b, bytes + i + 8, 8);
    a ^= kKeys;
    b ^= kKeys;
    std::memcpy(bytes + i, &a, 8);
    std::memcpy(bytes + i + 8, &b, 8);
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, bytes + i, 8);
    v ^= kKeys;
    std::memcpy(bytes + i, &v, 8);
  }
  for (; i < n; ++i) bytes[i] ^= kTextKey;
}

constexpr size_t kMaxTextBytes = 4096;
constexpr uint8_t kAnyWord = 255;  // "*" in an entry header
constexpr size_t kWordRecordBytes = 7;
constexpr size_t kWordChars = 5;
constexpr size_t kProcessNameChars = 10;
constexpr size_t kProcessNameFileBytes = 11;
constexpr int64_t kObjectRecordBytes = 51;
constexpr int64_t kLocationRecordBytes = 1282;

}  // namespace vxk
