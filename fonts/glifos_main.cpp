// GLIFOS: edits the game font ADV\<set>.FNT; its own letters and buttons
// come from GLIFOS.DAT beside the kit's programs.
#include "glifos.h"
#include "glifos_data.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"glifos",
    "Uso: glifos JUEGO\n"
    "El editor de fuentes del juego: edita ADV/JUEGO.FNT (en una ventana).\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: glifos SET\n"
    "The game font editor: edits ADV/SET.FNT (in a window).\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  // When InfoOption reports true, the program ends with the code it set, before the machine is
  // started.
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  // A machine that cannot start gives exit code 1, apart from the editor's own codes 2 to 6.
  if (!pc::StartMachine()) return 1;
  // GLIFOS.DAT is looked for in the install directory rather than the current one.
  int code = fonts::RunGlifos(pc::dos::CommandWords(argc, argv),
                              pc::exec::InstallDirectory() + "/" + std::string(fonts::kGlifosDataName));
  // Output is flushed while the machine still runs, then it is stopped; the editor's exit code is
  // returned either way.
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
