#include "labels.h"

#include <algorithm>
#include <cstring>

#include "context.h"

namespace vxk {

void LabelTable::Clear() {
  for (Slot& s : slots_) s = Slot{};
}

uint64_t LabelTable::Key(std::string_view name) {
  const size_t n = std::min(name.size(), kNameChars);
  uint64_t k = static_cast<uint64_t>(n) << 56;
  for (size_t i = 0; i < n; ++i) k |= static_cast<uint64_t>(static_cast<uint8_t>(name[i])) << (8 * i);
  return k;
}

int LabelTable::Search(std::string_view name, uint64_t key) const {
  const int home = name.empty() ? 0 : (static_cast<uint8_t>(name[0]) * 10) % kSlots;
  for (int k = 1; k <= kSlots; ++k) {
    int s = (home + k) & (kSlots - 1);  // k == kSlots is the home slot, last
    if (slots_[s].key == 0 || slots_[s].key == key) return s;
  }
  return -1;
}

LabelTable::Slot* LabelTable::Store(int slot, std::string_view name, uint64_t key, uint16_t line) {
  Slot& s = slots_[slot];
  if (s.key == 0) {
    s.key = key;
    std::copy_n(name.data(), std::min(name.size(), kNameChars), s.name);
    s.line = line;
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
  int s = Search(name, key);
  return s >= 0 && slots_[s].key != 0 ? s : -1;
}

}  // namespace vxk
