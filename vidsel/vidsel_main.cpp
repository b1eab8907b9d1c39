// VIDSEL: takes no arguments; in a project directory it uses ADV/SVGA.CFG,
// elsewhere (ADV, as vxr starts it) SVGA.CFG of the current directory.
#include "pc/machine.h"
#include "pc/out.h"
#include "vidsel.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"vidsel",
    "Uso: vidsel\n"
    "Elige el adaptador SVGA y lo guarda en ADV/SVGA.CFG del proyecto (en el\n"
    "directorio del proyecto) o en SVGA.CFG del directorio actual (en ADV).\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: vidsel\n"
    "Chooses the SVGA adapter and saves it in the project's ADV/SVGA.CFG (in the\n"
    "project directory) or in SVGA.CFG of the current directory (in ADV).\n"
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
