// MODO2.OVR: the definitions compiler the environment starts as
// "<letter> QTW" for each changed definitions file.
#include "modo2.h"
#include "pc/dos.h"
#ifdef DEFS_WITH_MACHINE
#include "pc/machine.h"
#endif

namespace {

// Started by the environment, a message belongs on the machine's screen,
// not on the terminal the environment draws on.
void ToScreen() {
#ifdef DEFS_WITH_MACHINE
  pc::StartMachine();
#endif
}

}  // namespace

int main(int argc, char** argv) {
  return defs::RunModo2(pc::dos::CommandWords(argc, argv), &ToScreen);
}
