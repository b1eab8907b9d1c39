/*
 * Keeps the keys the machine's buffer refused and hands them on oldest first, storing each key's
 * modifiers just before its push; a refused push restores the flags and stops.
 */
#include "key_queue.h"

#include "machine_state.h"

namespace pc::internal {

bool KeyQueue::Add(uint16_t key, uint8_t shift_flags) {
  if (keys_.size() >= kLimit) return false;
  keys_.push_back({key, shift_flags});
  return true;
}

size_t KeyQueue::Feed(MachineState* m) {
  size_t moved = 0;
  while (!keys_.empty()) {
    const Entry& e = keys_.front();
    uint8_t before = static_cast<uint8_t>(m->shift_flags.load());
    m->shift_flags.store(e.shift);
    if (!PushKeyTo(m, e.key)) {
      m->shift_flags.store(before);
      break;
    }
    keys_.pop_front();
    ++moved;
  }
  return moved;
}

}  // namespace pc::internal
