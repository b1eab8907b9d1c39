/*
 * Holds the number reader and the name tables for instruction parameters. GlobalConstants keeps
 * fixed slots probed from a first-letter home slot, plus a separate hash index of slot numbers:
 * Add keeps that index current, and Find reads it. LocalConstants is a flat array searched in
 * definition order. WordList gathers words unsorted; Seal sorts them, drops repeats and builds the
 * index, and FindKey answers only after that. AddConstantLine checks one C.DAT line and stores it
 * in the global table, or returns an error message.
 */
#include "constants.h"

#include <algorithm>
#include <cstring>

#include "database.h"
#include "source.h"

namespace vxk {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view TrimSpaces(std::string_view s) {
  size_t a = s.find_first_not_of(' ');
  if (a == std::string_view::npos) return {};
  size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

}  // namespace

// Worked cases: " -$10" skips the space, takes the sign, reads hex 16 and negates it to -16.
// "$FFFFFFFF" gives -1. "2147483648" and a lone "-" or "$" fail.
bool ReadNumber(std::string_view text, int32_t* value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i >= text.size()) return false;
  uint64_t magnitude = 0;
  if (text[i] == '$') {
    if (++i >= text.size()) return false;
    for (; i < text.size(); ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) return false;
      magnitude = magnitude * 16 + static_cast<uint64_t>(d);
      // The bound is checked after every digit, so magnitude never overflows 64 bits.
      if (magnitude > 0xFFFFFFFFu) return false;
    }
  } else {
    for (; i < text.size(); ++i) {
      char c = text[i];
      if (c < '0' || c > '9') return false;
      magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
      if (magnitude > 2147483647u) return false;
    }
  }
  uint32_t bits = static_cast<uint32_t>(magnitude);
  // Negating in unsigned arithmetic avoids signed overflow and gives the two's-complement value.
  if (negative) bits = 0u - bits;
  *value = static_cast<int32_t>(bits);
  return true;
}

// ---- global constants ----

GlobalConstants::GlobalConstants(int slots) : slots_(static_cast<size_t>(std::max(slots, 1))) {
  // The index size is a power of two at least twice the slot count; 2048 slots give 4096. At most
  // half of it is ever filled, so Indexed always meets a 0 entry.
  size_t index = 2;
  while (index < slots_.size() * 2) index *= 2;
  index_.assign(index, 0);
}

void GlobalConstants::Clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  std::fill(index_.begin(), index_.end(), 0);
  used_ = 0;
}

int GlobalConstants::Home(std::string_view name) const {
  int first = name.empty() ? 0 : static_cast<uint8_t>(name[0]);
  // Worked case: "ABC" has 'A' = 65, and 650 % 2048 = 650. An empty name has home 0.
  return first * 10 % slots();
}

int GlobalConstants::Indexed(const ShortKey& key) const {
  // Stored names have at most 15 characters and compare whole.
  const size_t mask = index_.size() - 1;
  for (size_t i = key.Hash() & mask;; i = (i + 1) & mask) {
    uint16_t entry = index_[i];
    if (entry == 0) return -1;
    if (slots_[entry - 1u].key == key) return entry - 1;
  }
}

GlobalConstants::Insert GlobalConstants::Add(std::string_view name, uint16_t value) {
  // Indexed refuses names over 15 characters, so such a name is never reported here as repeated.
  if (Indexed(name) >= 0) return Insert::kRepeated;
  const int n = slots();
  const int home = Home(name);
  int free = -1;
  // With a single slot the loop never runs, because (0 + 1) % 1 is the home, so Add always returns
  // kFull.
  for (int i = (home + 1) % n; i != home; i = (i + 1) % n) {
    if (!slots_[static_cast<size_t>(i)].used) {
      free = i;
      break;
    }
  }
  if (free < 0) return Insert::kFull;
  Slot& s = slots_[static_cast<size_t>(free)];
  s.used = true;
  // Only the first 15 characters are kept, and the key is made from that cut name.
  s.length = static_cast<uint8_t>(std::min(name.size(), kConstantNameChars));
  std::memcpy(s.name, name.data(), s.length);
  s.key = ShortKey::Of(s.view());
  s.value = value;
  ++used_;
  // A stored name already indexed (a longer name cut to the same 15
  // characters) keeps the entry: the probe finds the earlier one first.
  if (Indexed(s.view()) < 0) {
    const size_t mask = index_.size() - 1;
    // Linear probe to the first free index entry; the entry holds slot + 1.
    size_t i = s.key.Hash() & mask;
    while (index_[i] != 0) i = (i + 1) & mask;
    index_[i] = static_cast<uint16_t>(free + 1);
  }
  return Insert::kStored;
}

int GlobalConstants::SlotOf(std::string_view name) const {
  const int n = slots();
  const int home = Home(name);
  for (int i = (home + 1) % n; i != home; i = (i + 1) % n) {
    const Slot& s = slots_[static_cast<size_t>(i)];
    // Slots are emptied only by Clear, so reaching an unused slot ends the probe run.
    if (!s.used) return -1;
    if (s.view() == name) return i;
  }
  return -1;
}

bool GlobalConstants::Find(std::string_view name, uint16_t* value) const {
  // Stored names are at most 15 characters, so longer queries can never match.
  if (name.size() > kConstantNameChars) return false;
  return Find(ShortKey::Of(name), value);
}

bool GlobalConstants::Find(const ShortKey& key, uint16_t* value) const {
  if (key.n > kConstantNameChars) return false;
  int slot = Indexed(key);
  if (slot < 0) return false;
  *value = slots_[static_cast<size_t>(slot)].value;
  return true;
}

// ---- local constants ----

LocalConstants::Define LocalConstants::Add(std::string_view definition) {
  size_t semi = definition.find(';');
  // The comment is removed first, so a '=' inside it does not count.
  if (semi != std::string_view::npos) definition = definition.substr(0, semi);
  size_t eq = definition.find('=');
  if (eq == std::string_view::npos) return Define::kBadDefinition;
  std::string_view name = TrimSpaces(definition.substr(0, eq));
  std::string_view text = TrimSpaces(definition.substr(eq + 1));
  if (name.empty() || text.empty()) return Define::kBadDefinition;
  int32_t value = 0;
  // Values are kept to 16 bits: 70000 becomes 4464, and -1 becomes 65535.
  if (!ReadNumber(text, &value)) return Define::kOutOfRange;
  // Fullness is checked after parsing, so a bad definition reports its own error even when the
  // table is full.
  if (count_ >= kSlots) return Define::kFull;
  Slot& s = slots_[count_++];
  // Repeats are stored as well; Find scans from slot 0, so the earliest definition wins.
  s.key = ShortKey::Of(name.substr(0, kConstantNameChars));
  s.value = static_cast<uint16_t>(value);
  return Define::kStored;
}

bool LocalConstants::Find(const ShortKey& key, uint16_t* value) const {
  for (int i = 0; i < count_; ++i) {
    const Slot& s = slots_[i];
    if (s.key == key) {
      *value = s.value;
      return true;
    }
  }
  return false;
}

// ---- word lists ----

void WordList::Clear() {
  entries_.clear();
  index_.clear();
  // An empty list counts as sealed. Add unseals it, so FindKey finds nothing until Seal runs.
  sealed_ = true;
}

void WordList::Add(std::string_view word, uint8_t code) {
  // order records the insertion position, so the sort can keep each word's first occurrence.
  entries_.push_back({Key(word), static_cast<uint32_t>(entries_.size()), code});
  sealed_ = false;
}

void WordList::Seal() {
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    // Sorting by key and then by order puts the earliest copy of each word first, and unique keeps
    // that one.
    return a.key != b.key ? a.key < b.key : a.order < b.order;
  });
  // Keep the first occurrence of each word only.
  auto last = std::unique(entries_.begin(), entries_.end(),
                          [](const Entry& a, const Entry& b) { return a.key == b.key; });
  entries_.erase(last, entries_.end());
  size_t size = 16;
  while (size < entries_.size() * 2) size *= 2;
  index_.assign(size, 0);
  for (size_t e = 0; e < entries_.size(); ++e) {
    size_t i = Hash(entries_[e].key, size - 1);
    while (index_[i] != 0) i = (i + 1) & (size - 1);
    index_[i] = static_cast<uint32_t>(e + 1);
  }
  sealed_ = true;
}

bool WordList::FindKey(uint64_t key, uint8_t* code) const {
  // An unsealed list answers no look-up.
  if (!sealed_ || index_.empty()) return false;
  const size_t mask = index_.size() - 1;
  for (size_t i = Hash(key, mask); index_[i] != 0; i = (i + 1) & mask) {
    const Entry& e = entries_[index_[i] - 1];
    if (e.key == key) {
      *code = e.code;
      return true;
    }
  }
  return false;
}

// ---- C.DAT ----

std::string AddConstantLine(std::string line, GlobalConstants* table) {
  FoldText(&line);
  size_t semi = line.find(';');
  if (semi != std::string::npos) line.resize(semi);
  std::string_view text = TrimSpaces(line);
  if (text.empty()) return {};
  size_t eq = text.find('=');
  if (eq == std::string_view::npos) return "Constante err\xA2nea";
  std::string_view value_text = text.substr(eq + 1);
  // Empty only when '=' ends the trimmed line; spaces after '=' are left for ReadNumber.
  if (value_text.empty()) return "Valor de constante omitido";
  int32_t value = 0;
  // The number reader skips the value's leading spaces itself.
  if (!ReadNumber(value_text, &value)) return "Entero fuera de rango";
  std::string_view name = text.substr(0, eq);
  size_t end = name.find_last_not_of(' ');
  // Removes the spaces before '='; the line's leading spaces were already trimmed.
  name = end == std::string_view::npos ? std::string_view{} : name.substr(0, end + 1);
  if (name.empty()) return "Nombre de constante omitido";
  // A full table and a repeated name give the same message. The value keeps its low 16 bits.
  if (table->Add(name, static_cast<uint16_t>(value)) != GlobalConstants::Insert::kStored)
    return "Demasiadas constantes o constante repetida";
  return {};
}

}  // namespace vxk
