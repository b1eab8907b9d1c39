/*
 * Entry point of fuenconv. When InfoOption takes the command line (the options kHelp lists), its
 * code becomes the exit code. Otherwise the words, as DOS splits them, go to RunFuenconv, whose
 * result is the exit code.
 */
#include "pc/dos.h"
#include "set_designer.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"fuenconv",
    "Uso: fuenconv ENTRADA[.FNT] SALIDA[.FNT]\n"
    "Convierte un juego de caracteres de Set Designer II en una fuente del juego.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: fuenconv INPUT[.FNT] OUTPUT[.FNT]\n"
    "Converts a Set Designer II character set into a game font.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  return converters::RunFuenconv(pc::dos::CommandWords(argc, argv));
}
