// VIDSEL: takes no arguments; runs in the directory that gets SVGA.CFG.
#include "pc/machine.h"
#include "pc/out.h"
#include "vidsel.h"

int main() {
  if (!pc::StartMachine()) return 1;
  int code = svga::RunVidsel();
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
