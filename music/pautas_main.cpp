// PAUTAS: the composer. It takes no arguments.
#include "composer.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "pc/shell.h"

namespace {

// Help text in Spanish, then English, passed to pc::shell::InfoOption.
constexpr pc::shell::Help kHelp{"pautas",
    "Uso: pautas\n"
    "El compositor de música FM de VXR. Se arranca en el directorio del proyecto;\n"
    "F1 lista las teclas.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: pautas\n"
    "The VXR FM music composer. Start it in the project's directory; F1 lists the\n"
    "keys.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  // Returns at once with the option's exit code when --help or --version was given.
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  if (!pc::StartMachine()) {
    pc::OutLine("PAUTAS necesita un terminal de al menos 80x25.");
    return 1;
  }
  int code = pautas::RunComposer();
  // Closes the sound output after the composer returns, and before the output is flushed and the
  // machine stopped.
  pc::audio::Close();
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
