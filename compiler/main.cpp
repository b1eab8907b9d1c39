// VXK: compiles the macros and processes listed in VXK.TMP. Started by the
// environment with the count of names and the launch token; from a shell it
// compiles the sources it is given.
#include <string>
#include <vector>

#include "driver.h"
#include "pc/dos.h"
#ifdef VXK_WITH_MACHINE
#include "pc/machine.h"
#endif
#include "pc/shell.h"
#include "workers.h"

namespace {

constexpr pc::shell::Help kHelp{"vxk",
    "Uso: vxk [--all] [--changed] FUENTE...\n"
    "El compilador de aventuras de VXR. Compila las macros (.MAC) y procesos (.VXR)\n"
    "nombrados en el directorio del proyecto (vxk R.VXR 1.VXR PUNTO.MAC). Los errores\n"
    "y los avisos salen en la salida de error como FICHERO:LÍNEA: mensaje; el código\n"
    "de salida es 0 si todo compiló (con avisos o sin ellos), 1 tras un error y 2 si\n"
    "la línea de órdenes es errónea.\n"
    "  --changed   compila también las macros y procesos cambiados, como F9\n"
    "  --all       sigue tras un error y los informa todos\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n"
    "--check, la forma antigua, compila igual que sin opción.\n",
    "Usage: vxk [--all] [--changed] SOURCE...\n"
    "The VXR adventure compiler. Compiles the named macros (.MAC) and processes\n"
    "(.VXR) in the project's directory (vxk R.VXR 1.VXR PUNTO.MAC). Errors and\n"
    "warnings go to standard error as FILE:LINE: message; the exit code is 0 when\n"
    "everything compiled (with warnings or without), 1 after an error and 2 for a\n"
    "wrong command line.\n"
    "  --changed   also compiles the macros and processes that changed, as F9 does\n"
    "  --all       goes on after an error and reports them all\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"
    "--check, the old spelling, compiles just as without an option.\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  const vxk::Stages stages{&vxk::LoadCommandTable, &vxk::CompileProcess, &vxk::CompileMacro};
  std::vector<std::string> words = pc::dos::CommandWords(argc, argv);
#ifdef VXK_WITH_MACHINE
  // The token says the environment started us: attach to its machine for
  // the cursor and the spinner. With no machine to attach to and no
  // terminal (a build script), the compiler runs without them.
  if (vxk::HasLaunchToken(words)) pc::StartMachine();
#endif
  // Process sources are compiled on every core the machine has.
  const unsigned threads = vxk::CompileThreads();
  if (vxk::IsShellRun(words)) return vxk::RunShell(words, stages, &pc::shell::ErrorLine, threads);
  return vxk::RunCompiler(words, stages, threads);
}
