// A small kit program the platform tests drive through the rig.
//   rigprobe echo   shows each key read; c starts "RIGPROBE.EXE child" and
//                   shows its exit code; t hooks the timer and waits for a
//                   key; m shows the mouse; g shows mode 13h until a key;
//                   Esc ends with exit code 7.
//   rigprobe keys   logs every key and mouse change as hex on the screen,
//                   with the darker blue of the environment; q ends.
//   rigprobe fail   stops with a run-time error.
//   rigprobe outside  runs OUTSIDE (a program of the current directory) on
//                   the real terminal, then shows its exit code.
//   rigprobe child  draws on the screen it was given, puts Alt-P back into
//                   the keyboard buffer, ends with exit code 3.
//   rigprobe close  reads its command keys in a close key scope: a letter
//                   is unsaved work ("CAMBIOS"); the close key ends it with
//                   exit code 5, or asks "SALIR? (S/N)" when there is work
//                   and ends with 6 on s; b opens a box that waits for a key; x starts
//                   "RIGPROBE.EXE close" and e "RIGPROBE.EXE echo", then
//                   show the child's exit code.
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
  if (mode == "fail") {  // an unchecked I/O error
    pc::dos::File f;
    pc::dos::Check(pc::dos::Open("NOEXISTE.DAT", pc::dos::Access::kRead, &f));
  }
  if (mode == "outside") {
    pc::console::TextAttr(0x1F);
    pc::console::ClrScr();
    pc::console::Write("ANTES");
    auto r = pc::exec::Run("OUTSIDE", "uno dos");
    pc::console::GotoXY(1, 2);
    pc::console::Write("VUELTA " + std::to_string(r.exit_code));
    pc::ReadKey();
    return 0;
  }
  if (mode == "child") {
    Show(3, "HIJO VIO " + std::string(reinterpret_cast<const char*>(pc::TextMemory()), 1));
    pc::PushKey(0x1900);
    return 3;
  }
  if (mode == "close") {
    pc::SetCursorType(0x2000);
    pc::console::TextAttr(0x1F);
    Show(1, "LISTO");
    bool unsaved = false;
    for (;;) {
      uint16_t key;
      {
        pc::CloseKeyScope close_key;
        key = pc::ReadKey();
      }
      Show(2, "");
      if (key == pc::kCloseKey) {
        if (!unsaved) return 5;
        Show(2, "SALIR? (S/N)");
        uint16_t answer = pc::ReadKey();
        Show(2, "");
        if ((answer & 0xFF) == 's') return 6;
        continue;
      }
      switch (key & 0xFF) {
        case 'b':
          Show(3, "CAJA");
          pc::ReadKey();
          Show(3, "");
          break;
        case 'x':
        case 'e': {
          auto r = pc::exec::Run("RIGPROBE.EXE", (key & 0xFF) == 'x' ? "close" : "echo");
          Show(1, "LISTO");
          Show(4, "VOLVIO " + std::to_string(r.exit_code));
          break;
        }
        default:
          unsaved = true;
          Show(3, "CAMBIOS");
          break;
      }
    }
  }
  if (mode == "keys") {
    pc::SetDac(1, 0, 0, 20);
    pc::console::TextAttr(0x1F);
    pc::console::ClrScr();
    pc::console::Write("LISTO ");
    bool mouse = pc::MousePresent();
    int last_b = 0;
    for (;;) {
      uint16_t key = 0;
      if (pc::KeyWaiting(&key)) {
        pc::ReadKey();
        if (key == 0x1071) return 0;  // q
        pc::console::Write(Hex(key) + " ");
      }
      if (mouse) {
        int x, y, b;
        pc::MouseState(&x, &y, &b);
        if (b != last_b) pc::console::Write("M" + std::to_string(x) + "," + std::to_string(y) + "," +
                                            std::to_string(b) + " ");
        last_b = b;
      }
    }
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
      case 'g': {  // mode 13h until a key
        pc::SetVideoMode(0x13);
        pc::FrameBuffer()[0] = 15;
        uint16_t k = pc::ReadKey();
        pc::SetVideoMode(3);
        pc::console::TextAttr(0x1F);
        Show(1, "LISTO");
        Show(7, "GRAFICO " + Hex(k));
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
