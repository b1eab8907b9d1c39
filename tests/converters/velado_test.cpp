// VELADO: the GRF mark written over a PCX header, in place.
#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "kit_process.h"
#include "test_dir.h"

namespace {

class VeladoProgram : public TempDirTest {};

// One input file's bytes before the run and the bytes expected after it; name labels any failure
// through SCOPED_TRACE.
struct MarkCase {
  const char* name;
  std::string before;
  std::string after;
};

TEST_F(VeladoProgram, MarksTheFirstThreeBytesOnly) {
  std::string big(100000, '\0');
  // A varying byte pattern, so a change anywhere past the third byte would show in the comparison.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + 7);
  std::string big_after = "VXR" + big.substr(3);
  const MarkCase cases[] = {
      {"PCX header", std::string("\x0A\x05\x01\x08\x00\x00", 6), std::string("VXR\x08\x00\x00", 6)},
      {"100000 bytes", big, big_after},
      {"3 bytes", "abc", "VXR"},
      {"2 bytes", std::string("\x0A\x05", 2), "VX"},
      {"1 byte", std::string("\x0A", 1), "V"},
  };
  for (const MarkCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw("FOTO.PCX", c.before);
    // Given without an extension, the name gets .PCX appended, as the reported name shows.
    KitRun run = RunKit("velado", {"FOTO"});
    EXPECT_EQ(run.out, "OK. Fichero FOTO.PCX ha sido modificado.\r\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(ReadRaw("FOTO.PCX"), c.after);
    // A second run leaves the file as the first did.
    run = RunKit("velado", {"FOTO.PCX", "ignored"});
    EXPECT_EQ(run.out, "OK. Fichero FOTO.PCX ha sido modificado.\r\n");
    EXPECT_EQ(ReadRaw("FOTO.PCX"), c.after);
  }
}

TEST_F(VeladoProgram, ReportsTheNameAsCompleted) {
  WriteRaw("FOTO.GRF", "xyz123");
  // The message echoes the name as typed, while the file marked is FOTO.GRF.
  KitRun run = RunKit("velado", {"foto.grf"});
  EXPECT_EQ(run.out, "OK. Fichero foto.grf ha sido modificado.\r\n");
  EXPECT_EQ(ReadRaw("FOTO.GRF"), "VXR123");
}

TEST_F(VeladoProgram, UsageAndUnopenableFiles) {
  // With no arguments the usage text prints and the exit code is still 0.
  KitRun run = RunKit("velado", {});
  EXPECT_EQ(run.out,
            " Sintaxis:   VELADO Fichero[.PCX] \r\n"
            " Estropea la cabecera del PCX de modo que no sea reconocido.\r\n"
            " Luego se pueden renombrar como .GRF\r\n");
  EXPECT_EQ(run.code, 0);

  run = RunKit("velado", {"NADA"});
  EXPECT_EQ(run.out, "No se encuentra fichero.\r\n");
  EXPECT_EQ(run.code, 1);

  // There, but taking no change: not reported as missing.
  WriteRaw("FOTO.PCX", "\x0A\x05\x01rest");
  // Read-only mode keeps the file present but unwritable, so the modify error shows rather than
  // not-found.
  chmod("FOTO.PCX", 0444);
  run = RunKit("velado", {"FOTO"});
  EXPECT_EQ(run.out, "No se puede modificar fichero.\r\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(ReadRaw("FOTO.PCX"), "\x0A\x05\x01rest");

  WriteRaw("VACIO.PCX", "");
  // An empty file gets its own message and exit code 1, while files of one or two bytes are marked
  // as far as they go.
  run = RunKit("velado", {"VACIO"});
  EXPECT_EQ(run.out, "Fichero vac\u00EDo: no ha sido modificado.\r\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(ReadRaw("VACIO.PCX"), "");
}

}  // namespace
