// PAUTAS: the composer. It takes no arguments.
#include "composer.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "pc/out.h"

int main() {
  if (!pc::StartMachine()) return 1;
  int code = pautas::RunComposer();
  pc::audio::Close();
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
