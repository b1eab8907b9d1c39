// Starting other programs. The machine has no program loader yet, so every
// start fails the way a missing program did on DOS: silently.
#include "environment/actions.h"

namespace vxr {
namespace {

ProgramRun NoLoader(std::string_view program, std::string_view command_line) { return {}; }

ProgramStarter g_starter = NoLoader;

}  // namespace

ProgramRun StartProgram(std::string_view program, std::string_view command_line) {
  return g_starter(program, command_line);
}

void SetProgramStarter(ProgramStarter starter) { g_starter = starter ? starter : NoLoader; }

}  // namespace vxr
