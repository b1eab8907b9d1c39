// GLIFOS: edits the game font ADV\<set>.FNT; its own letters and buttons
// come from GLIFOS.DAT beside the kit's programs.
#include "glifos.h"
#include "glifos_data.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/out.h"

int main(int argc, char** argv) {
  if (!pc::StartMachine()) return 1;
  int code = fonts::RunGlifos(pc::dos::CommandWords(argc, argv),
                              pc::exec::InstallDirectory() + "/" + std::string(fonts::kGlifosDataName));
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
