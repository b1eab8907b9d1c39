// TESELA: PCX to TWK, in memory and as the program an author runs.
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kit_process.h"
#include "pcx_twk.h"
#include "test_dir.h"

namespace {

using converters::PcxToTwk;
using converters::TeselaError;

// A PCX file: the window in a 128-byte header, the encoded rows, then a
// 768-byte palette behind its marker byte.
std::string Pcx(int xmin, int ymin, int xmax, int ymax, const std::string& rows,
                const std::string& palette = std::string(768, '\0')) {
  std::string h(128, '\0');
  h[0] = 0x0A; h[1] = 5; h[2] = 1; h[3] = 8; h[65] = 1;
  auto put = [&](size_t at, int v) {
    h[at] = static_cast<char>(v & 0xFF);
    h[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  };
  put(4, xmin); put(6, ymin); put(8, xmax); put(10, ymax);
  return h + rows + std::string(1, '\x0C') + palette;
}

// Rows of literal pixels below 192, each byte its own pixel.
std::string PlainRows(int width, int height, uint8_t value = 7) {
  return std::string(static_cast<size_t>(width) * static_cast<size_t>(height),
                     static_cast<char>(value));
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TeselaError Convert(const std::string& pcx, std::vector<uint8_t>* twk) {
  return PcxToTwk(reinterpret_cast<const uint8_t*>(pcx.data()), pcx.size(), twk);
}

struct WindowCase {
  int xmin, ymin, xmax, ymax;
  TeselaError error;
  size_t size;  // of the TWK when converted
};

TEST(TeselaWindow, SizeLimitsAndTheirOrder) {
  const WindowCase cases[] = {
      {0, 0, 319, 199, converters::kTeselaOk, 64773},
      {0, 0, 639, 399, converters::kTeselaOk, 773 + 640 * 400},
      {10, 20, 329, 219, converters::kTeselaOk, 64773},  // only the extent counts
      {0, 0, 321, 199, converters::kTeselaWidthNotMultipleOf4, 0},
      {0, 0, 641, 199, converters::kTeselaWidthNotMultipleOf4, 0},  // before the size test
      {0, 0, 643, 199, converters::kTeselaTooBig, 0},
      {0, 0, 639, 400, converters::kTeselaTooBig, 0},
      // Xmax below Xmin wraps in 16 bits: 65532 wide, then 65533 wide.
      {5, 0, 0, 9, converters::kTeselaTooBig, 0},
      {4, 0, 0, 9, converters::kTeselaWidthNotMultipleOf4, 0},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xmin << "," << c.ymin << "-" << c.xmax << "," << c.ymax);
    int w = c.xmax - c.xmin + 1, h = c.ymax - c.ymin + 1;
    std::string rows = w > 0 && w <= 640 && h > 0 ? PlainRows(w, h) : "";
    std::vector<uint8_t> twk;
    EXPECT_EQ(Convert(Pcx(c.xmin, c.ymin, c.xmax, c.ymax, rows), &twk), c.error);
    EXPECT_EQ(twk.size(), c.size);
  }
}

TEST(TeselaRows, PlaneOrderRunsAndPalette) {
  std::string palette(768, '\0');
  palette[0] = '\xFF';
  palette[1] = '\x80';
  palette[2] = '\x03';
  palette[767] = '\xFC';
  // Row 1: pixels 0..7 literally. Row 2: a count-0 run (adds nothing, eats
  // its value), a run of 3 x 9, then 5 literal pixels 1..5.
  std::string rows = std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8) +
                     std::string("\xC0\x63\xC3\x09\x01\x02\x03\x04\x05", 9);
  std::vector<uint8_t> twk;
  ASSERT_EQ(Convert(Pcx(0, 0, 7, 1, rows, palette), &twk), converters::kTeselaOk);
  ASSERT_EQ(twk.size(), 773u + 16);
  EXPECT_EQ(std::vector<uint8_t>(twk.begin(), twk.begin() + 5),
            (std::vector<uint8_t>{1, 8, 0, 2, 0}));
  EXPECT_EQ(twk[5], 63);
  EXPECT_EQ(twk[6], 32);
  EXPECT_EQ(twk[7], 0);
  EXPECT_EQ(twk[5 + 767], 63);
  EXPECT_EQ(std::vector<uint8_t>(twk.begin() + 773, twk.end()),
            (std::vector<uint8_t>{0, 4, 1, 5, 2, 6, 3, 7,    //
                                  9, 2, 9, 3, 9, 4, 1, 5}));  // 9 9 9 1 2 3 4 5
}

TEST(TeselaRows, RunCrossingARowEndGoesOnInTheNextRow) {
  // 4 x 2 picture: a run of 6 x 3, then two literal pixels.
  std::string rows("\xC6\x03\x01\x02", 4);
  std::vector<uint8_t> twk;
  ASSERT_EQ(Convert(Pcx(0, 0, 3, 1, rows), &twk), converters::kTeselaOk);
  EXPECT_EQ(std::vector<uint8_t>(twk.begin() + 773, twk.end()),
            (std::vector<uint8_t>{3, 3, 3, 3, 3, 3, 1, 2}));
}

TEST(TeselaRows, ShortAndTinyFilesConvertWithoutReadingPastTheirEnd) {
  std::vector<uint8_t> twk;
  // Header only, claiming 8 x 4: the palette comes from the file's bytes, the
  // missing rows are zeros.
  std::string header = Pcx(0, 0, 7, 3, "").substr(0, 128);
  ASSERT_EQ(Convert(header, &twk), converters::kTeselaOk);
  EXPECT_EQ(twk.size(), 773u + 32);
  // Ten bytes: the window reads as zeros, a 1 x 1 picture, refused by width.
  EXPECT_EQ(Convert(std::string(10, '\0'), &twk), converters::kTeselaWidthNotMultipleOf4);
  // An empty window converts to the head alone.
  ASSERT_EQ(Convert(Pcx(1, 1, 0, 0, ""), &twk), converters::kTeselaOk);
  EXPECT_EQ(twk.size(), 773u);
}

class TeselaProgram : public TempDirTest {};

const char kTitle[] = "TESELA 1.0, Conversor de PCX a TWK de VXR\r\n\r\n";

TEST_F(TeselaProgram, ConvertsFotoToFotoTwk) {
  WriteRaw("FOTO.PCX", Pcx(0, 0, 319, 199, PlainRows(320, 200, 5)));
  WriteRaw("FOTO.TWK", "old");
  KitRun run = RunKit("tesela", {"FOTO"});
  EXPECT_EQ(run.out, std::string(kTitle) + "Convirtiendo...OK.\r\n");
  EXPECT_EQ(run.code, 0);
  std::string twk = ReadRaw("FOTO.TWK");
  ASSERT_EQ(twk.size(), 64773u);
  EXPECT_EQ(twk.substr(0, 5), std::string("\x01\x40\x01\xC8\x00", 5));
  EXPECT_EQ(twk.substr(773), std::string(64000, '\x05'));
  // No scratch file is left behind.
  EXPECT_EQ(ReadRaw("VXR$0.$$$"), "");
}

TEST_F(TeselaProgram, MatchesTheInMemoryConversionByteForByte) {
  std::string rows;
  for (int i = 0; i < 64 * 10; ++i) rows += static_cast<char>((i * 7) % 191);
  std::string palette;
  for (int i = 0; i < 768; ++i) palette += static_cast<char>(i & 0xFF);
  std::string pcx = Pcx(0, 0, 63, 9, rows, palette);
  WriteRaw("PIC.PCX", pcx);
  KitRun run = RunKit("tesela", {"pic.pcx"});
  EXPECT_EQ(run.code, 0);
  std::vector<uint8_t> twk;
  ASSERT_EQ(Convert(pcx, &twk), converters::kTeselaOk);
  // A new file takes the name as given.
  EXPECT_TRUE(Bytes(ReadRaw("pic.TWK")) == twk);
}

struct WayOut {
  const char* name;
  std::vector<std::string> args;
  std::string pcx;  // written as FOTO.PCX when not empty
  std::string out;
  int code;
};

TEST_F(TeselaProgram, EveryWayOut) {
  const std::string usage = std::string(kTitle) + "SINTAXIS: TESELA <Fichero>[.PCX]\r\n" +
                            "          TESELA /I <Fichero>[.PCX]   (icono ICN)\r\n\r\n";
  const WayOut cases[] = {
      {"no argument", {}, "", usage, 0},
      {"two arguments", {"FOTO", "OTRA"}, "", usage, 0},
      {"only the icon switch", {"/I"}, "", usage, 0},
      {"icon switch twice", {"/I", "/I", "FOTO"}, "", usage, 0},
      {"missing input", {"NADA"}, "", std::string(kTitle) + "Error: Fichero no se encuentra.\r\n", 1},
      {"width 322", {"FOTO"}, Pcx(0, 0, 321, 199, ""),
       std::string(kTitle) + "Error: El ancho del gráfico ha de ser múltiplo de 4\r\n", 2},
      {"width 642", {"FOTO"}, Pcx(0, 0, 641, 199, ""),
       std::string(kTitle) + "Error: El ancho del gráfico ha de ser múltiplo de 4\r\n", 2},
      {"644 x 200", {"FOTO"}, Pcx(0, 0, 643, 199, ""),
       std::string(kTitle) + "Error: Gráfico demasiado grande.\r\n", 3},
      {"640 x 401", {"FOTO"}, Pcx(0, 0, 639, 400, ""),
       std::string(kTitle) + "Error: Gráfico demasiado grande.\r\n", 3},
  };
  for (const WayOut& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.pcx.empty()) WriteRaw("FOTO.PCX", c.pcx);
    KitRun run = RunKit("tesela", c.args);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.code, c.code);
    EXPECT_EQ(ReadRaw("FOTO.TWK"), "");
  }
}

TEST_F(TeselaProgram, ProtectedOutputGivesErrorFourAndKeepsTheOldFile) {
  WriteRaw("FOTO.PCX", Pcx(0, 0, 3, 0, "\x01\x02\x03\x04"));
  WriteRaw("FOTO.TWK", "old picture");
  chmod("FOTO.TWK", 0444);
  KitRun run = RunKit("tesela", {"FOTO"});
  EXPECT_EQ(run.out, std::string(kTitle) + "Error: Disco protegido o lleno.\r\n");
  EXPECT_EQ(run.code, 4);
  EXPECT_EQ(ReadRaw("FOTO.TWK"), "old picture");

  chmod("FOTO.TWK", 0644);
  chmod(".", 0555);  // a write-protected disk
  run = RunKit("tesela", {"FOTO"});
  chmod(".", 0755);
  EXPECT_EQ(run.out, std::string(kTitle) + "Error: Disco protegido o lleno.\r\n");
  EXPECT_EQ(run.code, 4);
  EXPECT_EQ(ReadRaw("FOTO.TWK"), "old picture");
}

TEST_F(TeselaProgram, AnInputNamedLikeTheOutputIsReadWhole) {
  // FOTO.TWK as input writes FOTO.TWK: the picture is read before it is replaced.
  WriteRaw("FOTO.TWK", Pcx(0, 0, 3, 0, "\x01\x02\x03\x04"));
  KitRun run = RunKit("tesela", {"FOTO.TWK"});
  EXPECT_EQ(run.code, 0);
  std::string twk = ReadRaw("FOTO.TWK");
  ASSERT_EQ(twk.size(), 777u);
  EXPECT_EQ(twk.substr(773), std::string("\x01\x02\x03\x04", 4));
}

// Icons: the same PCX as an ICN the runtime draws, colour numbers as they
// stand, row after row.

// A PCX whose header also says how many bytes each row is coded in.
std::string IconPcx(int width, int height, int line_bytes, const std::string& rows) {
  std::string pcx = Pcx(0, 0, width - 1, height - 1, rows);
  pcx[66] = static_cast<char>(line_bytes & 0xFF);
  pcx[67] = static_cast<char>(line_bytes >> 8);
  return pcx;
}

std::string Icn(int width, int height, const std::string& pixels) {
  std::string h = "ICN";
  for (int v : {width, height}) {
    h += static_cast<char>(v & 0xFF);
    h += static_cast<char>(v >> 8);
  }
  return h + pixels;
}

TeselaError ConvertIcon(const std::string& pcx, std::vector<uint8_t>* icn) {
  return converters::PcxToIcn(reinterpret_cast<const uint8_t*>(pcx.data()), pcx.size(), icn);
}

// A 5 x 3 icon drawn in a table: '.' transparent (0), digits their colour.
const char* const kIconRows[] = {".1.2.", "33333", "4.5.6"};

// The table's rows coded as a PCX writer codes them: runs for repeats and
// for values of 192 and above, each row padded to `line_bytes` with `pad`.
std::string CodedRows(const std::vector<std::string>& rows, size_t line_bytes, char pad) {
  std::string out;
  for (std::string r : rows) {
    r.resize(line_bytes, pad);
    for (size_t i = 0; i < r.size();) {
      size_t n = 1;
      while (i + n < r.size() && r[i + n] == r[i] && n < 63) ++n;
      if (n > 1 || static_cast<uint8_t>(r[i]) >= 192) {
        out += static_cast<char>(192 + n);
        out += r[i];
      } else {
        out += r[i];
      }
      i += n;
    }
  }
  return out;
}

std::vector<std::string> IconPixels() {
  std::vector<std::string> rows;
  for (const char* r : kIconRows) {
    std::string p;
    for (const char* c = r; *c; ++c) p += *c == '.' ? '\0' : static_cast<char>(*c - '0' + 200);
    rows.push_back(p);
  }
  return rows;
}

TEST(TeselaIcon, PixelsRowAfterRowWithPaddingDropped) {
  std::vector<std::string> rows = IconPixels();
  std::string pixels;
  for (const std::string& r : rows) pixels += r;
  struct Case {
    int line_bytes;   // as the header says
    size_t coded;     // as the rows are really coded
  };
  // Padding to an even count is dropped; a field below the width or past
  // 640 is taken as the width.
  for (Case c : {Case{6, 6}, Case{5, 5}, Case{8, 8}, Case{0, 5}, Case{4, 5}, Case{641, 5}}) {
    SCOPED_TRACE(c.line_bytes);
    std::vector<uint8_t> icn;
    ASSERT_EQ(ConvertIcon(IconPcx(5, 3, c.line_bytes, CodedRows(rows, c.coded, '\x07')), &icn),
              converters::kTeselaOk);
    EXPECT_EQ(std::string(icn.begin(), icn.end()), Icn(5, 3, pixels));
  }
}

TEST(TeselaIcon, SizeLimits) {
  struct Case {
    int xmin, ymin, xmax, ymax;
    TeselaError error;
  };
  const Case cases[] = {
      {0, 0, 0, 0, converters::kTeselaOk},          // 1 x 1
      {0, 0, 319, 199, converters::kTeselaOk},      // the whole screen
      {7, 9, 9, 9, converters::kTeselaOk},          // 3 x 1: no multiple of 4 needed
      {0, 0, 320, 0, converters::kTeselaIconSize},  // 321 wide
      {0, 0, 0, 200, converters::kTeselaIconSize},  // 201 high
      {1, 0, 0, 0, converters::kTeselaIconSize},    // empty window
      {0, 5, 0, 0, converters::kTeselaIconSize},    // Ymax below Ymin wraps
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xmin << "," << c.ymin << "-" << c.xmax << "," << c.ymax);
    int w = static_cast<uint16_t>(c.xmax - c.xmin + 1), h = static_cast<uint16_t>(c.ymax - c.ymin + 1);
    std::vector<uint8_t> icn;
    std::string pcx = Pcx(c.xmin, c.ymin, c.xmax, c.ymax, "").substr(0, 128);
    EXPECT_EQ(ConvertIcon(pcx, &icn), c.error);
    // A header alone: the rows it lacks are transparent.
    if (c.error == converters::kTeselaOk)
      EXPECT_EQ(std::string(icn.begin(), icn.end()),
                Icn(w, h, std::string(static_cast<size_t>(w) * static_cast<size_t>(h), '\0')));
    else
      EXPECT_TRUE(icn.empty());
  }
}

TEST(TeselaIcon, ARunAtTheEndOfTheFileGoesOnIntoTheNextRow) {
  // 4 x 3 with no palette behind: a run of 6 x colour 3, then the file ends.
  std::string pcx = Pcx(0, 0, 3, 2, "").substr(0, 128) + std::string("\xC6\x03", 2);
  std::vector<uint8_t> icn;
  ASSERT_EQ(ConvertIcon(pcx, &icn), converters::kTeselaOk);
  EXPECT_EQ(std::string(icn.begin(), icn.end()),
            Icn(4, 3, std::string("\x03\x03\x03\x03\x03\x03\0\0\0\0\0\0", 12)));
}

TEST_F(TeselaProgram, IconSwitchWritesTheIcn) {
  std::vector<std::string> rows = IconPixels();
  const std::string pcx = IconPcx(5, 3, 6, CodedRows(rows, 6, '\0'));
  std::vector<uint8_t> expected;
  ASSERT_EQ(ConvertIcon(pcx, &expected), converters::kTeselaOk);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/I", "LLAVE"}, {"llave.pcx", "/i"}}) {
    SCOPED_TRACE(args[0]);
    WriteRaw("LLAVE.PCX", pcx);
    WriteRaw("LLAVE.ICN", "old");
    KitRun run = RunKit("tesela", args);
    EXPECT_EQ(run.out, std::string(kTitle) + "Convirtiendo...OK.\r\n");
    EXPECT_EQ(run.code, 0);
    EXPECT_TRUE(Bytes(ReadRaw("LLAVE.ICN")) == expected);
    EXPECT_EQ(ReadRaw("LLAVE.TWK"), "");
    EXPECT_EQ(ReadRaw("VXR$0.$$$"), "");
  }
  // Too big for an icon: nothing written, an older icon stays.
  WriteRaw("GRANDE.PCX", Pcx(0, 0, 323, 199, ""));
  WriteRaw("GRANDE.ICN", "old");
  KitRun run = RunKit("tesela", {"/I", "GRANDE"});
  EXPECT_EQ(run.out, std::string(kTitle) + "Error: Un icono ha de medir de 1x1 a 320x200 puntos.\r\n");
  EXPECT_EQ(run.code, 5);
  EXPECT_EQ(ReadRaw("GRANDE.ICN"), "old");
}

}  // namespace
