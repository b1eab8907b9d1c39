// The in-process headless rig: this process owns a machine with a virtual
// clock and no display; the test calls the code under test directly.
#include "pc/rig.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <stdexcept>

#include "../../src/keys.h"
#include "pc/cp850.h"
#include "pc/machine.h"
#include "rig_common.h"

namespace pc::rig {
namespace detail {

// Text holds row-major (character, attribute) pairs, so the character of 0-based column c sits at
// ((row-1)*kTextColumns + c)*2. A row outside 1..kTextRows yields an empty string, not a blank
// line.
std::string Row(const internal::MachineState* m, int row) {
  if (row < 1 || row > kTextRows) return {};
  std::string line(kTextColumns, ' ');
  for (int c = 0; c < kTextColumns; ++c)
    line[c] = static_cast<char>(m->text[((row - 1) * kTextColumns + c) * 2]);
  return line;
}

std::string ScreenText(const internal::MachineState* m) {
  std::string out;
  // Every row, the last one included, ends with a newline.
  for (int row = 1; row <= kTextRows; ++row) out += Row(m, row) + "\n";
  return out;
}

// which is 0 for the character byte and 1 for the attribute. A column or row out of range gives 0
// instead of indexing the buffer.
uint8_t CellByte(const internal::MachineState* m, int column, int row, int which) {
  if (column < 1 || column > kTextColumns || row < 1 || row > kTextRows) return 0;
  return m->text[((row - 1) * kTextColumns + column - 1) * 2 + which];
}

bool CursorVisible(const internal::MachineState* m) {
  uint32_t shape = m->cursor_shape.load();
  // Bit 5 of the start line hides it, as does a start below the end.
  return (shape & 0x2000) == 0 && ((shape >> 8) & 0x1F) <= (shape & 0x1F);
}

// Builds two framed grids of the same size, one of UTF-8 characters and one with a symbol per
// attribute byte, then a legend and the cursor line. Symbols are handed out in order of first
// appearance, reading rows top to bottom. Once the 62 letters and digits are used up, later
// attributes all show as '?', though the legend still lists each one with its hex value, sorted by
// attribute.
std::string Dump(const internal::MachineState* m) {
  static const char kSymbols[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::map<uint8_t, char> symbol;
  std::string text, attrs;
  for (int row = 1; row <= kTextRows; ++row) {
    char number[8];
    snprintf(number, sizeof number, "%2d|", row);
    text += number;
    attrs += number;
    for (int c = 1; c <= kTextColumns; ++c) {
      text += cp850::ToUtf8(CellByte(m, c, row, 0));
      uint8_t a = CellByte(m, c, row, 1);
      auto it = symbol.find(a);
      if (it == symbol.end())
        it = symbol.emplace(a, symbol.size() < sizeof kSymbols - 1 ? kSymbols[symbol.size()] : '?').first;
      attrs += it->second;
    }
    text += "|\n";
    attrs += "|\n";
  }
  std::string legend = "attributes:";
  for (auto [a, s] : symbol) {
    char entry[16];
    snprintf(entry, sizeof entry, " %c=%02X", s, a);
    legend += entry;
  }
  char cursor[64];
  // The machine keeps the cursor 0-based; +1 matches the 1-based rows and columns used everywhere
  // else here.
  snprintf(cursor, sizeof cursor, "cursor: row %u column %u %s\n", m->cursor_row.load() + 1,
           m->cursor_column.load() + 1, CursorVisible(m) ? "shown" : "hidden");
  return text + attrs + legend + "\n" + cursor;
}

}  // namespace detail

namespace {

// g_on_wait is the test's callback for when the program waits. g_pending holds keys the machine's
// key buffer has not yet accepted.
std::function<void()> g_on_wait;
std::deque<uint16_t> g_pending;

internal::MachineState* M() {
  internal::MachineState* m = internal::State();
  // Every rig call goes through this, so using the rig before StartHeadless throws instead of
  // touching a null state.
  if (m == nullptr) throw std::logic_error("the rig has no machine: call StartHeadless first");
  return m;
}

void Feed() {
  while (!g_pending.empty() && pc::PushKey(g_pending.front())) g_pending.pop_front();
}

// Installed as the machine's wait hook, it returns true when an event arrived during the call,
// judged by event_seq changing. Queued keys come first; only if they cause no event does the
// callback run, and then keys are fed again because the callback may have queued more.
bool OnWait() {
  internal::MachineState* m = M();
  uint32_t before = m->event_seq.load();
  Feed();
  if (m->event_seq.load() != before) return true;
  if (g_on_wait) {
    // A copy: the callback may replace itself.
    auto on_wait = g_on_wait;
    on_wait();
  }
  Feed();
  return m->event_seq.load() != before;
}

uint16_t Named(std::string_view name) {
  uint16_t key = KeyByName(name);
  if (key == 0) throw std::invalid_argument("no key is named '" + std::string(name) + "'");
  return key;
}

}  // namespace

uint16_t KeyByName(std::string_view name) { return internal::KeyForName(name); }

void StartHeadless(std::function<void()> on_wait) {
  // Tests make no sound unless they ask for it.
  setenv("KIT_AUDIO", "none", 0);
  if (!internal::CreateMachine(true)) throw std::runtime_error("no memory for a machine");
  // Clears keys left over from an earlier machine before the hooks go in.
  g_pending.clear();
  g_on_wait = std::move(on_wait);
  internal::SetWaitHook(OnWait);
  internal::SetFeedHook(Feed);
}

void SetOnWait(std::function<void()> on_wait) { g_on_wait = std::move(on_wait); }

void PushKey(std::string_view name) {
  // Called only for its throw: with no machine, nothing is queued. An unknown name then throws
  // from Named, also before queuing.
  M();
  g_pending.push_back(Named(name));
  Feed();
}

void PushKeys(std::initializer_list<std::string_view> names) {
  for (auto n : names) PushKey(n);
}

void TypeText(std::string_view cp850) {
  M();
  for (char c : cp850) g_pending.push_back(internal::CharacterKey(static_cast<uint8_t>(c)));
  Feed();
}

void AdvanceTicks(uint32_t ticks) {
  // The clock counts kUnitsPerTick units per tick. The product is formed in 64 bits so a large
  // tick count cannot wrap, and SignalEvent wakes a program waiting on the time.
  M()->clock_units.fetch_add(uint64_t{ticks} * internal::kUnitsPerTick);
  internal::SignalEvent();
}

void SetTicks(uint32_t ticks) {
  // Unlike AdvanceTicks, this replaces the count and can move the clock backwards.
  M()->clock_units.store(uint64_t{ticks} * internal::kUnitsPerTick);
  internal::SignalEvent();
}

uint32_t Ticks() {
  M();
  return TickCount();
}

void MouseMove(int x, int y) {
  // Keeps the current buttons; MouseButtons in turn keeps the current position.
  internal::MouseInput(x, y, static_cast<int>(M()->mouse_buttons.load()));
}

void MouseButtons(int buttons) {
  internal::MouseInput(M()->mouse_x.load(), M()->mouse_y.load(), buttons);
}

int SoundCount() { return static_cast<int>(M()->sound_count.load()); }
int SpeakerHz() { return static_cast<int>(M()->speaker_hz.load()); }
int CursorRow() { return static_cast<int>(M()->cursor_row.load()) + 1; }
int CursorColumn() { return static_cast<int>(M()->cursor_column.load()) + 1; }
bool CursorVisible() { return detail::CursorVisible(M()); }
std::string ScreenText() { return detail::ScreenText(M()); }
std::string Row(int row) { return detail::Row(M(), row); }
uint8_t CharAt(int column, int row) { return detail::CellByte(M(), column, row, 0); }
uint8_t AttrAt(int column, int row) { return detail::CellByte(M(), column, row, 1); }
std::string Dump() { return detail::Dump(M()); }

}  // namespace pc::rig
