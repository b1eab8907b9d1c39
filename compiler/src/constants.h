// Numbers and names in instruction parameters: the number reader, the global
// constant table of C.DAT, the local constants of a process and the three
// word lists of the vocabulary.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "database.h"

namespace vxk {

// Leading spaces, an optional sign, then decimal digits or "$" and
// hexadecimal digits, and nothing after them. Decimal magnitudes above
// 2,147,483,647 fail; hexadecimal gives a 32-bit two's-complement value.
bool ReadNumber(std::string_view text, int32_t* value);

constexpr size_t kConstantNameChars = 15;

// A name of up to 16 characters as three numbers, equal exactly when the
// names are: a few loads that stay inside the name and together cover it.
struct ShortKey {
  uint64_t lo = 0, hi = 0;
  uint64_t n = 0;
  bool operator==(const ShortKey& o) const { return lo == o.lo && hi == o.hi && n == o.n; }
  static uint64_t Byte(const char* p, size_t i) { return static_cast<uint8_t>(p[i]); }
  static ShortKey Of(std::string_view name) {
    ShortKey k;
    const char* p = name.data();
    k.n = name.size();
    if (k.n >= 8) {
      std::memcpy(&k.lo, p, 8);
      std::memcpy(&k.hi, p + k.n - 8, 8);
    } else if (k.n >= 4) {
      uint32_t a, b;
      std::memcpy(&a, p, 4);
      std::memcpy(&b, p + k.n - 4, 4);
      k.lo = a;
      k.hi = b;
    } else if (k.n > 0) {
      k.lo = Byte(p, 0) | Byte(p, k.n >> 1) << 8 | Byte(p, k.n - 1) << 16;
    }
    return k;
  }
  uint32_t Hash() const {
    uint64_t h = (lo * 0x9E3779B97F4A7C15ull) ^ (hi * 0xC2B2AE3D27D4EB4Full) ^ n;
    return static_cast<uint32_t>((h ^ (h >> 29)) * 0x94D049BB133111EBull >> 32);
  }
};

// Open addressing: home slot (first character's code x 10) mod slots; probes
// run h+1, h+2, ... wrapping, and stop on coming back to h, so the home slot
// itself is never used. Insertion and lookup probe alike.
//
// Names sharing a first letter share one probe run, so a long run is slow to
// walk. As no slot is ever emptied, a probe meets a stored name before any
// empty slot: its answer is exactly "the first stored name equal to the
// query". Find gives that answer from a hash index over the slots; SlotOf
// walks the probe itself, and the two are checked against each other.
class GlobalConstants {
 public:
  static constexpr int kSlots = 2048;
  // A smaller slot count only for tests of the probing.
  explicit GlobalConstants(int slots = kSlots);
  void Clear();
  enum class Insert { kStored, kRepeated, kFull };
  // The stored name is cut to 15 characters, but the comparison uses the
  // whole name: names differing only after the 15th character are distinct.
  Insert Add(std::string_view name, uint16_t value);
  bool Find(std::string_view name, uint16_t* value) const;
  // The same with the name's key made (names above 15 characters are never
  // found).
  bool Find(const ShortKey& key, uint16_t* value) const;
  int slots() const { return static_cast<int>(slots_.size()); }
  // The slot holding name, or -1 (tests of the probing).
  int SlotOf(std::string_view name) const;

 private:
  struct Slot {
    bool used = false;
    uint8_t length = 0;
    char name[kConstantNameChars];
    uint16_t value = 0;
    ShortKey key;
    std::string_view view() const { return {name, length}; }
  };
  int Home(std::string_view name) const;
  // The slot of the first stored name equal to `name` (index lookup), or -1.
  int Indexed(std::string_view name) const { return name.size() > kConstantNameChars ? -1 : Indexed(ShortKey::Of(name)); }
  int Indexed(const ShortKey& key) const;
  std::vector<Slot> slots_;
  std::vector<uint16_t> index_;  // slot + 1, 0 = empty; twice the slots, a power of 2
  int used_ = 0;
};

// The `#name = value` constants of one process: 256 slots filled in order,
// no check for repeats, first definition found first.
class LocalConstants {
 public:
  static constexpr int kSlots = 256;
  void Clear() { count_ = 0; }
  enum class Define { kStored, kBadDefinition, kOutOfRange, kFull };
  // The text after '#', already folded: "name = value ; comment".
  Define Add(std::string_view definition);
  // Compares the name's first 15 characters.
  bool Find(std::string_view name, uint16_t* value) const {
    return Find(ShortKey::Of(name.substr(0, kConstantNameChars)), value);
  }
  // The same with the key of those characters made.
  bool Find(const ShortKey& key, uint16_t* value) const;
  int count() const { return count_; }
  // The table as `other` holds it (its filled slots only).
  void CopyFrom(const LocalConstants& other) {
    count_ = other.count_;
    std::copy_n(other.slots_, count_, slots_);
  }

 private:
  struct Slot {
    ShortKey key;
    uint16_t value = 0;
  };
  Slot slots_[kSlots];
  int count_ = 0;
};

// One vocabulary list: words of up to 5 characters and their codes; the
// first occurrence in file order wins. Sorted keys, and a hash index over
// them for the look-ups.
class WordList {
 public:
  void Clear();
  // `word` is cut to 5 characters.
  void Add(std::string_view word, uint8_t code);
  // Call once after the last Add, before any Find.
  void Seal();
  // The name is cut to 5 characters and must match a word exactly.
  bool Find(std::string_view name, uint8_t* code) const { return FindKey(Key(name), code); }
  // The same with the key made (Key).
  bool FindKey(uint64_t key, uint8_t* code) const;
  // Length and the five characters packed into one integer: one compare
  // per probe, and equal keys mean equal words.
  static uint64_t Key(std::string_view word) {
    const size_t n = word.size() < kWordChars ? word.size() : kWordChars;
    const char* p = word.data();
    uint64_t key = 0;
    if (n == 5) {
      uint32_t a;
      std::memcpy(&a, p, 4);
      key = a | ShortKey::Byte(p, 4) << 32;
    } else if (n == 4) {
      uint32_t a;
      std::memcpy(&a, p, 4);
      key = a;
    } else if (n > 0) {
      key = ShortKey::Byte(p, 0) | ShortKey::Byte(p, n >> 1) << (8 * (n >> 1)) | ShortKey::Byte(p, n - 1) << (8 * (n - 1));
    }
    return key | static_cast<uint64_t>(n) << 40;
  }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    uint64_t key;
    uint32_t order;
    uint8_t code;
  };
  static size_t Hash(uint64_t key, size_t mask) {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  }
  std::vector<Entry> entries_;
  std::vector<uint32_t> index_;  // entry + 1, 0 = empty; a power of 2, at most half full
  bool sealed_ = true;
};

// One line of C.DAT, with the checks in their order: the error message,
// or empty when it defined a constant or was empty.
std::string AddConstantLine(std::string line, GlobalConstants* table);

}  // namespace vxk
