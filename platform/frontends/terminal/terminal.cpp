// The terminal frontend.
#include "../../src/machine_state.h"

namespace pc::internal {

Frontend* StartTerminalFrontend() { return nullptr; }

}  // namespace pc::internal
