#include "pc/dos.h"
#include "voc_sfx.h"

int main(int argc, char** argv) {
  return soundconv::RunRuidos(pc::dos::CommandWords(argc, argv));
}
