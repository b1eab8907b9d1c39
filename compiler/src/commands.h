// The command table `ADV\VXR.CON` and the command classes the compiler
// treats by code.
//
// VXR.CON is a text file of line pairs, one pair per command, in code order:
//   line 1  the name: its first 10 characters, trailing spaces included
//   line 2  the signature: its first 5 characters
// A command's code is the 0-based index of its pair. When a name occurs
// twice the first pair wins; the later one only uses up its code. A final
// name without a signature line gets an empty signature.
//
// Signature positions: 1 count of parameters ("0"-"9"; empty = none),
// 2 kind of parameter 1, 3 kind of parameter 2, 4 "d" when parameter 1 may
// not be indirect, 5 "d" when parameter 2 may not. Parameter 3 is of kind
// "1"; a parameter i beyond the third takes its kind from position i+1.
#pragma once
#include <cstddef>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vxk {

constexpr size_t kCommandNameChars = 10;
constexpr size_t kSignatureChars = 5;
// Codes are 16-bit: pairs past the 65,536th could not be told apart.
constexpr size_t kMaxCommands = 65536;

constexpr uint16_t kCodeSaveAt = 56;
constexpr uint16_t kCodeBackAt = 57;
constexpr uint16_t kCodeLabelDefine = 108;
constexpr uint16_t kCodeMacroCall = 183;
constexpr uint16_t kCodeEndMacro = 184;
constexpr uint16_t kCodeAlternative = 212;
constexpr uint16_t kCodeWrite = 276;

// Class membership is decided on the code's low 8 bits (each class is a set
// of 0-255), as the runtime's dispatch tables are; WRITE alone is a full code.
inline uint8_t Low8(uint16_t code) { return static_cast<uint8_t>(code); }
inline bool IsSaveAtBackAt(uint16_t code) { return Low8(code) == 56 || Low8(code) == 57; }
inline bool IsIconBuffer(uint16_t code) {
  uint8_t c = Low8(code);
  return c == 76 || c == 199 || c == 200;
}
inline bool IsTerminating(uint16_t code) { return Low8(code) >= 93 && Low8(code) <= 97; }
inline bool IsLabelCommand(uint16_t code) {
  uint8_t c = Low8(code);
  return c == 107 || c == 108 || (c >= 133 && c <= 154) || c == 189 || c == 190;
}
inline bool IsLabelDefinition(uint16_t code) { return Low8(code) == kCodeLabelDefine; }
inline bool IsMacroCall(uint16_t code) { return Low8(code) == kCodeMacroCall; }
inline bool IsEndMacro(uint16_t code) { return Low8(code) == kCodeEndMacro; }
inline bool IsWrite(uint16_t code) { return code == kCodeWrite; }
// An omitted last parameter reads as 0. Macros have no macro call, so their
// class lacks 183.
inline constexpr std::array<uint8_t, 256> kOptionalLast = [] {
  std::array<uint8_t, 256> t{};
  for (int c : {58, 59, 172, 174, 233}) t[c] = 3;  // 1 in processes, 2 in macros
  t[183] = 1;
  return t;
}();
inline bool HasOptionalLast(uint16_t code, bool in_macro) {
  return (kOptionalLast[Low8(code)] & (in_macro ? 2 : 1)) != 0;
}

struct CommandTable {
  struct Entry {
    uint8_t name_length = 0;
    char name[kCommandNameChars] = {};
    uint8_t signature_length = 0;
    char signature[kSignatureChars] = {};
    std::string_view Name() const { return {name, name_length}; }
    std::string_view Signature() const { return {signature, signature_length}; }
  };

  // Reads VXR.CON's text (CR LF or LF line ends; a Ctrl-Z ends the text).
  // Any bytes make a table; nothing is read past the 65,536th pair.
  void Parse(std::string_view text);
  // Finds a command word of up to 10 characters (longer words are never
  // found). Words are compared as stored, trailing spaces included.
  bool Find(std::string_view word, uint16_t* code) const {
    if (word.size() > kCommandNameChars || slots_.empty()) return false;
    return Probe(MakeKey(word), code);
  }
  // The same for a word of n characters with at least 8 more bytes of any
  // value readable behind its first.
  bool FindPadded(const char* p, size_t n, uint16_t* code) const {
    if (n > kCommandNameChars || slots_.empty()) return false;
    Key key;
    std::memcpy(&key.head, p, 8);
    if (n < 8) key.head &= (uint64_t{1} << (8 * n)) - 1;
    if (n > 8) {
      uint16_t tail;
      std::memcpy(&tail, p + 8, 2);
      key.tail = n == 10 ? tail : tail & 0xFFu;
    }
    key.tail |= static_cast<uint32_t>(n) << 16;
    return Probe(key, code);
  }
  const Entry& At(uint16_t code) const { return entries[code]; }
  size_t size() const { return entries.size(); }

  // A signature read once: the parameter count, the kind of parameters 1-4
  // (index 0 unused; every later one has none), and bit i set when
  // parameter i (1 or 2) may not be indirect.
  struct Shape {
    int count = 0;
    char kind[5] = {};
    uint8_t refuses = 0;
  };
  const Shape& ShapeOf(uint16_t code) const { return shapes_[code]; }

  std::vector<Entry> entries;  // index = code

 private:
  // A name of up to 10 characters packed into two numbers, so a look-up
  // compares two words instead of strings.
  struct Key {
    uint64_t head = 0;  // characters 1-8
    uint32_t tail = 0;  // characters 9-10, and the length above them
    bool operator==(const Key& o) const { return head == o.head && tail == o.tail; }
  };
  struct Slot {
    Key key;
    uint32_t code_plus_one = 0;  // 0 = empty
  };
  bool Probe(const Key& key, uint16_t* code) const {
    const size_t mask = slots_.size() - 1;
    for (size_t s = Hash(key, mask); slots_[s].code_plus_one != 0; s = (s + 1) & mask) {
      if (slots_[s].key == key) {
        *code = static_cast<uint16_t>(slots_[s].code_plus_one - 1);
        return true;
      }
    }
    return false;
  }
  static uint32_t Load32(const char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
  static uint64_t Byte(const char* p, size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(p[i])); }
  // The word's characters and length in two numbers, loaded in a few reads
  // that stay inside the word. Table and look-ups make their keys here alike.
  static Key MakeKey(std::string_view word) {
    const size_t n = word.size() < kCommandNameChars ? word.size() : kCommandNameChars;
    const char* p = word.data();
    Key k;
    if (n >= 8) {
      std::memcpy(&k.head, p, 8);
      if (n >= 9) k.tail = static_cast<uint32_t>(Byte(p, 8));
      if (n == 10) k.tail |= static_cast<uint32_t>(Byte(p, 9)) << 8;
    } else if (n >= 4) {
      // Two overlapping reads; the bytes both hold are the same.
      k.head = Load32(p) | (static_cast<uint64_t>(Load32(p + n - 4)) << (8 * (n - 4)));
    } else if (n > 0) {
      k.head = Byte(p, 0) | (Byte(p, n >> 1) << (8 * (n >> 1))) | (Byte(p, n - 1) << (8 * (n - 1)));
    }
    k.tail |= static_cast<uint32_t>(n) << 16;
    return k;
  }
  static size_t Hash(const Key& k, size_t mask) {
    uint64_t h = (k.head ^ (static_cast<uint64_t>(k.tail) << 40)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 40) & mask;
  }
  // Open addressing, power-of-two size, at most half full.
  std::vector<Slot> slots_;
  std::vector<Shape> shapes_;  // index = code
};

// The parameter count a signature announces: its first character minus
// "0" (anything may stand there in a hand-made table); 0 when empty.
inline int ParameterCount(std::string_view signature) {
  return signature.empty() ? 0 : static_cast<int>(static_cast<uint8_t>(signature[0])) - '0';
}
// The kind of parameter i (1-based); '\0' where the signature has no
// character for it, which writes no value bytes.
inline char ParameterKind(std::string_view signature, int i) {
  if (i == 3) return '1';
  size_t pos = static_cast<size_t>(i);  // 0-based index of position i+1
  return pos < signature.size() ? signature[pos] : '\0';
}
// Parameter 1 or 2 may not carry the indirection marker.
inline bool RefusesIndirection(std::string_view signature, int i) {
  size_t pos = static_cast<size_t>(i) + 2;  // 0-based of position i+3
  return (i == 1 || i == 2) && pos < signature.size() && signature[pos] == 'd';
}

}  // namespace vxk
