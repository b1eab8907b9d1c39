#include "labels.h"

#include <algorithm>
#include <cstring>

namespace vxk {

void LabelTable::Clear() {
  for (Slot& s : slots_) s = Slot{};
}

int LabelTable::Search(std::string_view name) const {
  name = name.substr(0, kNameChars);
  const int home = name.empty() ? 0 : (static_cast<uint8_t>(name[0]) * 10) % kSlots;
  for (int k = 1; k <= kSlots; ++k) {
    int s = (home + k) % kSlots;  // k == kSlots is the home slot, last
    if (slots_[s].length == 0 || slots_[s].view() == name) return s;
  }
  return -1;
}

LabelTable::Slot* LabelTable::Store(int slot, std::string_view name, uint16_t line) {
  Slot& s = slots_[slot];
  if (s.length == 0) {
    name = name.substr(0, kNameChars);
    s.length = static_cast<uint8_t>(name.size());
    std::memcpy(s.name, name.data(), name.size());
    s.line = line;
  }
  return &s;
}

LabelTable::Result LabelTable::Define(std::string_view name, uint16_t line) {
  int slot = Search(name);
  if (slot < 0) return Result::kFull;
  Slot* s = Store(slot, name, line);
  if (s->defined) return Result::kDuplicate;
  s->defined = true;
  return Result::kOk;
}

LabelTable::Result LabelTable::Refer(std::string_view name, uint16_t line) {
  int slot = Search(name);
  if (slot < 0) return Result::kFull;
  Store(slot, name, line)->referenced = true;
  return Result::kOk;
}

bool LabelTable::FindUnbalanced(std::string_view* name, uint16_t* line) const {
  for (const Slot& s : slots_) {
    if (s.length != 0 && s.defined != s.referenced) {
      *name = s.view();
      *line = s.line;
      return true;
    }
  }
  return false;
}

int LabelTable::SlotOf(std::string_view name) const {
  int s = Search(name);
  return s >= 0 && slots_[s].length != 0 ? s : -1;
}

}  // namespace vxk
