// VIDSEL: takes no arguments; runs in the directory that gets SVGA.CFG.
#include "pc/machine.h"
#include "pc/out.h"
#include "vidsel.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"vidsel",
    "Uso: vidsel\n"
    "Elige el adaptador SVGA y lo guarda en SVGA.CFG del directorio actual.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: vidsel\n"
    "Chooses the SVGA adapter and saves it in SVGA.CFG in the current directory.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  if (!pc::StartMachine()) {
    pc::OutLine("VIDSEL necesita un terminal de al menos 80x25.");
    return 1;
  }
  int code = svga::RunVidsel();
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
