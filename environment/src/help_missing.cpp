// Help on a topic when the kit is built without its help viewer: as the
// viewer does with its files missing, it returns at once.
#include "environment/actions.h"

namespace vxr {

void RunHelp(std::string_view topic) {}

}  // namespace vxr
