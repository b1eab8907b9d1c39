// Any bytes as a field's start (its width, its text) and then the keys typed
// into it: editing never reads or writes outside the text, the text never
// grows past the field, and every field ends on its exit key.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pc/console.h"
#include "pc/rig.h"
#include "toolkit/dialog.h"

namespace {

const char* const kKeys[] = {"a", "Z", "5", " ", "\xC3\xB1", "Left", "Right", "Home", "End", "Ins",
                             "Del", "Backspace", "Ctrl-Backspace", "Ctrl-Left", "Ctrl-Right",
                             "Up", "Down", "Tab", "Shift-Tab", "Enter", "Esc", "F1", "Ctrl-Y",
                             "Alt-P", "PgUp", "PgDn"};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  int maximum = 1 + data[0] % 255;
  size_t text_size = std::min<size_t>(data[1] % 64, size - 2);
  std::string text(reinterpret_cast<const char*>(data + 2), text_size);
  if (text.size() > static_cast<size_t>(maximum)) text.resize(static_cast<size_t>(maximum));
  size_t next = 2 + text_size;
  pc::rig::StartHeadless([&] {
    // Past the input's keys the field is closed with Enter.
    pc::rig::PushKey(next < size ? kKeys[data[next++] % kKeyCount] : "Enter");
  });
  pc::console::GotoXY(1 + data[0] % 40, 1 + data[1] % 25);
  tk::InsertMode = (data[1] & 0x80) != 0;
  uint8_t exit = tk::EditLine(text, maximum, (data[0] & 1) ? tk::FieldCase::kUpper : tk::FieldCase::kAsTyped);
  if (text.size() > static_cast<size_t>(maximum)) abort();
  if (exit != 9 && exit != 13 && exit != 27 && exit != 15) abort();
  pc::rig::SetOnWait(nullptr);
  return 0;
}
