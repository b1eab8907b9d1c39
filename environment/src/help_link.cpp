// Help on a topic through the help viewer.
#include "environment/actions.h"
#include "help/help.h"

namespace vxr {

void RunHelp(std::string_view topic) { help::RunHelp(topic); }

}  // namespace vxr
