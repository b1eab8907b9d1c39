// edvxr: the source editor the environment starts as EDVXR.EXE.
#include "editor/editor.h"
#include "pc/dos.h"
#include "pc/machine.h"

int main(int argc, char** argv) {
  int code = edvxr::RunEditor(pc::dos::CommandWords(argc, argv));
  pc::StopMachine();
  return code;
}
