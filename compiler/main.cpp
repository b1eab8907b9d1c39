// VXK: compiles the macros and processes listed in VXK.TMP. Started by the
// environment with the count of names and the launch token.
#include <string>
#include <vector>

#include "driver.h"
#include "pc/dos.h"
#ifdef VXK_WITH_MACHINE
#include "pc/machine.h"
#endif

int main(int argc, char** argv) {
  const vxk::Stages stages{&vxk::LoadCommandTable, &vxk::CompileProcess, &vxk::CompileMacro};
  std::vector<std::string> words = pc::dos::CommandWords(argc, argv);
#ifdef VXK_WITH_MACHINE
  // The token says the environment started us: attach to its machine for
  // the cursor and the spinner. With no machine to attach to and no
  // terminal (a build script), the compiler runs without them.
  if (vxk::HasLaunchToken(words)) pc::StartMachine();
#endif
  vxk::RunCompiler(words, stages);
  return 0;
}
