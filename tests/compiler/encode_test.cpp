// One instruction line into bytes with the kit's command table: every
// parameter kind with its range checks, the indirection marker, names and
// their values, and the messages of processes and macros.
#include "encode.h"

#include <string>

#include <gtest/gtest.h>

#include "compile_fixture.h"

namespace {

using vxk::Dialect;
using vxk_test::Hex;
using vxk_test::ShowHex;

// One encoding case: a null bytes field means the line must fail with message, and dialect
// defaults to processes, so only macro cases name it.
struct Case {
  const char* line;
  const char* bytes;    // expected bytes, or nullptr when it fails
  const char* message;  // CP850
  Dialect dialect = Dialect::kProcess;
};

class EncodeTest : public vxk_test::CompileTest {
 protected:
  void Check(const Case& c) {
    SCOPED_TRACE(c.line);
    std::string bytes;
    vxk_test::Outcome o = Encode(c.line, c.dialect, &bytes);
    if (c.bytes != nullptr) {
      EXPECT_FALSE(o.failed) << o.message;
      EXPECT_EQ(ShowHex(bytes), ShowHex(Hex(c.bytes)));
    } else {
      EXPECT_TRUE(o.failed);
      EXPECT_EQ(o.message, c.message);
      EXPECT_EQ(o.line, 1);
    }
  }
};

// kOutOfRange is the message for a plain value past its kind's limit, and kFlagOutOfRange for an
// @-marked flag number past its limit, as "let 300 1" and "let @300 1" show.
const char kOutOfRange[] = "Par\xA0metro fuera de rango";
const char kFlagOutOfRange[] = "N\xA3mero de flag fuera de rango";

TEST_F(EncodeTest, ByteAndWordKindsPlainAndIndirect) {
  // Each parameter is written as an indirection byte (00 plain, 01 after @) followed by its value,
  // so "let 1 @1" ends 00 01 01 01. Negative values wrap: -1 gives FF, and "mes -70000" gives
  // -70000 + 2 × 65536 = 61072 = 0xEE90, stored low byte first as 90 EE. Extra parameters and
  // repeated spaces are ignored, and $1f is read as hex 1F.
  const Case cases[] = {
      {"let 1 2", "9B 00 00 01 00 02", nullptr},
      {"let 1 @1", "9B 00 00 01 01 01", nullptr},
      {"let 255 0", "9B 00 00 FF 00 00", nullptr},
      {"let 300 1", nullptr, kOutOfRange},
      {"let @300 1", nullptr, kFlagOutOfRange},
      {"let -1 0", "9B 00 00 FF 00 00", nullptr},
      {"let 1 $1f", "9B 00 00 01 00 1F", nullptr},
      {"let 1 2 3 4", "9B 00 00 01 00 02", nullptr},
      {"let   1    2", "9B 00 00 01 00 02", nullptr},
      // kind 2: plain up to 254, a flag number up to 255
      {"place 1 254", "2B 00 00 01 00 FE", nullptr},
      {"place 1 255", nullptr, kOutOfRange},
      {"place 1 @255", "2B 00 00 01 01 FF", nullptr},
      {"place 1 @256", nullptr, kFlagOutOfRange},
      // kind 3: two bytes; the constant x is -1 and resolves to 65535
      {"mes 65535", "4B 00 00 FF FF", nullptr},
      {"mes 65536", nullptr, kOutOfRange},
      {"mes x", "4B 00 00 FF FF", nullptr},
      {"mes -1", "4B 00 00 FF FF", nullptr},
      {"mes @255", "4B 00 01 FF 00", nullptr},
      {"mes @256", nullptr, kFlagOutOfRange},
      {"mes -70000", "4B 00 00 90 EE", nullptr},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(EncodeTest, SmallRangeKinds) {
  // The second parameter of setbit is checked against 15 even when it is indirect, yet -3 passes
  // and is stored as FD. Display takes only 0 or 1, and its message differs between the process
  // and macro dialects.
  const Case cases[] = {
      {"setbit 1 15", "17 00 00 01 00 0F", nullptr},
      {"setbit 1 16", nullptr, "N\xA3mero de bit fuera de rango"},
      {"setbit 1 @16", nullptr, "N\xA3mero de bit fuera de rango"},
      {"setbit 1 -3", "17 00 00 01 00 FD", nullptr},
      {"chance 99", "12 00 00 63", nullptr},
      {"chance 100", nullptr, "Porcentaje fuera de rango"},
      {"indon 15", "B2 00 00 0F", nullptr},
      {"indon 16", nullptr, "N\xA3mero de indicador fuera de rango"},
      {"display 1", "7B 00 00 01", nullptr},
      {"display @0", "7B 00 01 00", nullptr},
      {"display 2", nullptr, "S\xA2lo se permite 0 \xA2 1 como par\xA0metro"},
      {"display 2", nullptr, "S\xA2lo pueden tener 0 \xA2 1 como par\xA0metro", Dialect::kMacro},
      {"setind 3 1", "B6 00 00 03 00 01", nullptr},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(EncodeTest, KindSevenLooksAtTheLowByteAndNamesWhatTheCodeHolds) {
  // Kind 7 checks only the value's low byte: 260 becomes 04 and -255 becomes 01, both accepted,
  // while 0, 5 and 256 (low byte 00) fail. Each command family gets its own message, and an
  // indirect value such as "freeicon @9" is checked too.
  const Case cases[] = {
      {"push 260 9", "19 00 00 04 00 09", nullptr},
      {"push -255 9", "19 00 00 01 00 09", nullptr},
      {"push 0 1", nullptr, "N\xA3mero de pila err\xA2neo"},
      {"push 5 1", nullptr, "N\xA3mero de pila err\xA2neo"},
      {"push 256 1", nullptr, "N\xA3mero de pila err\xA2neo"},
      {"enqueue 0 1", nullptr, "N\xA3mero de cola err\xA2neo"},
      {"queuelen 4 1", "36 00 00 04 00 01", nullptr},
      {"inset 5 1", nullptr, "N\xA3mero de conjunto err\xA2neo"},
      {"copyset 1 0", nullptr, "N\xA3mero de conjunto err\xA2neo"},
      {"saveat 0", nullptr, "SAVEAT/BACKAT,par\xA0metro ha de estar en rango 0-4"},
      {"backat 4", "39 00 00 04", nullptr},
      {"loadicon 0 3", nullptr, "Buffer de icono err\xA2neo"},
      {"drawicon 5 1 1", nullptr, "Buffer de icono err\xA2neo"},
      {"freeicon @9", nullptr, "Buffer de icono err\xA2neo"},
      {"freeicon 2", "C8 00 00 02", nullptr},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(EncodeTest, OptionalLastParameterAndNames) {
  // A missing last parameter is written as zero, so "pause" gives the same bytes as "pause 0"
  // would. A name is written as its length byte followed by exactly five bytes: its first five
  // characters, zero-padded when shorter. The 20-character name records 10, that is 16, and a
  // token of digits such as "12" is taken as a name here.
  const Case cases[] = {
      {"pause", "3A 00 00 00 00", nullptr},
      {"pause 5", "3A 00 00 05 00", nullptr},
      {"cls", "3B 00 00 00", nullptr},
      {"anykey 9", "E9 00 00 09", nullptr},
      {"scroll", "AC 00 00 00", nullptr},
      {"fade 2", "AE 00 00 02", nullptr},
      // names: real length, then the first 5 characters
      {"jump principal", "6B 00 00 09 70 72 69 6E 63", nullptr},
      {"label principal", "6C 00 00 09 70 72 69 6E 63", nullptr},
      {"label bucle", "6C 00 00 05 62 75 63 6C 65", nullptr},
      {"jump ab", "6B 00 00 02 61 62 00 00 00", nullptr},
      {"jump abcdefghijklmnopqrst", "6B 00 00 10 61 62 63 64 65", nullptr},
      {"jump 12", "6B 00 00 02 31 32 00 00 00", nullptr},
      {"jump @fin", nullptr, "La instrucci\xA2n no admite indirecci\xA2n en par\xA0metro 1"},
      // parameter 3 may be indirect even when 1 may not
      {"jeq fin 1 @2", "87 00 00 03 66 69 6E 00 00 00 01 01 02", nullptr},
      {"label fin", "6C 00 00 03 66 69 6E 00 00", nullptr},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(EncodeTest, NamesResolveInOrder) {
  // Limite is defined twice, and the first value, 10, is the one used: "let 1 limite" expects 0A.
  ctx_.locals.Add("limite = 10");
  ctx_.locals.Add("limite = 20");
  ctx_.locals.Add("coger = 99");
  const Case cases[] = {
      {"let 1 objetos", "9B 00 00 01 00 0C", nullptr},
      {"let 1 limite", "9B 00 00 01 00 0A", nullptr},
      {"let 1 coger", "9B 00 00 01 00 63", nullptr},   // local before verb
      {"let 1 tomar", "9B 00 00 01 00 14", nullptr},   // verb
      {"let 1 mirar", "9B 00 00 01 00 1E", nullptr},   // verb before noun
      {"let 1 llave", "9B 00 00 01 00 05", nullptr},   // noun
      {"let 1 llaves", "9B 00 00 01 00 05", nullptr},  // words compare 5 letters
      {"let 1 con", "9B 00 00 01 00 02", nullptr},     // third list
      {"let @objetos 2", "9B 00 01 0C 00 02", nullptr},
      {"mes x", "4B 00 00 FF FF", nullptr},
      {"let 1 nada", nullptr, "Constante desconocida: nada"},
      {"let 1 @nada", nullptr, "Constante desconocida: nada"},
      {"let 1 12345678901234567890", nullptr, "Constante desconocida: 1234567890123456"},
      {"let 1", nullptr, "Falta par\xA0metro requerido"},
      {"let", nullptr, "Falta par\xA0metro requerido"},
      {"let 1      ", nullptr, "Falta par\xA0metro requerido"},
  };
  for (const Case& c : cases) Check(c);
}

TEST_F(EncodeTest, CommandWordsInProcessesAndMacros) {
  const char kNotInMacro[] = "Instrucci\xA2n no permitida en una macro";
  // In processes an unknown word is reported shortened, "stackemptyx" as "stackempty" and
  // "sonidoalto2" as "sonidoalto", while macros report the whole word. Endmacro exists only in
  // macros, and the kNotInMacro commands are refused there. An empty line gives the message with
  // nothing after the colon.
  const Case cases[] = {
      {"notdone", "5E 00", nullptr},
      {"stackemptyx 1", nullptr, "Comando desconocido: stackempty"},
      {"stackemptyx 1", nullptr, "Comando desconocido: stackemptyx", Dialect::kMacro},
      {"sonidoalto2", nullptr, "Comando desconocido: sonidoalto"},
      {"sonidoalto2", nullptr, "Comando desconocido: sonidoalto2", Dialect::kMacro},
      {"stackempty 1", "1D 00 00 01", nullptr},
      {"endmacro", nullptr, "Comando desconocido: endmacro"},
      {"endmacro", "B8 00", nullptr, Dialect::kMacro},
      {"notdone", nullptr, kNotInMacro, Dialect::kMacro},
      {"done", nullptr, kNotInMacro, Dialect::kMacro},
      {"exit", nullptr, kNotInMacro, Dialect::kMacro},
      {"write {x}", nullptr, kNotInMacro, Dialect::kMacro},
      {"macro bucle", nullptr, kNotInMacro, Dialect::kMacro},
      {"#x=1", nullptr, "Comando desconocido: #x=1", Dialect::kMacro},
      {"\\nombre", nullptr, "Comando desconocido: \\nombre"},
      {"", nullptr, "Comando desconocido:"},
      // In macros the optional-last class lacks the macro call only.
      {"pause", "3A 00 00 00 00", nullptr, Dialect::kMacro},
  };
  for (const Case& c : cases) Check(c);
}

// A hand-made table: "d" on parameter 2, a fourth parameter whose kind is
// at position 5, and a kind that writes no value bytes.
TEST_F(EncodeTest, SignaturesOfAHandMadeTable) {
  // The table alternates a command-name line and a signature line, separated by CR LF. In the
  // expected bytes each command's first byte is its position in the table, from two at 00 to many
  // at 04.
  UseTable("two\r\n211-d\r\nfour\r\n411-7\r\nodd\r\n1x\r\nnone\r\n\r\nmany\r\n9\r\n");
  // "two @1 2" passes because only parameter 2 carries the "d". "four 1 2 3 9" fails the kind-7
  // check on its fourth parameter. "odd" still resolves its parameter but writes only the
  // indirection byte, and "none", whose signature line is empty, ignores both of its parameters.
  const Case cases[] = {
      {"two @1 2", "00 00 01 01 00 02", nullptr},
      {"two 1 @2", nullptr, "La instrucci\xA2n no admite indirecci\xA2n en par\xA0metro 2"},
      {"four 1 2 3 4", "01 00 00 01 00 02 00 03 00 04", nullptr},
      {"four 1 2 3 9", nullptr, "N\xA3mero de pila err\xA2neo"},
      {"four 1 2 3", nullptr, "Falta par\xA0metro requerido"},
      {"odd 77777", "02 00 00", nullptr},
      {"odd nada", nullptr, "Constante desconocida: nada"},
      {"none 1 2", "03 00", nullptr},
      {"many 1 2 3 4 5 6 7 8 9", "04 00 00 00 00 03 00 00 00 00 00 00", nullptr},
  };
  for (const Case& c : cases) Check(c);
}

}  // namespace
