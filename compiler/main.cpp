// VXK: compiles the macros and processes listed in VXK.TMP. Started by the
// environment with the count of names and the launch token; from a shell,
// with options first, it compiles the sources it is given.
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
    "Uso: vxk [--all] [--changed] [--check] FUENTE...\n"
    "El compilador de aventuras de VXR. Compila las macros (.MAC) y procesos (.VXR)\n"
    "nombrados en el directorio del proyecto; los errores salen en la salida de\n"
    "error como FICHERO:LÍNEA: mensaje y el código de salida es 1.\n"
    "  --changed   compila también las macros y procesos cambiados, como F9\n"
    "  --all       sigue tras un error y los informa todos\n"
    "  --check     sólo compila los fuentes nombrados (vxk --check 1.VXR)\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: vxk [--all] [--changed] [--check] SOURCE...\n"
    "The VXR adventure compiler. Compiles the named macros (.MAC) and processes\n"
    "(.VXR) in the project's directory; errors go to standard error as\n"
    "FILE:LINE: message and the exit code is 1.\n"
    "  --changed   also compiles the macros and processes that changed, as F9 does\n"
    "  --all       goes on after an error and reports them all\n"
    "  --check     just compiles the named sources (vxk --check 1.VXR)\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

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
