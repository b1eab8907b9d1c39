// A small kit program the platform tests drive through the rig.
//   rigprobe echo   shows each key read; c starts "RIGPROBE.EXE child" and
//                   shows its exit code; t hooks the timer and waits for a
//                   key; m shows the mouse; Esc ends with exit code 7.
//   rigprobe child  draws on the screen it was given, puts Alt-P back into
//                   the keyboard buffer, ends with exit code 3.
#include <cstdio>
#include <string>

#include "pc/console.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/out.h"

namespace {

int g_ticks = 0;
void Tick() { ++g_ticks; }

void Show(int row, const std::string& text) {
  pc::console::GotoXY(1, row);
  pc::console::ClrEol();
  pc::console::Write(text);
}

std::string Hex(unsigned v) {
  char b[8];
  std::snprintf(b, sizeof b, "%04X", v);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (!pc::StartMachine()) return 99;
  std::string mode = argc > 1 ? argv[1] : "echo";
  if (mode == "child") {
    Show(3, "HIJO VIO " + std::string(reinterpret_cast<const char*>(pc::TextMemory()), 1));
    pc::PushKey(0x1900);
    return 3;
  }
  pc::SetCursorType(0x2000);
  pc::console::TextAttr(0x1F);
  Show(1, "LISTO");
  pc::OutLine("");
  for (;;) {
    uint16_t key = pc::ReadKey();
    Show(2, "KEY " + Hex(key));
    switch (key & 0xFF) {
      case 27: return 7;
      case 'c': {
        auto r = pc::exec::Run("RIGPROBE.EXE", "child");
        Show(4, "VOLVIO " + std::to_string(r.exit_code));
        break;
      }
      case 't': {
        pc::SetTimerHandler(Tick);
        uint16_t k = pc::ReadKey();
        pc::SetTimerHandler(nullptr);
        Show(5, "TICKS " + std::to_string(g_ticks) + " KEY " + Hex(k));
        break;
      }
      case 'm': {
        int x, y, b;
        pc::MouseState(&x, &y, &b);
        Show(6, "MOUSE " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(b));
        break;
      }
      case 'b':
        pc::Sound(100);
        pc::Delay(400);
        pc::NoSound();
        break;
    }
  }
}
