// The web frontend: the machine drawn on the page's canvas (through the
// window's raster, so both show the same pixels), keys from the page's
// queue, the program's text handed to the page for its reading line.
//
// The page (page.js) owns the canvas and the keyboard; between the two the
// calls are few and plain: Pump takes the keys the page queued (by the rig's
// key names: "a", "ñ", "Enter", "Alt-P", "F1") and gives it a frame when
// the picture changed.
#include <emscripten.h>

#include <string>
#include <vector>

#include "../../src/keys.h"
#include "../../src/machine_state.h"
#include "../raster/raster.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/exec.h"

// The next key the page queued: its name in UTF-8 into buf, the shift flags
// as the result; -1 when none waits.
EM_JS(int, vxkit_page_next_key, (char* buf, int size), {
  var q = Module.vxkitKeys;
  if (!q || q.length == 0) return -1;
  var k = q.shift();
  stringToUTF8(k.name, buf, size);
  return k.shift | 0;
});

// A frame: width x height RGBA bytes, and the border's colour.
EM_JS(void, vxkit_page_frame, (const uint8_t* rgba, int width, int height, int border), {
  if (Module.vxkitFrame) Module.vxkitFrame(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height, border);
});

// Text the program wrote since the last call, in UTF-8.
EM_JS(void, vxkit_page_text, (const char* utf8, int length), {
  if (Module.vxkitText) Module.vxkitText(UTF8ToString(utf8, length));
});

// 1 while the program's key reads are for a typed line, 0 for a key.
EM_JS(void, vxkit_page_awaiting, (int line), {
  Module.vxkitAwaiting = line ? 'orden' : 'tecla';
});

// 1 when the page shows pictures, 0 when the player chose text alone.
EM_JS(int, vxkit_page_graphics, (), {
  return Module.vxkitTextOnly ? 0 : 1;
});

EM_JS(void, vxkit_page_ended, (), {
  if (Module.vxkitEnded) Module.vxkitEnded();
});

namespace pc::internal {
namespace {

class WebFrontend : public Frontend {
 public:
  void Start() {
    // The adapter's own character set is not ours: the kit's NORMAL.FNT (a
    // 16-byte header, then 256 x 16 bytes), which the page carries beside
    // the runtime, stands in for it.
    std::vector<uint8_t> bytes;
    std::string path = exec::InstallDirectory() + "/NORMAL.FNT";
    if (dos::ReadFile(path, &bytes) == dos::kOk && bytes.size() == 16 + kFontBytes)
      standard_font_.assign(bytes.begin() + 16, bytes.end());
    else
      standard_font_.assign(kFontBytes, 0);
    // The page decides whether a program's pictures are shown: with text
    // alone, a game stays on the text screen as on a terminal without them.
    if (MachineState* m = State()) m->graphics_decider.store(1);
  }

  void Pump() override {
    MachineState* m = State();
    if (m == nullptr) return;
    // Only as many as the BIOS buffer has room for: the rest wait in the
    // page's queue, so a burst or a pasted line arrives whole.
    char name[64];
    for (;;) {
      uint32_t head = m->key_head.load(), tail = m->key_tail.load();
      if ((tail + 1) % kKeySlots == head) break;
      int shift = vxkit_page_next_key(name, sizeof name);
      if (shift < 0) break;
      m->shift_flags.store(static_cast<uint32_t>(shift));
      if (uint16_t key = KeyForName(name); key != 0) PushKeyTo(m, key);
    }
    if (m->graphics_display.load() == kGraphicsPending)
      m->graphics_display.store(vxkit_page_graphics() ? kGraphicsShown : kGraphicsHidden);
    SendText();
    vxkit_page_awaiting(AwaitingNow() == Awaiting::kLine ? 1 : 0);
    if (!raster_.Update(m, standard_font_.data())) return;
    const std::vector<uint32_t>& argb = raster_.pixels();
    rgba_.resize(argb.size() * 4);
    for (size_t i = 0; i < argb.size(); ++i) {
      uint32_t p = argb[i];
      rgba_[i * 4] = static_cast<uint8_t>(p >> 16);
      rgba_[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
      rgba_[i * 4 + 2] = static_cast<uint8_t>(p);
      rgba_[i * 4 + 3] = 0xFF;
    }
    uint8_t border[3];
    BorderRgb(m, border);
    vxkit_page_frame(rgba_.data(), Raster::kWidth, raster_.height(), border[0] << 16 | border[1] << 8 | border[2]);
  }

  void Stop() override {
    Pump();  // the last screen and text
    vxkit_page_ended();
  }

 private:
  void SendText() {
    const std::string* text = SharedTranscript();
    if (text == nullptr || sent_ >= text->size()) return;
    std::string utf8 = cp850::ToUtf8(std::string_view(*text).substr(sent_));
    sent_ = text->size();
    vxkit_page_text(utf8.data(), static_cast<int>(utf8.size()));
  }

  Raster raster_;
  std::vector<uint8_t> rgba_;
  std::vector<uint8_t> standard_font_;
  size_t sent_ = 0;
};

}  // namespace

Frontend* StartWebFrontend() {
  // Never destroyed: the exit hooks that stop it run after statics die.
  static auto* frontend = new WebFrontend;
  frontend->Start();
  return frontend;
}

}  // namespace pc::internal
