#include "pc/dos.h"
#include "pcx_twk.h"

int main(int argc, char** argv) {
  return converters::RunTesela(pc::dos::CommandWords(argc, argv));
}
