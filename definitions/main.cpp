// MODO2.OVR: the definitions compiler the environment starts as
// "<letter> QTW" for each changed definitions file.
#include "modo2.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  return defs::RunModo2(pc::dos::CommandWords(argc, argv));
}
