#include "dat_snd.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  return soundconv::RunMelotra(pc::dos::CommandWords(argc, argv));
}
