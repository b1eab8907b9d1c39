// Little-endian fields and length-prefixed strings: every file of the kit is
// read and written field by field through these, never by dumping a struct.
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appends fields to a growing byte buffer.
class ByteWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) { U8(static_cast<uint8_t>(v)); U8(static_cast<uint8_t>(v >> 8)); }
  void U32(uint32_t v) { U16(static_cast<uint16_t>(v)); U16(static_cast<uint16_t>(v >> 16)); }
  void Bytes(const void* p, size_t n) {
    auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  void Bytes(std::string_view s) { Bytes(s.data(), s.size()); }
  void Fill(uint8_t v, size_t n) { bytes_.insert(bytes_.end(), n, v); }
  std::vector<uint8_t>& bytes() { return bytes_; }
  size_t size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads fields from a byte span; reading past the end yields zeros and sets
// `short_read`, so a truncated file can never be read out of bounds.
class ByteReader {
 public:
  ByteReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  explicit ByteReader(const std::vector<uint8_t>& v) : p_(v.data()), n_(v.size()) {}
  uint8_t U8() { return pos_ < n_ ? p_[pos_++] : (short_read_ = true, pos_++, 0); }
  uint16_t U16() { uint16_t lo = U8(); return static_cast<uint16_t>(lo | (U8() << 8)); }
  uint32_t U32() { uint32_t lo = U16(); return lo | (static_cast<uint32_t>(U16()) << 16); }
  void Bytes(void* out, size_t n) {
    auto* o = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < n; ++i) o[i] = U8();
  }
  void Skip(size_t n) { for (size_t i = 0; i < n; ++i) U8(); }
  size_t pos() const { return pos_; }
  size_t remaining() const { return pos_ < n_ ? n_ - pos_ : 0; }
  bool short_read() const { return short_read_; }

 private:
  const uint8_t* p_;
  size_t n_;
  size_t pos_ = 0;
  bool short_read_ = false;
};

// A string declared for N characters: one length byte, then N character bytes
// (N + 1 bytes in a file whatever the length). Assigning cuts to N; the bytes
// behind the length keep whatever they held, as in the files.
template <size_t N>
struct PString {
  static_assert(N <= 255, "a length byte holds at most 255");
  static constexpr size_t kCapacity = N;
  static constexpr size_t kFileSize = N + 1;
  uint8_t length = 0;
  std::array<char, N> chars{};

  PString() = default;
  PString(std::string_view s) { Assign(s); }  // NOLINT: strings convert freely, as in Pascal
  void Assign(std::string_view s) {
    length = static_cast<uint8_t>(std::min(s.size(), N));
    std::copy_n(s.data(), length, chars.data());
  }
  std::string_view view() const { return {chars.data(), std::min<size_t>(length, N)}; }
  std::string str() const { return std::string(view()); }
  size_t size() const { return view().size(); }
  bool empty() const { return length == 0; }

  void Write(ByteWriter& w) const {
    w.U8(length);
    w.Bytes(chars.data(), N);
  }
  // A length byte above N (a hostile file) is kept in the record but `view`
  // never reaches past the N characters.
  void Read(ByteReader& r) {
    length = r.U8();
    r.Bytes(chars.data(), N);
  }
  friend bool operator==(const PString& a, std::string_view b) { return a.view() == b; }
};

}  // namespace pc
