#include "pc/bytes.h"

#include <gtest/gtest.h>

#include "pc/cp850.h"

namespace {

TEST(Bytes, LittleEndianRoundTripAndShortReads) {
  pc::ByteWriter w;
  w.U8(0x12);
  w.U16(0x3456);
  w.U32(0x789ABCDE);
  EXPECT_EQ(w.bytes(), (std::vector<uint8_t>{0x12, 0x56, 0x34, 0xDE, 0xBC, 0x9A, 0x78}));
  pc::ByteReader r(w.bytes());
  EXPECT_EQ(r.U8(), 0x12);
  EXPECT_EQ(r.U16(), 0x3456);
  EXPECT_FALSE(r.short_read());
  EXPECT_EQ(r.U32(), 0x789ABCDEu);
  EXPECT_EQ(r.U16(), 0);  // past the end: zeros, never a read out of bounds
  EXPECT_TRUE(r.short_read());
}

TEST(Bytes, PStringCutsPadsAndIgnoresBytesBehindTheLength) {
  pc::PString<8> s("NORMALFONT");
  EXPECT_EQ(s.view(), "NORMALFO");
  pc::ByteWriter w;
  pc::PString<4>("AB").Write(w);
  EXPECT_EQ(w.size(), 5u);
  EXPECT_EQ(w.bytes()[0], 2);
  // A hostile length byte above the capacity never reaches past the field.
  std::vector<uint8_t> raw = {200, 'a', 'b', 'c', 'd', 'X'};
  pc::ByteReader r(raw);
  pc::PString<4> t;
  t.Read(r);
  EXPECT_EQ(t.view(), "abcd");
  EXPECT_EQ(r.U8(), 'X');
}

TEST(Cp850, GlyphsAndFolding) {
  struct Case {
    uint8_t byte;
    const char* utf8;
  } cases[] = {{0x0F, "\xE2\x98\xBC"}, {0x18, "\xE2\x86\x91"}, {0x19, "\xE2\x86\x93"},
               {0x1B, "\xE2\x86\x90"}, {0x1E, "\xE2\x96\xB2"}, {0x1F, "\xE2\x96\xBC"},
               {0xA4, "\xC3\xB1"},     {0xA5, "\xC3\x91"},     {0xC9, "\xE2\x95\x94"},
               {0xDB, "\xE2\x96\x88"}, {0xB1, "\xE2\x96\x92"}, {0xE1, "\xC3\x9F"},
               {'A', "A"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(pc::cp850::ToUtf8(c.byte), c.utf8) << int{c.byte};
    EXPECT_EQ(pc::cp850::FromCodePoint(0) , 0);
    std::string back;
    EXPECT_EQ(pc::cp850::FromUtf8(c.utf8, &back), 0);
    EXPECT_EQ(back, std::string(1, static_cast<char>(c.byte)));
  }
  EXPECT_EQ(pc::cp850::DosUpper("a\xA4\x82z1"), "A\xA5\x90Z1");  // añéz1
  std::string out;
  EXPECT_EQ(pc::cp850::FromUtf8("\xE2\x82\xAC\xFF", &out), 2);  // € has no CP850 form
  EXPECT_EQ(out, "??");
}

// One rule tells an editor's UTF-8 from code page 850 for sources,
// definitions and walkthroughs alike.
TEST(Cp850, EditorTextsInEitherForm) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string cp850;  // the text after; unchanged when a fault is told
    int fault_line = 0, fault_column = 0;
  };
  const Case cases[] = {
      {"ASCII", "coger llave\n", "coger llave\n"},
      {"UTF-8", "jard\xC3\xADn\n", "jard\xA1n\n"},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBFjard\xC3\xADn", "jard\xA1n"},
      {"a byte order mark alone", "\xEF\xBB\xBF", ""},
      {"code page 850", "jard\xA1n \xA4u", "jard\xA1n \xA4u"},
      {"mixed: invalid UTF-8 is code page 850", "s\xA2tano\ns\xC3\xB3tano", "s\xA2tano\ns\xC3\xB3tano"},
      {"overlong form: code page 850", "\xC0\xAF", "\xC0\xAF"},
      {"a character without a form", "a\nbb \xE2\x82\xAC", "a\nbb \xE2\x82\xAC", 2, 4},
      {"a screen glyph below 80h is no form", "\xE2\x86\x92", "\xE2\x86\x92", 1, 1},
  };
  for (const Case& c : cases) {
    std::string text = c.bytes;
    auto fault = pc::cp850::EditorTextToCp850(&text);
    EXPECT_EQ(text, c.cp850) << c.what;
    EXPECT_EQ(fault ? fault->line : 0, c.fault_line) << c.what;
    EXPECT_EQ(fault ? fault->column : 0, c.fault_column) << c.what;
  }
  // In a code page 850 text, a stretch typed in UTF-8 is found where it starts.
  auto stretch = pc::cp850::FirstUtf8Stretch("s\xA2tano\n! s\xC3\xB3tano");
  ASSERT_TRUE(stretch.has_value());
  EXPECT_EQ(stretch->line, 2);
  EXPECT_EQ(stretch->column, 4);
  EXPECT_FALSE(pc::cp850::FirstUtf8Stretch("jard\xA1n \xA4\xA0").has_value());
}

}  // namespace
