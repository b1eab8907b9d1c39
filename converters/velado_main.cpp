/*
 * Entry point of the PCX marking tool velado: the help and version options are answered from
 * kHelp, and anything else goes as command words to RunVelado, whose result is the exit code.
 */
#include "grf_mark.h"
#include "pc/dos.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"velado",
    "Uso: velado FICHERO[.PCX]\n"
    "Marca la imagen PCX para que pase a llamarse GRF.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: velado FILE[.PCX]\n"
    "Marks the PCX picture so that it is renamed GRF.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  return converters::RunVelado(pc::dos::CommandWords(argc, argv));
}
