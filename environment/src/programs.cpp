// Starting other programs. The machine has no program loader yet, so every
// start fails the way a missing program did on DOS: silently.
#include "environment/actions.h"

namespace vxr {

ProgramRun StartProgram(std::string_view program, std::string_view command_line) {
  return {};
}

}  // namespace vxr
