/*
 * Entry point of the PCX converter tesela. The help and version options are answered from the
 * bilingual kHelp text. Any other command line is split into words by CommandWords and passed to
 * RunTesela, whose result is the exit code.
 */
#include "pc/dos.h"
#include "pcx_twk.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"tesela",
    "Uso: tesela [/I] FICHERO[.PCX]\n"
    "Convierte la imagen PCX FICHERO.PCX en FICHERO.TWK.\n"
    "  /I          escribe un icono FICHERO.ICN (de 1x1 a 320x200 puntos,\n"
    "              el color 0 transparente) en vez del dibujo TWK\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: tesela [/I] FILE[.PCX]\n"
    "Converts the PCX picture FILE.PCX into FILE.TWK.\n"
    "  /I          writes an icon FILE.ICN (1x1 to 320x200 pixels, colour 0\n"
    "              transparent) instead of the TWK picture\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  // When InfoOption reports that it handled an option, main returns the code it set, and no
  // conversion runs.
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  return converters::RunTesela(pc::dos::CommandWords(argc, argv));
}
