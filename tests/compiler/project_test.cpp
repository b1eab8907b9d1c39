// A small adventure compiled by whole runs of the compiler, as the
// environment runs it: macros first, then the processes, every output file
// against its expected bytes.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "database.h"
#include "driver.h"

namespace fs = std::filesystem;

namespace {

using vxk_test::Hex;
using vxk_test::ShowHex;
using vxk_test::WordRecord;

// The three stage functions every run in this file hands to RunCompiler: the command table loader,
// the process compiler and the macro compiler.
const vxk::Stages kStages{&vxk::LoadCommandTable, &vxk::CompileProcess, &vxk::CompileMacro};

// Builds the expected packed form of a text: a two-byte little-endian length, then each character
// XORed with vxk::kTextKey. For example, "La puerta se abre." (18 characters) starts with 12 00,
// and lengths above 65535 lose their high bits.
std::string Pack(const std::string& text) {
  std::string r{static_cast<char>(text.size() & 0xFF), static_cast<char>(text.size() >> 8)};
  for (char c : text) r += static_cast<char>(c ^ vxk::kTextKey);
  return r;
}

class ProjectTest : public TempDirTest {
 protected:
  // Lays out the smallest adventure the runs need: the shipped command table, verb, noun and
  // preposition words, zeroed object and location records, and the global constants in C.DAT. If
  // the table is missing, SetUp stops before any test runs.
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("ADV");
    std::string table = ReadRaw(vxk_test::ShippedTablePath());
    ASSERT_FALSE(table.empty());
    WriteRaw("ADV/VXR.CON", table);
    WriteRaw("ADV/V.DAT", WordRecord("coger", 20) + WordRecord("tomar", 20) +
                              WordRecord("abrir", 21) + WordRecord("norte", 1) + WordRecord("n", 1));
    WriteRaw("ADV/N.DAT", WordRecord("llave", 5) + WordRecord("puert", 6));
    WriteRaw("ADV/P.DAT", WordRecord("con", 2));
    WriteRaw("ADV/O.DAT", std::string(51 * 8, '\0'));      // objects 0-7
    WriteRaw("ADV/L.DAT", std::string(1282 * 12, '\0'));   // locations 0-11
    // puntos = $10 is read as hex: "let llaves @puntos" compiles to 01 10 in R.XMP.
    WriteRaw("C.DAT", "; constantes\r\nLuz=0 ; flag de la luz\r\npuntos = $10\r\n");
  }
  // Feeds the run the way the environment does: the names go to VXK.TMP, one per CR LF line, and
  // the count is passed as the first argument.
  static void Run(const std::vector<std::string>& names) {
    std::string list;
    for (const auto& n : names) list += n + "\r\n";
    WriteRaw("VXK.TMP", list);
    vxk::RunCompiler({std::to_string(names.size()), "QTW"}, kStages);
  }
  static std::string Hexof(const char* path) { return ShowHex(ReadRaw(path)); }
};

TEST_F(ProjectTest, MacrosThenProcesses) {
  WriteRaw("ABRE.MAC",
           "\r\n; MACRO PARSER VXR 5.02\r\n\r\n;MACRO: ABRE\r\n\r\n"
           "LET 1 @1  ; Instrucci\xA2n in\xA3til\r\n"
           "jnotat cerr max_loc\r\nset luz\r\nlabel cerr\r\n");
  WriteRaw("VACIA.MAC", "");
  // VACIA.MAC is empty, so the run deletes it instead of writing a .MCP.
  Run({"ABRE.MAC", "VACIA.MAC"});
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_FALSE(fs::exists("VACIA.MAC")) << "an empty listed source is removed";
  EXPECT_FALSE(fs::exists("VACIA.MCP"));
  const std::string abre = Hex(
      "9B 00 00 01 01 01 "                    // let 1 @1
      "8E 00 00 04 63 65 72 72 00 00 0B "     // jnotat cerr max_loc (11)
      "2E 00 00 00 "                          // set luz
      "6C 00 00 04 63 65 72 72 00");          // label cerr
  EXPECT_EQ(Hexof("ABRE.MCP"), ShowHex(abre));

  WriteRaw("R.VXR",
           "; PROCESO PARSER VXR 5.02\r\n\r\n\\Respuestas\r\n#llaves = 3\r\n\r\n"
           "-abrir puerta\r\nmacro abre\r\nwrite {La puerta se abre.}\r\ndone\r\n"
           "-coger llave\r\n-tomar llave\r\nlet llaves @puntos\r\nWRITE {Coges la\r\n llave.}\r\ndone\r\n"
           "-n *\r\ngoto max_obj\r\nnotdone\r\n\r\n");
  WriteRaw("I.VXR", "-* *\r\nparse\r\nwrite {\xA8Y ahora?}\r\nnotdone\r\n");
  WriteRaw("5.VXR", "\\Cocina\r\n-* *\r\npause\r\ndone\r\n");
  Run({"R.VXR", "I.VXR", "5.VXR"});
  EXPECT_FALSE(fs::exists("ERROR.TMP"));

  // The first entry's 15 06 is abrir (21) and puert (6), since nouns are matched on five letters.
  // B7 then carries the macro name, with ABRE's compiled bytes copied inline. Both coger and tomar
  // give 14 05, and "-n *" gives 01 FF.
  EXPECT_EQ(Hexof("ADV/R.XMP"),
            ShowHex(Hex("15 06 B7 00 00 04 61 62 72 65 00 00 00") + abre +
                    Hex("B8 00 14 01 00 00 00 5D 00 "
                        "14 05 D4 00 14 05 9B 00 00 03 01 10 14 01 00 01 00 5D 00 "
                        "01 FF 2C 00 00 07 5E 00")));
  // The second text starts at 14h = 20, which is the 18 characters of the first text plus its two
  // length bytes.
  EXPECT_EQ(Hexof("ADV/0.IDX"), "00 00 00 00 14 00 00 00");
  EXPECT_EQ(ReadRaw("ADV/0.PAK"), Pack("La puerta se abre.") + Pack("Coges la  llave."));
  // The name line \Respuestas is stored uppercased, with a length byte of 10.
  EXPECT_EQ(ReadRaw("R.PN").substr(0, 11), "\x0A" "RESPUESTAS");

  EXPECT_EQ(Hexof("ADV/I.XMP"), "FF FF 68 00 14 01 00 00 00 5E 00");
  EXPECT_EQ(ReadRaw("ADV/64.PAK"), Pack("\xA8Y ahora?"));
  // I.VXR has no backslash name line, so no .PN is written.
  EXPECT_FALSE(fs::exists("I.PN"));

  EXPECT_EQ(Hexof("ADV/5.XMP"), "FF FF 3A 00 00 00 00 5D 00");
  EXPECT_FALSE(fs::exists("ADV/5.IDX"));
  EXPECT_EQ(ReadRaw("5.PN").substr(0, 7), "\x06" "COCINA");
}

// 2.VXR fails at "saveat 5" because the limit is 0-4, so 1.XMP is kept and 3.VXR is never
// compiled.
TEST_F(ProjectTest, AnErrorStopsTheRunWithItsRecord) {
  WriteRaw("1.VXR", "-* *\r\ndone\r\n");
  WriteRaw("2.VXR", "-* *\r\nlet 1 2\r\nsaveat 5\r\ndone\r\n");
  WriteRaw("3.VXR", "-* *\r\ndone\r\n");
  Run({"1.VXR", "2.VXR", "3.VXR"});
  EXPECT_EQ(Hexof("ADV/1.XMP"), "FF FF 5D 00");
  EXPECT_FALSE(fs::exists("ADV/3.XMP"));
  std::string rec = ReadRaw("ERROR.TMP");
  ASSERT_EQ(rec.size(), 98u);
  EXPECT_EQ(rec.substr(0, 6), "\x05" "2.VXR");
  const std::string message = "SAVEAT/BACKAT,par\xA0metro ha de estar en rango 0-4";
  EXPECT_EQ(rec.substr(13, 1 + message.size()), static_cast<char>(message.size()) + message);
  // The record ends with 3 as four little-endian bytes, which is the number of the saveat line in
  // 2.VXR.
  EXPECT_EQ(ShowHex(rec.substr(94)), "03 00 00 00");
  EXPECT_EQ(ReadRaw("ADV/2.XMP"), "") << "a failed file's buffer is never written";
}

}  // namespace
