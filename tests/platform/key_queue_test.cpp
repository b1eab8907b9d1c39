// The frontend's queue in front of the 15-key BIOS buffer: nothing typed or
// pasted is lost while the program takes its keys.
#include "../../platform/src/key_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/frontends/terminal/decoder.h"
#include "../../platform/src/machine_state.h"

namespace {

using pc::internal::KeyQueue;
using pc::internal::MachineState;

// The program's side: what a BIOS read takes from the buffer.
std::vector<uint16_t> TakeAll(MachineState* m) {
  std::vector<uint16_t> keys;
  while (m->key_head.load() != m->key_tail.load()) {
    keys.push_back(m->keys[m->key_head.load()]);
    m->key_head.store((m->key_head.load() + 1) % pc::internal::kKeySlots);
  }
  return keys;
}

// Terminal bytes through the decoder into the queue; the program takes
// `per_turn` keys between two feeds (0: it takes the buffer whole).
struct Delivery {
  std::vector<uint16_t> arrived;
  size_t refused = 0;
};
Delivery Deliver(const std::string& bytes, size_t per_turn) {
  pc::terminal::DecoderState st;
  std::vector<pc::terminal::InputEvent> events;
  pc::terminal::Decode(bytes, true, &st, &events);
  pc::internal::MachineMap map = pc::internal::MakeMachine(true);
  KeyQueue queue;
  Delivery d;
  for (const auto& e : events)
    if (!queue.Add(e.key, e.shift)) ++d.refused;
  for (int turn = 0; turn < 100000 && !(queue.Empty() && map.state->key_head == map.state->key_tail);
       ++turn) {
    queue.Feed(map.state);
    std::vector<uint16_t> taken = TakeAll(map.state);
    if (per_turn != 0 && taken.size() > per_turn) {
      // Put back what the program did not take this turn.
      for (size_t i = per_turn; i < taken.size(); ++i) pc::internal::PushKeyTo(map.state, taken[i]);
      taken.resize(per_turn);
    }
    d.arrived.insert(d.arrived.end(), taken.begin(), taken.end());
  }
  pc::internal::FreeMachine(&map);
  return d;
}

std::string Characters(const std::vector<uint16_t>& keys) {
  std::string s;
  for (uint16_t k : keys) s.push_back(static_cast<char>(k & 0xFF));
  return s;
}

TEST(KeyQueue, BurstsAndPastesArriveWholeAndInOrder) {
  const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
  const std::string command = "echo 123456789";  // 14 characters, then Enter
  std::string page;
  for (int i = 0; i < 4096; ++i) page.push_back(static_cast<char>('a' + i % 26));
  struct Case {
    const char* what;
    std::string bytes;
    size_t per_turn;
    std::string expected;
  } cases[] = {
      {"thirty typed at once", thirty, 0, thirty},
      {"a command and its Enter", command + "x\r", 1, command + "x\r"},
      {"a bracketed paste ending in Enter", "\x1b[200~" + command + "\r\x1b[201~", 3, command + "\r"},
      {"a 4 KB paste", "\x1b[200~" + page + "\x1b[201~\r", 0, page + "\r"},
  };
  for (const Case& c : cases) {
    Delivery d = Deliver(c.bytes, c.per_turn);
    EXPECT_EQ(d.refused, 0u) << c.what;
    EXPECT_EQ(Characters(d.arrived), c.expected) << c.what;
  }
}

TEST(KeyQueue, PastItsBoundKeysAreRefusedAndTheKeptOnesStayInOrder) {
  pc::internal::MachineMap map = pc::internal::MakeMachine(true);
  KeyQueue queue;
  size_t refused = 0;
  for (size_t i = 0; i < KeyQueue::kLimit + 5; ++i)
    if (!queue.Add(static_cast<uint16_t>(i & 0xFFFF), 0)) ++refused;
  EXPECT_EQ(refused, 5u);
  EXPECT_EQ(queue.Size(), KeyQueue::kLimit);
  // The buffer holds 15: the rest waits for the program.
  EXPECT_EQ(queue.Feed(map.state), 15u);
  EXPECT_EQ(queue.Feed(map.state), 0u);
  std::vector<uint16_t> first = TakeAll(map.state);
  ASSERT_EQ(first.size(), 15u);
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], i);
  EXPECT_EQ(queue.Feed(map.state), 15u);
  EXPECT_EQ(TakeAll(map.state).front(), 15u);
  // Room again after the program took keys.
  EXPECT_TRUE(queue.Add(1, 0));
  pc::internal::FreeMachine(&map);
}

TEST(KeyQueue, EachKeyBringsItsOwnShiftFlags) {
  pc::internal::MachineMap map = pc::internal::MakeMachine(true);
  KeyQueue queue;
  for (int i = 0; i < 20; ++i) queue.Add(static_cast<uint16_t>(0x1E61 + i), static_cast<uint8_t>(i));
  queue.Feed(map.state);
  EXPECT_EQ(map.state->shift_flags.load(), 14u);  // the last key that found room
  TakeAll(map.state);
  queue.Feed(map.state);
  EXPECT_EQ(map.state->shift_flags.load(), 19u);
  pc::internal::FreeMachine(&map);
}

}  // namespace
