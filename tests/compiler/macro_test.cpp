// Macro files into <stem>.MCP: the instructions back to back, with the
// differences macros have from processes.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "compile_fixture.h"

namespace fs = std::filesystem;

namespace {

using vxk_test::Hex;
using vxk_test::ShowHex;

class MacroTest : public vxk_test::CompileTest {
 protected:
  // Mcp returns the hex view of a compiled macro file.
  std::string Mcp(const char* path) { return ShowHex(ReadRaw(path)); }
};

TEST_F(MacroTest, CompiledMacros) {
  struct Good {
    const char* source;
    const char* mcp;
  };
  // Sources with only comments and blank lines give an empty .MCP. Keywords are case-insensitive,
  // and OBJETOS resolves to 0C. A macro has no entry headers and needs no terminating command, so
  // "pause" may follow endmacro and is compiled.
  const Good cases[] = {
      {"LET 1 @1\n", "9B 00 00 01 01 01"},
      // the kit's macro template, as the environment writes it
      {"\r\n; MACRO PARSER VXR 5.02\r\n\r\n;MACRO: ABCDEFG\r\n\r\n"
       "LET 1 @1  ; Instrucci\xA2n in\xA3til que evita que la macro est\x82 vac\xA1" "a\r\n\r\n",
       "9B 00 00 01 01 01"},
      {"; solo comentarios\n\n   ; y espacios\n", ""},
      {"label otra\njzero otra 7\nendmacro\npause\n",
       "6C 00 00 04 6F 74 72 61 00 85 00 00 04 6F 74 72 61 00 00 07 B8 00 3A 00 00 00 00"},
      {"Display 1\nLET 2 OBJETOS\n", "7B 00 00 01 9B 00 00 02 00 0C"},
  };
  for (const Good& c : cases) {
    SCOPED_TRACE(c.source);
    // Every case compiles a source with the stem ABCDE, so each one is checked against the same
    // ABCDE.MCP name.
    vxk_test::Outcome o = Compile("ABCDE.MAC", c.source);
    ASSERT_FALSE(o.failed) << o.message << " at " << o.line;
    ASSERT_TRUE(fs::exists("ABCDE.MCP"));
    EXPECT_EQ(Mcp("ABCDE.MCP"), ShowHex(Hex(c.mcp)));
  }
}

TEST_F(MacroTest, ErrorsAtTheirLines) {
  const char kNotInMacro[] = "Instrucci\xA2n no permitida en una macro";
  struct Bad {
    const char* source;
    const char* message;
    uint16_t line;
  };
  const Bad cases[] = {
      {"let 1 2\nnotdone\n", kNotInMacro, 2},
      {"write {x}\n", kNotInMacro, 1},
      {"macro otra\n", kNotInMacro, 1},
      {"\nsonidoalto2 1\n", "Comando desconocido: sonidoalto2", 2},
      {"-coger llave\n", "Comando desconocido: -coger", 1},
      {"\\nombre\n", "Comando desconocido: \\nombre", 1},
      {"#tope=1\n", "Comando desconocido: #tope=1", 1},
      {"display 2\n", "S\xA2lo pueden tener 0 \xA2 1 como par\xA0metro", 1},
      {"jump fuera\n\n; comentario\n\n", "Etiqueta no definida o no utilizada: fuera", 1},
      {"let 1 2\nlabel sobra\n", "Etiqueta no definida o no utilizada: sobra", 2},
      {"label a\nlabel a\njump a\n", "Etiqueta duplicada", 2},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.source);
    vxk_test::Outcome o = Compile("M.MAC", c.source);
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.message, c.message);
    EXPECT_EQ(o.line, c.line);
    EXPECT_EQ(ReadRaw("M.MCP"), "") << "nothing of a failed macro is written";
  }
}

TEST_F(MacroTest, MacrosSeeTheLastProcessesLocalConstantsAndProcessesSeeNewMacros) {
  // The local #tope = 5 of the process compiled just before is what PASO.MAC resolves "tope" to.
  // 2.VXR then calls the new macro: its name is written as length 04, "paso" and a zero pad, then
  // 00 00, followed by the macro's bytes and B8 00.
  vxk_test::Outcome o = Compile("1.VXR", "#tope = 5\n-* *\ndone\n");
  ASSERT_FALSE(o.failed) << o.message;
  o = Compile("PASO.MAC", "let 1 tope\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(Mcp("PASO.MCP"), "9B 00 00 01 00 05");
  o = Compile("2.VXR", "-* *\nmacro paso\ndone\n");
  ASSERT_FALSE(o.failed) << o.message;
  EXPECT_EQ(ShowHex(ReadRaw("ADV/2.XMP")),
            "FF FF B7 00 00 04 70 61 73 6F 00 00 00 9B 00 00 01 00 05 B8 00 5D 00");
}

}  // namespace

namespace {

// A macro whose compiled form is larger than the 65,024-byte output buffer:
// the buffer is written out as it fills, and a process that calls the macro
// gets every byte of it, in order, between the call and the end-of-macro code.
TEST_F(MacroTest, CompiledMacroLargerThanTheOutputBuffer) {
  std::string source, expected;
  // 12,000 six-byte lets make 72,000 bytes, more than the 65,024-byte buffer. Their values are i
  // mod 256 and (i / 256) mod 256, so a block written twice, dropped or out of order breaks the
  // compare.
  for (int i = 0; i < 12000; ++i) {
    source += "let " + std::to_string(i % 256) + " " + std::to_string((i / 256) % 256) + "\n";
    expected += Hex("9B 00 00") + static_cast<char>(i % 256) + '\0' + static_cast<char>((i / 256) % 256);
  }
  vxk_test::Outcome o = Compile("LARGA.MAC", source);
  ASSERT_FALSE(o.failed) << o.message;
  ASSERT_EQ(ReadRaw("LARGA.MCP").size(), 72000u);
  EXPECT_TRUE(ReadRaw("LARGA.MCP") == expected);

  // The macro is called twice after one let. The process output must hold both full copies, each
  // framed by the call and B8 00, before done's 5D 00.
  o = Compile("1.VXR", "-* *\nlet 9 9\nmacro larga\nmacro larga\ndone\n");
  ASSERT_FALSE(o.failed) << o.message;
  const std::string call = Hex("B7 00 00 05 6C 61 72 67 61 00 00");
  EXPECT_TRUE(ReadRaw("ADV/1.XMP") == Hex("FF FF 9B 00 00 09 00 09") + call + expected + Hex("B8 00") + call +
                                          expected + Hex("B8 00 5D 00"));
}

}  // namespace
