// VXK: compiles the macros and processes listed in VXK.TMP. Started by the
// environment with the count of names and the launch token.
#include "driver.h"
#include "pc/dos.h"

// The compile stages are linked in when their sources are part of the build.
#if __has_include("commands.h")
#include "commands.h"
#define VXK_HAVE_COMMANDS 1
#endif
#if __has_include("process.h")
#include "process.h"
#define VXK_HAVE_PROCESS 1
#endif
#if __has_include("macro.h")
#include "macro.h"
#define VXK_HAVE_MACRO 1
#endif

int main(int argc, char** argv) {
  vxk::Stages stages;
#ifdef VXK_HAVE_COMMANDS
  stages.load_commands = &vxk::LoadCommandTable;
#endif
#ifdef VXK_HAVE_PROCESS
  stages.compile_process = &vxk::CompileProcess;
#endif
#ifdef VXK_HAVE_MACRO
  stages.compile_macro = &vxk::CompileMacro;
#endif
  vxk::RunCompiler(pc::dos::CommandWords(argc, argv), stages);
  return 0;
}
