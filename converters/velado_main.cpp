#include "grf_mark.h"
#include "pc/dos.h"

int main(int argc, char** argv) {
  return converters::RunVelado(pc::dos::CommandWords(argc, argv));
}
