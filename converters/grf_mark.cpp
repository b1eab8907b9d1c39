#include "grf_mark.h"

#include "pc/dos.h"
#include "pc/out.h"

namespace converters {

int RunVelado(const std::vector<std::string>& args) {
  if (args.empty()) {
    pc::OutLine(" Sintaxis:   VELADO Fichero[.PCX] ");
    pc::OutLine(" Estropea la cabecera del PCX de modo que no sea reconocido.");
    pc::OutLine(" Luego se pueden renombrar como .GRF");
    return 0;
  }
  std::string name = pc::dos::WithDefaultExtension(args[0], "PCX");
  pc::dos::File file;
  if (pc::dos::Open(name, pc::dos::Access::kUpdate, &file) != pc::dos::kOk) {
    // A file that is there but takes no change is not a missing one.
    bool there = pc::dos::Open(name, pc::dos::Access::kRead, &file) == pc::dos::kOk;
    pc::OutLine(there ? "No se puede modificar fichero." : "No se encuentra fichero.");
    return 1;
  }
  // Only the bytes that change are written back: the rest of the picture is
  // never rewritten, so no failure can leave it half-written.
  uint8_t head[kGrfMarkSize];
  size_t got = 0;
  pc::dos::Check(file.Read(head, sizeof head, &got));
  if (got == 0) {
    pc::OutLine("Fichero vac\xA1o: no ha sido modificado.");
    return 1;
  }
  pc::dos::Check(file.Seek(0));
  pc::dos::Check(file.Write(kGrfMark, got));
  pc::dos::Check(file.Close());
  pc::OutLine("OK. Fichero " + name + " ha sido modificado.");
  return 0;
}

}  // namespace converters
