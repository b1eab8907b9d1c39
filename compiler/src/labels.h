// The labels of one process or macro file: 256 slots, each a name of up to
// 5 characters (empty = free), whether it was defined, whether it was
// jumped to, and the line of its first mention.
//
// Home slot h = (code of the first character x 10) mod 256; a search looks
// at h+1, h+2, ... (wrapping from 255 to 0) and finally at h itself, and
// stops at the slot holding the name or at the first free one.
#pragma once
#include <cstdint>
#include <string_view>

namespace vxk {

struct Context;

class LabelTable {
 public:
  static constexpr int kSlots = 256;
  static constexpr size_t kNameChars = 5;
  enum class Result { kOk, kDuplicate, kFull };

  void Clear();
  Result Define(std::string_view name, uint16_t line);
  Result Refer(std::string_view name, uint16_t line);
  // The first label, in slot order, defined but never used or used but
  // never defined; false when every label is both.
  bool FindUnbalanced(std::string_view* name, uint16_t* line) const;
  // The slot holding the name, found by walking the probe, or -1 (tests of
  // the probing: a name placed anywhere but where the walk leads is lost).
  int SlotOf(std::string_view name) const;

 private:
  struct Slot {
    // The name's characters and its length packed together (0 = free), so
    // the probe compares one number per slot.
    uint64_t key = 0;
    bool defined = false;
    bool referenced = false;
    uint16_t line = 0;
    char name[kNameChars] = {};
    std::string_view view() const { return {name, static_cast<size_t>(key >> 56)}; }
  };
  static uint64_t Key(std::string_view name);
  int Search(std::string_view name, uint64_t key) const;
  // The probe walked slot by slot (the form every answer must equal).
  int Walk(std::string_view name, uint64_t key) const;
  Slot* Store(int slot, std::string_view name, uint64_t key, uint16_t line);
  Slot slots_[kSlots];
  // Labels sharing a first letter share one probe run, slow to walk. As no
  // slot is emptied before Clear, the probe's answer is the slot already
  // holding the name, else the first free slot from h+1 on: an index by
  // key and a map of the taken slots give both at once.
  static constexpr int kIndexSlots = 2 * kSlots;
  uint16_t index_[kIndexSlots] = {};  // slot + 1, 0 = empty
  uint64_t taken_[kSlots / 64] = {};
};

// The check at the end of a file: the first unbalanced label stops the run
// with "Etiqueta no definida o no utilizada:" and its name, at its line.
void CheckLabels(Context& ctx, const LabelTable& labels);

}  // namespace vxk
