// edvxr: the source editor the environment starts as EDVXR.EXE.
#include "editor/editor.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"edvxr",
    "Uso: edvxr (lo arranca vxr)\n"
    "El editor de fuentes de VXR; vxr lo abre sobre un proceso, una macro o unas\n"
    "definiciones.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: edvxr (started by vxr)\n"
    "The VXR source editor; vxr opens it on a process, a macro or a definitions\n"
    "file.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  // When InfoOption reports that it handled an option such as --help or --version, main returns
  // the code it set and the editor never starts.
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  int code = edvxr::RunEditor(pc::dos::CommandWords(argc, argv));
  // The machine is stopped only after RunEditor returns, and RunEditor's result becomes the exit
  // status.
  pc::StopMachine();
  return code;
}
