// Any bytes as the instrument bank's head, and as an SBP project then
// edited with a run of the grid's keys (those that open no dialog) and
// drawn: nothing reads or writes out of bounds, and the patterns stay
// 1..N without gaps.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "composer.h"
#include "pc/rig.h"

namespace {

const char* const kKeys[] = {
    "x", "q", "z", "ñ", "p", "0", "Space", "Del", "Backspace", "Ctrl-Backspace", "Ins", "F10", "º", "Alt-X",
    "[", "]", "+", "-", "*", "/", "Right", "Left", "End", "Home", "Down", "Up", "PgDn", "PgUp",
    "Ctrl-PgDn", "Ctrl-PgUp", "Alt-B", "Alt-U", "Alt-C", "Alt-D", "a", "Alt-F4",
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = false;
  if (!started) {
    pc::rig::StartHeadless([] { pc::rig::AdvanceTicks(1); });
    started = true;
  }
  std::vector<uint8_t> bytes(data, data + size);
  pautas::Editor ed;
  pautas::ParseInstrumentNames(bytes, &ed.instrument_names);
  ed.fm_present = false;  // Alt-F4 beeps instead of starting a player
  if (!music::ReadProjectBytes(ed.song, bytes)) return 0;
  ed.song.increment = 1;
  for (int c = 0; c < music::kChannels; ++c)
    if (ed.instrument_names[ed.song.instruments[c]].size() > 1000) abort();
  // The keys come from the last bytes, read backwards.
  for (size_t i = 0; i < std::min<size_t>(size, 64); ++i) {
    pautas::HandleKey(ed, pc::rig::KeyByName(kKeys[data[size - 1 - i] % kKeyCount]));
    pautas::DrawEditor(ed);
  }
  int n = ed.song.PatternCount();
  for (int i = 1; i <= n; ++i)
    if (!ed.song.patterns[i]) abort();
  return 0;
}
