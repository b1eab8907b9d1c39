// What a frontend took from the user but the BIOS buffer (15 keys) cannot
// hold yet: kept in order and handed over as the program takes keys, so a
// burst or a paste arrives whole.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>

namespace pc::internal {

struct MachineState;

class KeyQueue {
 public:
  // Far more than a pasted page; a runaway paste stops here with a bell.
  static constexpr size_t kLimit = 16384;

  // False when the queue is full: the key is not kept and the caller rings.
  bool Add(uint16_t key, uint8_t shift_flags);
  // Moves keys into the machine's buffer while it has room; each carries its
  // own modifiers into the shift flags. Returns how many moved.
  size_t Feed(MachineState* m);
  bool Empty() const { return keys_.empty(); }
  size_t Size() const { return keys_.size(); }

 private:
  struct Entry {
    uint16_t key;
    uint8_t shift;
  };
  std::deque<Entry> keys_;
};

}  // namespace pc::internal
