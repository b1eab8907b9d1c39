// RUIDOS: VOC sound to SFX.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_process.h"
#include "test_dir.h"
#include "voc_sfx.h"

namespace {

using soundconv::VocResult;

// The mark holds NUL bytes, so its length of 24 is given explicitly; a plain C string would stop
// at the first NUL.
const std::string kSfxMark("SFX File - VX Soft.\r\n\x1A\0\0", 24);

// A VOC file whose first block says length L, with `samples` sample bytes
// at offset 36 (the first four block bytes at 32 are the packing fields).
std::string Voc(uint32_t length, uint8_t time_constant, const std::string& samples) {
  // The signature fills offsets 0 to 19.
  std::string v = "Creative Voice File\x1A";
  // These six bytes fill offsets 20 to 25, which puts the first block at 26.
  v += std::string("\x1A\x00\x0A\x01\x29\x11", 6);
  // Block type 1 sits at offset 26.
  v += '\x01';
  // L is stored in three bytes, low byte first, at offsets 27 to 29; any bits above 24 are
  // dropped.
  v += static_cast<char>(length & 0xFF);
  v += static_cast<char>((length >> 8) & 0xFF);
  v += static_cast<char>((length >> 16) & 0xFF);
  // The time constant sits at offset 30, the last byte the converter needs.
  v += static_cast<char>(time_constant);
  v += std::string("\x00\xAA\xBB\xCC\xDD", 5);  // up to offset 36
  return v + samples;
}

// Byte i is i*13+128 modulo 256. Because 13 is odd, 256 consecutive samples are all different, so
// a shifted or truncated copy shows up.
std::string Samples(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 13 + 128);
  return s;
}

// The expected SFX is the 24-byte mark, then the sample count low byte first, then the time
// constant, then the samples: 27 header bytes in all.
std::string Sfx(uint16_t n, uint8_t time_constant, const std::string& samples) {
  return kSfxMark + std::string{static_cast<char>(n & 0xFF), static_cast<char>(n >> 8),
                                static_cast<char>(time_constant)} +
         samples;
}

struct VocCase {
  const char* name;
  std::string voc;
  VocResult result;
  std::string sfx;
};

TEST(RuidosConversion, BlockLengths) {
  std::string s1000 = Samples(1000);
  std::string s65535 = Samples(65535);
  // The sample count is L minus 8, floored at 0 and capped by the bytes present after offset 36.
  // So L = 1008 takes 1000 samples and drops the two extra bytes, and L = 3 gives 0. When L minus
  // 8 exceeds 65535 the file is refused as too long, as with L = 65544. A file shorter than 31
  // bytes lacks the time constant and is refused as too short.
  const VocCase cases[] = {
      {"L = 1008", Voc(1008, 0xA6, s1000 + "\x01\x02"), VocResult::kConverted, Sfx(1000, 0xA6, s1000)},
      {"L = 65543", Voc(65543, 0x83, s65535), VocResult::kConverted, Sfx(65535, 0x83, s65535)},
      {"L = 65544", Voc(65544, 0x83, s65535), VocResult::kTooLong, ""},
      {"L = 70000", Voc(70000, 0x83, Samples(69992)), VocResult::kTooLong, ""},
      {"L = 8", Voc(8, 1, "xyz"), VocResult::kConverted, Sfx(0, 1, "")},
      {"L = 3", Voc(3, 2, "xyz"), VocResult::kConverted, Sfx(0, 2, "")},
      // Samples missing from the end of the file are not invented.
      {"L = 1008, 10 samples", Voc(1008, 3, s1000.substr(0, 10)), VocResult::kConverted,
       Sfx(10, 3, s1000.substr(0, 10))},
      {"header only", Voc(1008, 4, "").substr(0, 31), VocResult::kConverted, Sfx(0, 4, "")},
      // Without the block's length and time constant there is nothing to convert.
      {"no time constant", Voc(1008, 4, "").substr(0, 30), VocResult::kTooShort, ""},
      {"1 byte", "C", VocResult::kTooShort, ""},
      {"empty", "", VocResult::kTooShort, ""},
  };
  for (const VocCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> sfx;
    EXPECT_EQ(soundconv::VocToSfx(reinterpret_cast<const uint8_t*>(c.voc.data()), c.voc.size(), &sfx),
              c.result);
    // A refused file leaves the output vector empty.
    EXPECT_EQ(std::string(sfx.begin(), sfx.end()), c.sfx);
  }
}

class RuidosProgram : public TempDirTest {};

const char kBanner[] = "RUIDOS 1.0\r\n\r\n";
const std::string kDone = std::string(kBanner) + "Transformando...\r\nFichero ha sido transformado.\r\n";

TEST_F(RuidosProgram, OutputNames) {
  std::string s = Samples(1000);
  std::string sfx = Sfx(1000, 0xA6, s);
  mkdir("son.dir", 0755);
  struct NameCase {
    std::vector<std::string> args;
    const char* input;   // Linux name written
    const char* output;  // Linux name expected
  };
  // The second argument names the output, and SFX is added only when that name has no dot; a third
  // argument is ignored. Input names match without regard to case (a.voc finds A.VOC), while the
  // output keeps the case it was given, so c becomes c.SFX.
  const NameCase cases[] = {
      {{"DISPARO"}, "DISPARO.VOC", "DISPARO.SFX"},
      {{"A.VOC", "B"}, "A.VOC", "B.SFX"},
      {{"A.VOC", "B.X"}, "A.VOC", "B.X"},
      {{"a.voc", "c", "extra"}, "A.VOC", "c.SFX"},
      // The first dot of the whole name ends the output name.
      {{"SON.DIR\\TIRO.VOC"}, "son.dir/TIRO.VOC", "SON.SFX"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.output);
    // Every case writes the same block, so every output must hold the same SFX.
    WriteRaw(c.input, Voc(1008, 0xA6, s));
    KitRun run = RunKit("ruidos", c.args);
    EXPECT_EQ(run.out, kDone);
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(ReadRaw(c.output) == sfx);
  }
}

TEST_F(RuidosProgram, TooLongBlockLeavesNoOutput) {
  WriteRaw("GRANDE.VOC", Voc(70000, 0x83, Samples(69992)));
  WriteRaw("GRANDE.SFX", "old effect");
  KitRun run = RunKit("ruidos", {"GRANDE"});
  EXPECT_EQ(run.out, std::string(kBanner) + "Transformando...\r\nError : Fichero VOC demasiado grande.\r\n");
  EXPECT_EQ(run.code, 1);
  // The refused conversion leaves the existing SFX as it was.
  EXPECT_EQ(ReadRaw("GRANDE.SFX"), "old effect");
}

TEST_F(RuidosProgram, FilesTooShortForTheirHeaderLeaveTheOlderEffect) {
  // The three inputs are 0, 1 and 30 bytes long, all ending before the time constant at offset 30.
  for (const std::string& voc : {std::string(), std::string("C"), Voc(1008, 4, "").substr(0, 30)}) {
    SCOPED_TRACE(voc.size());
    WriteRaw("CORTO.VOC", voc);
    WriteRaw("CORTO.SFX", "old effect");
    KitRun run = RunKit("ruidos", {"CORTO"});
    EXPECT_EQ(run.out, std::string(kBanner) + "Transformando...\r\nError : Fichero VOC demasiado corto.\r\n");
    EXPECT_EQ(run.code, 1);
    EXPECT_EQ(ReadRaw("CORTO.SFX"), "old effect");
  }
}

TEST_F(RuidosProgram, UsageMissingInputAndProtectedOutput) {
  KitRun run = RunKit("ruidos", {});
  EXPECT_EQ(run.out, std::string(kBanner) +
                         "SINTAXIS:  RUIDOS Entrada[.VOC] [Salida[.SFX]]\r\n\r\n"
                         "Si el fichero de salida no es especificado se supondrá uno de igual\r\n"
                         "nombre pero con extensión SFX.\r\n");
  EXPECT_EQ(run.code, 0);

  run = RunKit("ruidos", {"NADA"});
  EXPECT_EQ(run.out, std::string(kBanner) + "Fichero no se encuentra.\r\n");
  EXPECT_EQ(run.code, 1);

  WriteRaw("TIRO.VOC", Voc(1008, 0xA6, Samples(1000)));
  WriteRaw("TIRO.SFX", "kept");
  chmod("TIRO.SFX", 0444);
  run = RunKit("ruidos", {"TIRO"});
  // Only the start of the message is compared; the text after "at " is not checked. The exit code
  // repeats the error number 5.
  EXPECT_EQ(run.out.rfind(std::string(kBanner) + "Transformando...\r\nRuntime error 5 at ", 0), 0u)
      << run.out;
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(ReadRaw("TIRO.SFX"), "kept");
}

}  // namespace
