#include "pc/dos.h"
#include "set_designer.h"

int main(int argc, char** argv) {
  return converters::RunFuenconv(pc::dos::CommandWords(argc, argv));
}
