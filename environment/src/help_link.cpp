// Help on a topic. Until the help viewer is linked in, this behaves as the
// viewer does when the help files are missing: it returns at once.
#include "environment/actions.h"

namespace vxr {

void RunHelp(std::string_view topic) {}

}  // namespace vxr
