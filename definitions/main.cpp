// MODO2.OVR: the definitions compiler the environment starts as
// "<letter> QTW" for each changed definitions file.
#include <string>
#include <vector>

#include "modo2.h"
#include "pc/dos.h"
#ifdef DEFS_WITH_MACHINE
#include "pc/machine.h"
#include "pc/shell.h"
#endif

namespace {

// Started by the environment, a message belongs on the machine's screen,
// not on the terminal the environment draws on.
void ToScreen() {
#ifdef DEFS_WITH_MACHINE
  // Built only with DEFS_WITH_MACHINE; otherwise ToScreen does nothing.
  pc::StartMachine();
#endif
}

}  // namespace

namespace {

// Holds the program name and two usage texts, Spanish then English, which InfoOption is given for
// --help and --version.
constexpr pc::shell::Help kHelp{"modo2",
    "Uso: modo2 LETRA\n"
    "       modo2 [--all] [--changed] [--check] FICHERO.DEF...\n"
    "El compilador de definiciones: LETRA l, o, v, m o s compila L.DEF, O.DEF, V.DEF,\n"
    "M.DEF o S.DEF del directorio actual en los ficheros de ADV. Con opciones, los\n"
    "errores salen en la salida de error como FICHERO:LÍNEA: mensaje (código 1).\n"
    "  --changed   compila también los ficheros cambiados, como F9\n"
    "  --all       sigue tras un error y los informa todos\n"
    "  --check     sólo compila los ficheros nombrados (modo2 --check L.DEF)\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: modo2 LETTER\n"
    "       modo2 [--all] [--changed] [--check] FILE.DEF...\n"
    "The definitions compiler: LETTER l, o, v, m or s compiles L.DEF, O.DEF, V.DEF,\n"
    "M.DEF or S.DEF of the current directory into the files in ADV. With options,\n"
    "errors go to standard error as FILE:LINE: message (exit code 1).\n"
    "  --changed   also compiles the files that changed, as F9 does\n"
    "  --all       goes on after an error and reports them all\n"
    "  --check     just compiles the named files (modo2 --check L.DEF)\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  // When InfoOption reports it handled the arguments, main exits with the code it set, before any
  // words are read or compiled.
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  // The command line is turned into words, which both run modes read.
  std::vector<std::string> words = pc::dos::CommandWords(argc, argv);
  // The option form is tested first. It reports errors through ErrorLine; any other command line
  // goes to RunModo2, which gets ToScreen as its way to show messages.
  if (defs::IsShellRun(words)) return defs::RunShell(words, &pc::shell::ErrorLine);
  return defs::RunModo2(words, &ToScreen);
}
