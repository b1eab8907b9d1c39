/*
 * Command-line entry for melotra. InfoOption answers --help and --version from the bilingual kHelp
 * text and gives back its exit code. Any other call hands the command words to RunMelotra.
 */
#include "dat_snd.h"
#include "pc/dos.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"melotra",
    "Uso: melotra FICHERO[.DAT]\n"
    "Convierte una melodía DAT de Melody Maker en un fichero SND.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: melotra FILE[.DAT]\n"
    "Converts a Melody Maker DAT melody into an SND file.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  return soundconv::RunMelotra(pc::dos::CommandWords(argc, argv));
}
