#include "pc/dos.h"
#include "pcx_twk.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"tesela",
    "Uso: tesela FICHERO[.PCX]\n"
    "Convierte la imagen PCX FICHERO.PCX en FICHERO.TWK.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: tesela FILE[.PCX]\n"
    "Converts the PCX picture FILE.PCX into FILE.TWK.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  return converters::RunTesela(pc::dos::CommandWords(argc, argv));
}
