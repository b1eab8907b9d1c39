/*
 * Keeps the labels of one file in 256 slots reached by a linear probe from each name's home slot.
 * Define and Refer both run Search, then Store. Search answers the probe from a hash index of keys
 * plus a bitmap of taken slots; Walk answers it slot by slot. Store claims a free slot and records
 * it in both structures. Because slots are only emptied by Clear, a label's slot never moves
 * between calls.
 */
#include "labels.h"

#include <algorithm>
#include <cstring>

#include "context.h"

namespace vxk {

namespace {
// The top 9 bits of the product give 0..511, one position per index slot.
size_t IndexHash(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 55); }
}  // namespace

void LabelTable::Clear() {
  for (Slot& s : slots_) s = Slot{};
  std::fill(std::begin(index_), std::end(index_), uint16_t{0});
  std::fill(std::begin(taken_), std::end(taken_), uint64_t{0});
}

uint64_t LabelTable::Key(std::string_view name) {
  const size_t n = std::min(name.size(), kNameChars);
  // The length goes in the top byte and the characters in the low bytes, so two names share a key
  // only when their first 5 characters match.
  uint64_t k = static_cast<uint64_t>(n) << 56;
  for (size_t i = 0; i < n; ++i) k |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
  return k;
}

int LabelTable::Search(std::string_view name, uint64_t key) const {
  // An empty name's key is the free mark itself: only the walk knows it.
  if (key == 0) return Walk(name, key);
  static_assert(kIndexSlots == 512 && kSlots == 256);
  for (size_t i = IndexHash(key);; i = (i + 1) & (kIndexSlots - 1)) {
    if (index_[i] == 0) break;
    if (slots_[index_[i] - 1].key == key) return index_[i] - 1;
  }
  // The first free slot from h+1 on, wrapping; h itself comes last.
  const int home = name.empty() ? 0 : (static_cast<uint8_t>(name[0]) * 10) % kSlots;
  const int start = (home + 1) & (kSlots - 1);
  // Word by word: k=0 covers start to the end of its word, k=1..3 cover whole words, and k=4
  // covers the start's word below start. For example, home 250 gives start 251, bits 59..63 of
  // word 3 first, and finally bits 0..58 of word 3, with 250 itself included.
  for (int k = 0; k <= kSlots / 64; ++k) {
    int from = (start + 64 * k) & (kSlots - 1);  // word-aligned after the first
    if (k > 0) from &= ~63;
    uint64_t free = ~taken_[from >> 6] & (~uint64_t{0} << (from & 63));
    if (k == kSlots / 64) free &= (uint64_t{1} << (start & 63)) - 1;  // back at the start's word
    if (free != 0) return (from & ~63) + __builtin_ctzll(free);
  }
  return -1;
}

int LabelTable::Walk(std::string_view name, uint64_t key) const {
  const int home = name.empty() ? 0 : (static_cast<uint8_t>(name[0]) * 10) % kSlots;
  for (int k = 1; k <= kSlots; ++k) {
    int s = (home + k) & (kSlots - 1);  // k == kSlots is the home slot, last
    if (slots_[s].key == 0 || slots_[s].key == key) return s;
  }
  return -1;
}

LabelTable::Slot* LabelTable::Store(int slot, std::string_view name, uint64_t key, uint16_t line) {
  Slot& s = slots_[slot];
  // Only a free slot is filled, so a label keeps the line where it was first mentioned.
  if (s.key == 0) {
    s.key = key;
    std::copy_n(name.data(), std::min(name.size(), kNameChars), s.name);
    s.line = line;
    // An empty name's slot is not marked in the bitmap or the index.
    if (key != 0) {
      taken_[slot >> 6] |= uint64_t{1} << (slot & 63);
      size_t i = IndexHash(key);
      while (index_[i] != 0) i = (i + 1) & (kIndexSlots - 1);
      index_[i] = static_cast<uint16_t>(slot + 1);
    }
  }
  return &s;
}

LabelTable::Result LabelTable::Define(std::string_view name, uint16_t line) {
  const uint64_t key = Key(name);
  int slot = Search(name, key);
  if (slot < 0) return Result::kFull;
  Slot* s = Store(slot, name, key, line);
  if (s->defined) return Result::kDuplicate;
  s->defined = true;
  return Result::kOk;
}

LabelTable::Result LabelTable::Refer(std::string_view name, uint16_t line) {
  const uint64_t key = Key(name);
  int slot = Search(name, key);
  if (slot < 0) return Result::kFull;
  Store(slot, name, key, line)->referenced = true;
  return Result::kOk;
}

bool LabelTable::FindUnbalanced(std::string_view* name, uint16_t* line) const {
  for (const Slot& s : slots_) {
    // Free slots are skipped; each taken slot needs both flags or neither.
    if (s.key != 0 && s.defined != s.referenced) {
      *name = s.view();
      *line = s.line;
      return true;
    }
  }
  return false;
}

int LabelTable::SlotOf(std::string_view name) const {
  const uint64_t key = Key(name);
  int s = Walk(name, key);
  // A walk that ends on a free slot means the name is absent.
  return s >= 0 && slots_[s].key != 0 ? s : -1;
}

}  // namespace vxk
