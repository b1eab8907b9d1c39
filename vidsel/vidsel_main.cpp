// VIDSEL: takes no arguments; in a project directory it uses ADV/SVGA.CFG,
// elsewhere (ADV, as vxr starts it) SVGA.CFG of the current directory.
#include <string>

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
  // Started by vxr (in ADV) the screen goes back to vxr; from a shell the
  // author is told where the choice went, once the terminal is back.
  const bool from_shell = !pc::ErrorsToSink();
  std::string told;
  int code = svga::RunVidsel(&told);
  pc::FlushOut();
  pc::StopMachine();
  if (from_shell && !told.empty()) {
    pc::OutLine(told);
    pc::FlushOut();
  }
  return code;
}
