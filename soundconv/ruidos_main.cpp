/*
 * Command-line entry for ruidos. InfoOption answers --help and --version from the bilingual kHelp
 * text and gives back its exit code. Any other call hands the command words to RunRuidos.
 */
#include "pc/dos.h"
#include "voc_sfx.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"ruidos",
    "Uso: ruidos ENTRADA[.VOC] [SALIDA[.SFX]]\n"
    "Convierte un sonido VOC en un efecto SFX.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: ruidos INPUT[.VOC] [OUTPUT[.SFX]]\n"
    "Converts a VOC sound into an SFX effect.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  return soundconv::RunRuidos(pc::dos::CommandWords(argc, argv));
}
