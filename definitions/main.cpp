// MODO2.OVR: the definitions compiler the environment starts as
// "<letter> QTW" for each changed definitions file.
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
  pc::StartMachine();
#endif
}

}  // namespace

namespace {

constexpr pc::shell::Help kHelp{"modo2",
    "Uso: modo2 LETRA\n"
    "El compilador de definiciones: LETRA l, o, v, m o s compila L.DEF, O.DEF, V.DEF,\n"
    "M.DEF o S.DEF del directorio actual en los ficheros de ADV.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: modo2 LETTER\n"
    "The definitions compiler: LETTER l, o, v, m or s compiles L.DEF, O.DEF, V.DEF,\n"
    "M.DEF or S.DEF of the current directory into the files in ADV.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  return defs::RunModo2(pc::dos::CommandWords(argc, argv), &ToScreen);
}
