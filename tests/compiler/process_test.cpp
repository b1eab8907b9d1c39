// Process files into their compiled process, text index, text pack and
// process name files, byte for byte; every process error at its line.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "database.h"
#include "linemap.h"

namespace fs = std::filesystem;

namespace {

using vxk_test::Hex;
using vxk_test::ShowHex;

// Pack builds a text as a .PAK holds it: two length bytes, low byte first, then each character
// XORed with kTextKey. "Cinco" gives 05 00 and five coded bytes.
std::string Pack(const std::string& text) {
  std::string r;
  r += static_cast<char>(text.size() & 0xFF);
  r += static_cast<char>(text.size() >> 8);
  for (char c : text) r += static_cast<char>(c ^ vxk::kTextKey);
  return r;
}

class ProcessTest : public vxk_test::CompileTest {
 protected:
  // Xmp reads ADV/<stem>.XMP and returns its hex view; the default "1" matches the source 1.VXR.
  std::string Xmp(const char* stem = "1") { return ShowHex(ReadRaw(std::string("ADV/") + stem + ".XMP")); }
  static bool Exists(const std::string& p) { return fs::exists(p); }
};

struct Good {
  const char* source;
  const char* xmp;
};

TEST_F(ProcessTest, EntriesHeadersAndTerminatingCommands) {
  // Consecutive headers are joined by D4 00. Verbs and nouns are compared without regard to case
  // and on five letters, so "llaves grandes" still gives noun 05, and "*" gives FF.
  const Good cases[] = {
      {"-coger llave\nnotdone\n", "14 05 5E 00"},
      {"-coger llave\n-tomar llave\nnotdone\n", "14 05 D4 00 14 05 5E 00"},
      {"-coger llave\n-tomar llave\n-mirar *\ndone\n", "14 05 D4 00 14 05 D4 00 1E FF 5D 00"},
      {"-* *\nnotdone\n", "FF FF 5E 00"},
      {"-COGER LLAVE ; comentario\nLET 1 OBJETOS\nNotDone\n", "14 05 9B 00 00 01 00 0C 5E 00"},
      {"-coger llaves grandes\ndone\n", "14 05 5D 00"},
      // two entries back to back, no texts
      {"-* *\nlet 1 2\ndone\n-mirar llave\nend\n", "FF FF 9B 00 00 01 00 02 5D 00 1E 05 5F 00"},
      // the terminating codes 93 to 97 all end an entry
      {"-* *\nrestart\n-* *\nexit\n", "FF FF 60 00 FF FF 61 00"},
      // local constants, blank and comment lines between everything
      {"\n#tope = 7 ; siete\n\n-* *\n  ; nada\nlet 1 tope\n\ndone\n\n", "FF FF 9B 00 00 01 00 07 5D 00"},
      // a top-level line with nothing after it in the file is not compiled
      {"-* *\ndone\n-coger llave", "FF FF 5D 00"},
      {"-* *\ndone\nbasura\n", "FF FF 5D 00"},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.source);
    vxk_test::Outcome o = Compile("1.VXR", c.source);
    ASSERT_FALSE(o.failed) << o.message << " at " << o.line;
    EXPECT_EQ(Xmp(), ShowHex(Hex(c.xmp)));
    // A process with no write produces neither an .IDX nor a .PAK.
    EXPECT_FALSE(Exists("ADV/1.IDX") || Exists("ADV/1.PAK"));
  }
}

TEST_F(ProcessTest, WriteTexts) {
  struct Text {
    const char* source;
    std::string text;
  };
  // On the line that opens the brace, a ";" drops the rest of that line; later lines keep it. Only
  // the first line break becomes a space, and anything after the closing brace is dropped, so "a",
  // "b", "c" on three lines give "a bc".
  const Text cases[] = {
      {"-coger llave\nwrite {Hola}\nnotdone\n", "Hola"},
      {"-* *\nWRITE {Hola; amigo}\nque tal}\ndone\n", "Hola que tal"},
      {"-* *\nwrite {Buenos\nd\xA1" "as}\ndone\n", "Buenos d\xA1" "as"},
      {"-* *\nwrite {a\nb\nc}\ndone\n", "a bc"},
      {"-* *\nwrite {  ;no es comentario\n  ni esto; }\ndone\n", "     ni esto; "},
      {"-* *\nWrite {MAY\xE9" "SCULAS} y m\xA0s\ndone\n", "MAY\xE9" "SCULAS"},
      {"-* *\nwrite {}\ndone\n", ""},
      {"-* *\nwrite {\n\n}\ndone\n", " "},
  };
  for (const Text& c : cases) {
    SCOPED_TRACE(c.source);
    vxk_test::Outcome o = Compile("1.VXR", c.source);
    ASSERT_FALSE(o.failed) << o.message << " at " << o.line;
    // substr(6, 14) skips the two header bytes ("XX " each) and takes the write's five bytes. They
    // refer to text 0, whose only index entry is offset 0.
    EXPECT_EQ(Xmp().substr(6, 14), "14 01 00 00 00");
    EXPECT_EQ(ShowHex(ReadRaw("ADV/1.IDX")), "00 00 00 00");
    EXPECT_EQ(ShowHex(ReadRaw("ADV/1.PAK")), ShowHex(Pack(c.text)));
  }
}

TEST_F(ProcessTest, TextsAreNumberedInOrderWithTheirOffsets) {
  // Texts are numbered across entries (0, 1, 2 in the writes). The index holds each text's 4-byte
  // offset in the pack: 0, then 2 + 5 = 7 after "Cinco", then 7 + 2 = 9 after the empty text. The
  // source R.VXR gets its text files as ADV/0.*, while its XMP keeps the stem R.
  vxk_test::Outcome o = Compile("R.VXR",
                                "-* *\nwrite {Cinco}\nwrite {}\ndone\n"
                                "-mirar *\nwrite {Siete!!}\nnotdone\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(Xmp("R"), "FF FF 14 01 00 00 00 14 01 00 01 00 5D 00 1E FF 14 01 00 02 00 5E 00");
  EXPECT_EQ(ShowHex(ReadRaw("ADV/0.IDX")), "00 00 00 00 07 00 00 00 09 00 00 00");
  EXPECT_EQ(ReadRaw("ADV/0.PAK"), Pack("Cinco") + Pack("") + Pack("Siete!!"));
  EXPECT_EQ(ReadRaw("ADV/0.PAK").size(), 18u);
}

TEST_F(ProcessTest, LongestTextFitsAndOneMoreFails) {
  auto source = [](size_t last) {
    std::string s = "-* *\nwrite {\n";  // the first line gives one space
    for (int i = 0; i < 16; ++i) s += std::string(250, 'a') + "\n";
    s += std::string(last, 'b') + "}\ndone\n";
    return s;
  };
  vxk_test::Outcome o = Compile("1.VXR", source(4096 - 1 - 16 * 250));
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(ReadRaw("ADV/1.PAK").size(), 4098u);
  o = Compile("1.VXR", source(4097 - 1 - 16 * 250));
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(o.message, "Texto demasiado largo");
  EXPECT_EQ(o.line, 19);
}

TEST_F(ProcessTest, ProcessNameFile) {
  vxk_test::Outcome o = Compile("7.VXR", "\\Cueva Oscura del norte\n-* *\nnotdone\n");
  ASSERT_FALSE(o.failed) << o.message;
  // The 23-character name is stored upper-cased and cut to ten characters, after a length byte of
  // 10 (0x0A); "PROC 007" keeps all eight of its characters.
  EXPECT_EQ(ReadRaw("7.PN").substr(0, 11), "\x0A" "CUEVA OSCU");
  // The kit's process template, as the environment writes it.
  o = Compile("007.VXR",
              "\r\n; PROCESO PARSER VXR 5.02\r\n\r\n\\PROC 007\r\n\r\n-* *\r\nNOTDONE\r\n\r\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(Xmp("007"), "FF FF 5E 00");
  EXPECT_EQ(ReadRaw("007.PN").substr(0, 9), "\x08PROC 007");
  EXPECT_FALSE(Exists("ADV/007.IDX") || Exists("ADV/007.PAK"));
  // A name line that is the file's last line is not compiled.
  o = Compile("8.VXR", "-* *\nnotdone\n\\ultimo\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_FALSE(Exists("8.PN"));
}

TEST_F(ProcessTest, AProcessWithoutTextsLeavesNoTextFiles) {
  // Text files left by an earlier compile must be removed once the new process has no texts.
  WriteRaw("ADV/3.IDX", "old");
  WriteRaw("ADV/3.PAK", "old");
  vxk_test::Outcome o = Compile("3.VXR", "-* *\ndone\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_FALSE(Exists("ADV/3.IDX"));
  EXPECT_FALSE(Exists("ADV/3.PAK"));
}

TEST_F(ProcessTest, MacroCallsCopyTheCompiledMacro) {
  WriteRaw("BUCLE.MCP", Hex("9B 00 00 01 01 01"));
  // Each call holds the name's length, its five padded bytes and a two-byte field for the optional
  // number (00 00 when absent, 00 03 for 3), followed by the macro's bytes and B8 00.
  vxk_test::Outcome o = Compile("1.VXR", "-* *\nmacro bucle\nMACRO BUCLE 3\ndone\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(Xmp(),
            "FF FF B7 00 00 05 62 75 63 6C 65 00 00 9B 00 00 01 01 01 B8 00 "
            "B7 00 00 05 62 75 63 6C 65 00 03 9B 00 00 01 01 01 B8 00 5D 00");

  // A compiled macro larger than the output buffer arrives whole and in place.
  std::string big(vxk::kBlockBytes * 2 + 77, '\0');
  // Big gets a varying byte pattern, so a block that is dropped, repeated or misplaced changes the
  // compare.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 + i / 256);
  WriteRaw("GRAN.MCP", big);
  std::string source = "-* *\n";
  // The 4000 lets fill part of the buffer before the call, so the copy starts mid-buffer and
  // crosses block boundaries.
  for (int i = 0; i < 4000; ++i) source += "let 1 2\n";  // 24,000 bytes buffered
  source += "macro gran\nlet 3 4\ndone\n";
  o = Compile("2.VXR", source);
  ASSERT_FALSE(o.failed) << o.message;
  std::string xmp = ReadRaw("ADV/2.XMP");
  std::string head = Hex("FF FF");
  for (int i = 0; i < 4000; ++i) head += Hex("9B 00 00 01 00 02");
  head += Hex("B7 00 00 04 67 72 61 6E 00 00 00");
  // The total is the head, the macro, B8 00, and 8 bytes for "let 3 4" (6) and done (2).
  ASSERT_EQ(xmp.size(), head.size() + big.size() + 2 + 8);
  EXPECT_EQ(xmp.substr(0, head.size()), head);
  EXPECT_TRUE(xmp.compare(head.size(), big.size(), big) == 0);
  EXPECT_EQ(ShowHex(xmp.substr(head.size() + big.size())), "B8 00 9B 00 00 03 00 04 5D 00");
}

// Beside the .XMP, ADV\1.LIN: the line of each entry (its first header)
// and of each instruction; a macro's copied bytes belong to its call.
TEST_F(ProcessTest, LineMapNamesEachEntryAndInstruction) {
  WriteRaw("BUCLE.MCP", Hex("9B 00 00 01 01 01"));
  const std::string source =
      "; comentario\n-coger llave\n-tomar llave\n  let 1 2\n\n  macro bucle\n  done\n"
      "-* *\n  write {hola\nmundo}\n  done\n";
  WriteRaw("1.VXR", source);
  vxk_test::Outcome o = Compile("1.VXR", source);
  ASSERT_FALSE(o.failed) << o.message;
  const std::string lin = ReadRaw("ADV/1.LIN");
  vxk::LineMap map;
  // An empty string from ReadLineMap means the map was read.
  ASSERT_EQ(vxk::ReadLineMap(std::vector<uint8_t>(lin.begin(), lin.end()), &map), "");
  EXPECT_EQ(map.compiled_size, ReadRaw("ADV/1.XMP").size());
  EXPECT_EQ(map.source, "1.VXR");
  EXPECT_EQ(map.source_size, source.size());
  std::string points;
  for (const vxk::LinePoint& p : map.points) points += std::to_string(p.offset) + ":" + std::to_string(p.line) + " ";
  // headers at 0, let at 6, the macro call at 12 (its copy up to 30), done
  // at 31; the second entry at 33, write at 35, done at 40.
  EXPECT_EQ(points, "0:2 6:4 12:6 31:7 33:8 35:9 40:11 ");
  EXPECT_EQ(vxk::LineAt(map, 20), 6);  // inside the macro's copy
}

TEST_F(ProcessTest, LabelsBelongToTheFile) {
  // A label defined in the second entry serves a jump in the first, so labels are matched across
  // the whole file, not per entry.
  vxk_test::Outcome o = Compile("1.VXR",
                                "-* *\njump fin\ndone\n-mirar *\nlabel fin\njzero otro 3\n"
                                "label otro\nnotdone\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(Xmp(),
            "FF FF 6B 00 00 03 66 69 6E 00 00 5D 00 1E FF 6C 00 00 03 66 69 6E 00 00 "
            "85 00 00 04 6F 74 72 6F 00 00 03 6C 00 00 04 6F 74 72 6F 00 5E 00");
}

TEST_F(ProcessTest, TooManyLabels) {
  std::string s = "-* *\n";
  for (int i = 0; i < 257; ++i) s += "label l" + std::to_string(i) + "\n";
  s += "done\n";
  vxk_test::Outcome o = Compile("1.VXR", s);
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(o.message, "Demasiadas etiquetas");
  EXPECT_EQ(o.line, 258);
}

TEST_F(ProcessTest, TooManyTexts) {
  std::string s = "-* *\n";
  for (int i = 0; i < 65536; ++i) s += "write {}\n";
  s += "done\n";
  vxk_test::Outcome o = Compile("1.VXR", s);
  EXPECT_TRUE(o.failed);
  EXPECT_EQ(o.message, "Demasiados textos en proceso");
  EXPECT_EQ(o.line, static_cast<uint16_t>(65537)) << "line numbers are 16-bit";
  EXPECT_EQ(ReadRaw("ADV/1.IDX").size(), 65535u * 4) << "the texts so far stay";
}

struct Bad {
  const char* source;
  const char* message;  // CP850
  uint16_t line;
};

TEST_F(ProcessTest, ErrorsAtTheirLines) {
  // Errors are reported at the line where they are found. A header after an instruction that does
  // not end the entry gives "Se espera comando", and an entry left open by the end of the file
  // fails at or near its last line, depending on what that line holds.
  const Bad cases[] = {
      {"hola\n-* *\ndone\n", "Se espera gui\xA2n o '\\'", 1},
      {"\\uno\n\\dos\n-* *\ndone\n", "Un proceso no puede tener m\xA0s de un nombre", 2},
      {"\n\\\n-* *\ndone\n", "Nombre de proceso incorrecto", 2},
      {"-coger\ndone\n", "Debe especificar verbo y nombre", 1},
      {"- coger llave\ndone\n", "Verbo desconocido", 1},
      {"-saltar llave\ndone\n", "Verbo desconocido: saltar", 1},
      {"-coger cosa\ndone\n", "Nombre desconocido: cosa", 1},
      {"-coger  llave\ndone\n", "Nombre desconocido", 1},
      {"-* *\n-coger\ndone\n", "Nombre desconocido", 2},
      {"-* *\nlet 1 2\n-coger llave\ndone\n", "Se espera comando", 3},
      {"-* *\n#x = 1\ndone\n", "Comando desconocido: #x", 2},
      {"-* *\n\\nombre\ndone\n", "Comando desconocido: \\nombre", 2},
      {"-* *\nlet 1 2", "Fin de Fichero Inesperado", 2},
      {"-* *\nlet 1 2\n", "Fin de Fichero Inesperado", 2},
      {"-* *\nlet 1 2\n\n  \n", "Comando desconocido:", 4},
      {"-* *\nlet 1 2\n; fin\n", "Comando desconocido:", 3},
      {"-coger llave\n-tomar llave", "Comando desconocido:", 2},
      {"-* *\nendmacro\ndone\n", "Comando desconocido: endmacro", 2},
      {"-* *\nmacro nada\ndone\n", "No se encuentra macro nada", 2},
      {"-* *\nwrite Hola\ndone\n", "El texto debe seguir a instrucci\xA2n WRITE entre llaves", 2},
      {"-* *\nwrite {Hola\nque\n", "Fin de fichero inesperado", 3},
      {"-* *\nlabel a\nlabel a\ndone\n", "Etiqueta duplicada", 3},
      {"\n-* *\nlabel bucle\ndone\n", "Etiqueta no definida o no utilizada: bucle", 3},
      {"-* *\njump fuera\ndone\n-* *\njump fuera\ndone\n", "Etiqueta no definida o no utilizada: fuera", 2},
      {"-* *\nlet 1 300\ndone\n", "Par\xA0metro fuera de rango", 2},
      {"#tope\n-* *\ndone\n", "Definici\xA2n incorrecta", 1},
      {"-* *\nlet 1 tope\ndone\n", "Constante desconocida: tope", 2},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.source);
    vxk_test::Outcome o = Compile("1.VXR", c.source);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.line, c.line);
  }
}

TEST_F(ProcessTest, LocalConstantsBelongToOneProcess) {
  // Duplicate local definitions keep the first value, 10 (0A), and 2.VXR no longer knows tope.
  vxk_test::Outcome o = Compile("1.VXR", "#tope = 10\n#tope = 20\n-* *\nlet 1 tope\ndone\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(Xmp(), "FF FF 9B 00 00 01 00 0A 5D 00");
  o = Compile("2.VXR", "-* *\nlet 1 tope\ndone\n");
  EXPECT_EQ(o.message, "Constante desconocida: tope");
}

}  // namespace

namespace {

// The label probe: home slot (first character x 10) mod 256, then h+1,
// h+2, ... wrapping, and the home slot itself last.
TEST(LabelTableTest, ProbeOrderAndFullTable) {
  vxk::LabelTable t;
  t.Clear();
  ASSERT_EQ(t.Define("a1", 1), vxk::LabelTable::Result::kOk);
  // Probing starts at the slot after home 202, so a1 lands in 203 and a2, with the same home, in
  // 204; an unknown name gives -1.
  EXPECT_EQ(t.SlotOf("a1"), 203);  // 'a' = 97, 970 mod 256 = 202
  ASSERT_EQ(t.Refer("a2", 2), vxk::LabelTable::Result::kOk);
  EXPECT_EQ(t.SlotOf("a2"), 204);
  EXPECT_EQ(t.SlotOf("zz"), -1);
  // 253 more names of the same home fill 205-255 and 0-201; the one after
  // them takes the home slot itself, and then there is no room.
  for (int i = 3; i < 256; ++i) ASSERT_EQ(t.Define("a" + std::to_string(i), 3), vxk::LabelTable::Result::kOk);
  // Probes walk from 205 to 255 (a3 to a53), then wrap from 0 (a54) to 201 (a255). "b" has home
  // 980 mod 256 = 212 but finds only 202 free.
  EXPECT_EQ(t.SlotOf("a53"), 255);
  EXPECT_EQ(t.SlotOf("a54"), 0);
  EXPECT_EQ(t.SlotOf("a255"), 201);
  ASSERT_EQ(t.Define("b", 4), vxk::LabelTable::Result::kOk);
  EXPECT_EQ(t.SlotOf("b"), 202);
  EXPECT_EQ(t.Define("c", 5), vxk::LabelTable::Result::kFull);
  EXPECT_EQ(t.Refer("c", 5), vxk::LabelTable::Result::kFull);
  // A repeated definition is still reported as a duplicate when the table is full.
  EXPECT_EQ(t.Define("a1", 6), vxk::LabelTable::Result::kDuplicate);
  // The final check goes by slot order: slot 0 first.
  std::string_view name;
  uint16_t line = 0;
  ASSERT_TRUE(t.FindUnbalanced(&name, &line));
  EXPECT_EQ(name, "a54");
  EXPECT_EQ(line, 3);
}

// Names of a few first letters, defined and referred in a scrambled order
// until the table is full: each lands where the walked probe finds it, and
// repeats find their first slot.
TEST(LabelTableTest, MixedHomesLandWhereTheProbeLeads) {
  vxk::LabelTable t;
  t.Clear();
  const char firsts[] = {'a', 'q', 'b', 'z', '0', '\xA4'};  // homes 202, 106, 212, 196, 224, 104
  std::vector<std::string> names;
  // 300 names spread over the six homes, with the first letter chosen by (i × 7) mod 6.
  for (int i = 0; i < 300; ++i) names.push_back(std::string(1, firsts[(i * 7) % 6]) + std::to_string(i));
  uint32_t r = 99;
  int stored = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    // A fixed-seed linear congruential sequence picks the names and chooses between Define and
    // Refer, so the run repeats exactly.
    r = r * 1103515245u + 12345u;
    const std::string& name = names[(r >> 8) % names.size()];
    const bool known = t.SlotOf(name) >= 0;
    const bool define = (r >> 4) % 2 == 0;
    vxk::LabelTable::Result got = define ? t.Define(name, 1) : t.Refer(name, 1);
    // A new name may be refused only once all kSlots slots are taken. Before that every new name
    // must get a slot, and a repeated name must find the slot it already has.
    if (!known && stored == vxk::LabelTable::kSlots) {
      EXPECT_EQ(got, vxk::LabelTable::Result::kFull) << name;
      continue;
    }
    EXPECT_NE(got, vxk::LabelTable::Result::kFull) << name;
    if (!known) ++stored;
    ASSERT_GE(t.SlotOf(name), 0) << name << " after " << stored << " names";
  }
  // Any names still missing are referred until the table is full, so the final Refer of a new name
  // must report kFull.
  for (const std::string& name : names) {
    if (stored == vxk::LabelTable::kSlots) break;
    if (t.SlotOf(name) >= 0) continue;
    ASSERT_EQ(t.Refer(name, 2), vxk::LabelTable::Result::kOk);
    ++stored;
    ASSERT_GE(t.SlotOf(name), 0) << name;
  }
  EXPECT_EQ(t.Refer("zzzzz", 3), vxk::LabelTable::Result::kFull);
  // After Clear the earlier names are gone, and a1 probes from its home again to 203.
  t.Clear();
  EXPECT_EQ(t.SlotOf(names[0]), -1);
  ASSERT_EQ(t.Define("a1", 1), vxk::LabelTable::Result::kOk);
  EXPECT_EQ(t.SlotOf("a1"), 203) << "a cleared table starts over";
}

}  // namespace
