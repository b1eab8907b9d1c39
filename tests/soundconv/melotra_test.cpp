// MELOTRA: Melody Maker DAT melodies to SND.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dat_snd.h"
#include "kit_process.h"
#include "test_dir.h"

namespace {

// Packs each (duration, frequency) pair as four bytes, each value low byte first, so {900, 440}
// becomes 84 03 B8 01 in hex.
std::string Records(const std::vector<std::pair<uint16_t, uint16_t>>& records) {
  std::string s;
  for (auto [duration, frequency] : records)
    s += std::string{static_cast<char>(duration & 0xFF), static_cast<char>(duration >> 8),
                     static_cast<char>(frequency & 0xFF), static_cast<char>(frequency >> 8)};
  return s;
}

TEST(MelotraDurations, RoundedToWholeTicks) {
  // Each pair is (milliseconds, expected result). The trailing figure is ms*100/55 with the
  // fraction dropped. The expected value is that figure cut to 16 bits and then rounded to the
  // nearest multiple of 100, a remainder of 50 going up. So 27 ms gives 49, which rounds to 0; 28
  // ms gives 50, which rounds to 100; and 36100 ms gives 65636, which wraps to 100 before
  // rounding.
  const std::pair<uint16_t, uint16_t> cases[] = {
      {1000, 1800},  // 1818
      {500, 900},    // 909
      {250, 500},    // 454
      {0, 0},        //
      {27, 0},       // 49
      {28, 100},     // 50: halves go up
      {55, 100},     // exactly one tick
      {36000, 65500},  // 65454, the most that stays in 16 bits
      {36100, 100},    // 65636 kept in 16 bits is 100
      {65535, 53600},  // 119154 kept in 16 bits is 53618
  };
  // Streaming ms names the failing input in the report.
  for (auto [ms, units] : cases) EXPECT_EQ(soundconv::SndDurationOfMs(ms), units) << ms;
}

struct DatCase {
  const char* name;
  std::string dat;
  // Whether the reader accepted the text as a melody, whether or not any pair was complete.
  bool recognised;
  // The expected SND bytes, the Records encoding of every complete pair.
  std::string snd;
};

TEST(MelotraReading, NumbersInPairs) {
  // Numbers come as a frequency and then milliseconds, each pair giving one record with its
  // duration converted as in the test above. A frequency of 0 is written as 65535, so "0 250"
  // gives {500, 65535}. A text is recognised only when a space comes before its last byte, and the
  // first word is skipped whatever it says. In the last case 'A' minus '0' gives frequency 17, and
  // 10 ms gives 18 hundredths, which rounds to 0.
  const DatCase cases[] = {
      {"the example", "MM 440 500 0 250 ", true, Records({{900, 440}, {500, 65535}})},
      {"no space after the last number", "MM 440 1000", true, Records({{1800, 440}})},
      {"two spaces give a 0", "X 440  ", true, Records({{0, 440}})},
      {"odd count: the last frequency is dropped", "MM 440 500 330 ", true, Records({{900, 440}})},
      {"odd count without a last space", "MM 440 500 330", true, Records({{900, 440}})},
      {"one number", "MM 1", true, ""},
      {"no space at all", "MELODY", false, ""},
      {"only space is the last byte", "MM ", false, ""},
      {"empty", "", false, ""},
      {"non-digits count as digits", "MM A 10 ", true, Records({{0, 17}})},
  };
  for (const DatCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Fed whole and byte by byte: the pieces never matter.
    soundconv::DatReader whole, bytes;
    whole.Feed(reinterpret_cast<const uint8_t*>(c.dat.data()), c.dat.size());
    for (char ch : c.dat) bytes.Feed(reinterpret_cast<const uint8_t*>(&ch), 1);
    // Finish flushes a number still being read, which is how a last duration without a trailing
    // space still yields its record.
    whole.Finish();
    bytes.Finish();
    EXPECT_EQ(whole.recognised(), c.recognised);
    EXPECT_EQ(std::string(whole.snd().begin(), whole.snd().end()), c.snd);
    // The two readers must agree, so splitting the input at every byte changes nothing.
    EXPECT_EQ(bytes.snd(), whole.snd());
  }
}

class MelotraProgram : public TempDirTest {};

const char kBanner[] =
    "MELOTRA 1.0\r\nConversor de ficheros de sonido de Melody Maker a SND de VXR\r\n\r\n";

// The argument uses a backslash, upper case and a foreign extension, yet the lower-case
// musica/tema.dat is read and TEMA.SND is written beside it.
TEST_F(MelotraProgram, WritesBesideTheInputWithExtensionSnd) {
  mkdir("musica", 0755);
  WriteRaw("musica/tema.dat", "MM 440 500 0 250 ");
  KitRun run = RunKit("melotra", {"MUSICA\\TEMA.XYZ"});
  EXPECT_EQ(run.out, std::string(kBanner) + "OK.\r\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(ReadRaw("musica/TEMA.SND"), Records({{900, 440}, {500, 65535}}));

  // An existing SND is overwritten without question.
  WriteRaw("TEMA.DAT", "MM 262 1000 ");
  WriteRaw("TEMA.SND", "older melody");
  run = RunKit("melotra", {"tema"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(ReadRaw("TEMA.SND"), Records({{1800, 262}}));
}

TEST_F(MelotraProgram, LongMelodiesConvertPieceByPiece) {
  std::string dat = "MM ";
  std::string snd;
  for (int i = 0; i < 20000; ++i) {
    // Even iterations add {1800, 65535} and odd ones {500, 440}, so 20000 records make 80000 bytes
    // of SND from about 150000 bytes of text.
    dat += i % 2 ? "440 250 " : "0 1000 ";
    snd += i % 2 ? Records({{500, 440}}) : Records({{1800, 65535}});
  }
  WriteRaw("LARGA.DAT", dat);
  KitRun run = RunKit("melotra", {"LARGA"});
  EXPECT_EQ(run.out, std::string(kBanner) + "OK.\r\n");
  EXPECT_TRUE(ReadRaw("LARGA.SND") == snd);
  EXPECT_FALSE(std::ifstream("VXR$0.$$$").good());  // no scratch file left
}

TEST_F(MelotraProgram, EveryWayOut) {
  const std::string usage = std::string(kBanner) +
                            "\r\nMELOTRA [Unidad:][trayectoria]fichero[.DAT]\r\n\r\n"
                            "El fichero resultado se colocará en el mismo directorio que el\r\n"
                            "el original, pero con extensión SND.\r\n";
  // Running with no argument or with two arguments prints the usage and exits with 0.
  KitRun run = RunKit("melotra", {});
  EXPECT_EQ(run.out, usage);
  EXPECT_EQ(run.code, 0);
  run = RunKit("melotra", {"UNO", "DOS"});
  EXPECT_EQ(run.out, usage);
  EXPECT_EQ(run.code, 0);

  // A missing input exits with 1.
  run = RunKit("melotra", {"NADA"});
  EXPECT_EQ(run.out, std::string(kBanner) + "No se pudo abrir fichero.\r\n");
  EXPECT_EQ(run.code, 1);

  WriteRaw("MALO.SND", "older");
  // Each of these texts is refused before anything is written, so the older SND survives.
  for (const char* bad : {"", "M", "MELODY", "MM "}) {
    WriteRaw("MALO.DAT", bad);
    run = RunKit("melotra", {"MALO"});
    EXPECT_EQ(run.out, std::string(kBanner) + "No es un fichero DAT de Melody Maker.\r\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(ReadRaw("MALO.SND"), "older");
  }

  WriteRaw("TEMA.DAT", "MM 440 500 ");
  WriteRaw("TEMA.SND", "kept");
  // A read-only SND makes the output fail to open, and its old contents stay.
  chmod("TEMA.SND", 0444);
  run = RunKit("melotra", {"TEMA"});
  EXPECT_EQ(run.out, std::string(kBanner) + "No se puede abrir fichero destino.\r\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(ReadRaw("TEMA.SND"), "kept");

  // A directory that takes no new file, the input still readable.
  mkdir("lectura", 0755);
  WriteRaw("lectura/TEMA.DAT", "MM 440 500 ");
  // Write permission is removed from the directory only while the program runs, and it is restored
  // before the checks.
  chmod("lectura", 0555);
  run = RunKit("melotra", {"LECTURA\\TEMA"});
  chmod("lectura", 0755);
  EXPECT_EQ(run.out, std::string(kBanner) + "No se puede abrir fichero destino.\r\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_FALSE(std::ifstream("lectura/TEMA.SND").good());

  // Beyond any melody's size: refused unread (sparse, so nothing is written).
  WriteRaw("ENORME.DAT", "MM ");
  // Shifting 1 left by 33 gives 8 GiB. truncate extends the file with a sparse tail of zero bytes,
  // and the program rejects it as not a melody without creating an SND.
  ASSERT_EQ(truncate("ENORME.DAT", int64_t{1} << 33), 0);
  run = RunKit("melotra", {"ENORME"});
  EXPECT_EQ(run.out, std::string(kBanner) + "No es un fichero DAT de Melody Maker.\r\n");
  EXPECT_EQ(run.code, 1);
  EXPECT_FALSE(std::ifstream("ENORME.SND").good());
}

}  // namespace
