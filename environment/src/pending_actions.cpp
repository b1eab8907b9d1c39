// Actions whose dialogs and program runs are not built yet. Each returns to
// the main screen at once, as the environment does when the program it
// starts cannot be found.
#include "environment/actions.h"
#include "toolkit/dialog.h"

namespace vxr {

void EditWindowTable() { tk::ShowBaseScreen(); }
void EditFunctionKeys() { tk::ShowBaseScreen(); }

}  // namespace vxr
