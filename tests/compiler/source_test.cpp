// Source lines as the compiler reads them: comments, leading spaces, line
// counting, the 255-character cut, the end of the text, and the folding.
#include "source.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dbfiles.h"
#include "test_dir.h"

namespace {

using vxk::SourceReader;

struct Line {
  std::string text;
  int number;
  friend bool operator==(const Line&, const Line&) = default;
};

std::vector<Line> SourceLines(const std::string& bytes) {
  SourceReader r;
  r.OpenBytes(bytes);
  std::vector<Line> out;
  std::string line;
  while (r.ReadLine(&line)) out.push_back({line, r.line()});
  EXPECT_TRUE(line.empty());
  return out;
}

TEST(SourceReader, CommentsSpacesAndLineNumbers) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"blank and comment lines count", "\r\n; nota\r\n  let 1 2 ; x\r\n",
       {{"let 1 2 ", 3}}},
      {"only spaces go, tabs stay", "\t let\r\n   ;\r\n  \tx  \r\n", {{"\t let", 1}, {"\tx  ", 3}}},
      {"semicolon inside text", "write {Hola; amigo}\n", {{"write {Hola", 1}}},
      {"lone LF and CR LF mix", "a\nb\r\nc", {{"a", 1}, {"b", 2}, {"c", 3}}},
      {"Ctrl-Z ends the text", "a\r\n\x1A" "b\r\n", {{"a", 1}}},
      {"Ctrl-Z inside a line", "ab\x1A" "cd\r\n", {{"ab", 1}}},
      {"nothing", "", {}},
      {"first byte Ctrl-Z", "\x1A" "let\r\n", {}},
      {"trailing blank lines", "x\r\n\r\n\r\n", {{"x", 1}}},
  };
  for (const auto& c : cases) EXPECT_EQ(SourceLines(c.bytes), c.lines) << c.name;
}

// The first byte above 7Fh decides the encoding, and a Ctrl-Z ends the text
// that decides it, wherever they fall in the scan's 64-byte steps and in
// the read blocks.
TEST(SourceReader, EncodingDecidedAtEveryOffset) {
  for (size_t block : {size_t{64}, size_t{65024}}) {
    for (size_t at : {7u, 62u, 63u, 64u, 65u, 127u, 128u, 129u, 190u}) {
      const std::string before = "write {" + std::string(at - 7, 'a');
      struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> lines;
      } cases[] = {
          {"code page 850 letter", before + "\xA4}\r\n", {before + "\xA4}"}},
          {"UTF-8 letter", before + "\xC3\xB1}\r\n", {before + "\xA4}"}},
          {"UTF-8 behind a Ctrl-Z", before + "}\x1A\xC3\xB1\r\n", {before + "}"}},
          {"Ctrl-Z at the offset", before + "\x1A\xC3\xB1}\r\n", {before}},
          {"UTF-8, then a Ctrl-Z and no UTF-8", before + "\xC3\xB1}\r\n\x1A\xFF", {before + "\xA4}"}},
          {"code page 850, then a Ctrl-Z", before + "\xA4}\x1A\xC3\xB1\r\n", {before + "\xA4}"}},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", block " << block << ", offset " << at);
        SourceReader r(block);
        r.OpenBytes(c.bytes);
        std::vector<std::string> lines;
        std::string line;
        EXPECT_NO_THROW(while (r.ReadLine(&line)) lines.push_back(line));
        EXPECT_EQ(lines, c.lines);
      }
    }
  }
}

TEST(SourceReader, LinesAreCutTo255BeforeTheCommentIsLookedFor) {
  std::string long_line = "x" + std::string(253, 'a') + "b" + "c;def" + std::string(300, 'z');
  auto lines = SourceLines(long_line + "\r\nnext\r\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text.size(), 255u);
  EXPECT_EQ(lines[0].text.back(), 'b');
  EXPECT_EQ(lines[1], (Line{"next", 2}));

  // A line of exactly 255 characters keeps them all, whatever its line end.
  std::string exact(255, 'q');
  for (const char* end : {"\r\n", "\n", ""}) {
    auto got = SourceLines(exact + end);
    ASSERT_EQ(got.size(), 1u) << end;
    EXPECT_EQ(got[0].text, exact);
  }
}

TEST(SourceReader, EndOfTextAsTheCompilerTestsIt) {
  SourceReader r;
  std::string line;
  r.OpenBytes("\\NOMBRE\r\n");
  EXPECT_FALSE(r.AtEnd());
  EXPECT_TRUE(r.ReadLine(&line));
  EXPECT_TRUE(r.AtEnd()) << "the last line leaves the source at its end";

  r.OpenBytes("\\NOMBRE\r\n\r\n");
  EXPECT_TRUE(r.ReadLine(&line));
  EXPECT_FALSE(r.AtEnd()) << "a blank line is still to come";
  EXPECT_FALSE(r.ReadLine(&line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(r.line(), 2);
  EXPECT_TRUE(r.AtEnd());

  r.OpenBytes("x\r\n\x1A\x1A");
  EXPECT_TRUE(r.ReadLine(&line));
  EXPECT_TRUE(r.AtEnd());

  // Bytes behind the Ctrl-Z are no text: they never make the source UTF-8
  // (U+FEFF there has no code page 850 form and would be an error).
  r.OpenBytes("ab\r\n\x1A \xEF\xBB\xBF");
  EXPECT_TRUE(r.ReadLine(&line));
  EXPECT_EQ(line, "ab");
  EXPECT_NO_THROW(EXPECT_FALSE(r.ReadLine(&line)));

  // A byte order mark split by the read block is still the mark.
  SourceReader small(2);
  small.OpenBytes("\xEF\xBB\xBF\nr");
  EXPECT_TRUE(small.ReadLine(&line));
  EXPECT_EQ(line, "r");
  EXPECT_EQ(small.line(), 2);

  // A UTF-8 file that is only its byte order mark holds no line at all.
  r.OpenBytes("\xEF\xBB\xBF");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_FALSE(r.ReadPhysicalLine(&line));
  EXPECT_EQ(r.line(), 0);
}

TEST(SourceReader, PhysicalLinesAreTakenUnchanged) {
  SourceReader r;
  r.OpenBytes("write {a ; b\r\n  c ;d}\r\n\r\n");
  std::string line;
  ASSERT_TRUE(r.ReadLine(&line));
  EXPECT_EQ(line, "write {a ");
  ASSERT_TRUE(r.ReadPhysicalLine(&line));
  EXPECT_EQ(line, "  c ;d}");
  ASSERT_TRUE(r.ReadPhysicalLine(&line));
  EXPECT_EQ(line, "");
  EXPECT_EQ(r.line(), 3);
  EXPECT_FALSE(r.ReadPhysicalLine(&line));
  EXPECT_EQ(r.line(), 3);
}

// Every block size puts the block ends somewhere else: a line that ends
// exactly at a block end, a CR and its LF in two blocks, a Ctrl-Z in a
// comment, lines of 255 and 256 characters, a last line without an end.
TEST(SourceReader, LinesAtBlockEdges) {
  const std::string l255 = "y" + std::string(253, 'q') + "z";
  const std::string l256 = l255 + "!";
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<Line> lines;
  } cases[] = {
      {"line end at a block end", "abcdefg\nabcdefgh\n  ij\r\n", {{"abcdefg", 1}, {"abcdefgh", 2}, {"ij", 3}}},
      {"CR LF in two blocks", "abcdef\r\nxy\r\n\r\nz\r\n", {{"abcdef", 1}, {"xy", 2}, {"z", 4}}},
      {"Ctrl-Z in a comment", "let 1 ;no\x1A" "ta\r\nlet 2\r\n", {{"let 1 ", 1}}},
      {"comment across blocks", "  ab ; long comment ;; here\r\ncd\r\n", {{"ab ", 1}, {"cd", 2}}},
      {"255 characters", l255 + "\r\nnext", {{l255, 1}, {"next", 2}}},
      {"256 characters", l256 + "\r\nnext", {{l255, 1}, {"next", 2}}},
      {"256 with a comment after the cut", l255 + ";x\r\n", {{l255, 1}}},
      {"last line without an end", "uno\r\n   dos", {{"uno", 1}, {"dos", 2}}},
      {"last line only a comment", "uno\r\n; fin", {{"uno", 1}}},
  };
  for (const auto& c : cases) {
    for (size_t block : {1u, 2u, 3u, 5u, 7u, 8u, 9u, 13u, 16u, 17u, 31u, 64u, 255u, 256u, 257u, 65536u}) {
      SourceReader r(block);
      r.OpenBytes(c.bytes);
      std::vector<Line> got;
      std::string_view view;
      while (r.ReadLine(&view)) got.push_back({std::string(view), r.line()});
      EXPECT_EQ(got, c.lines) << c.name << ", blocks of " << block;
      // Physical lines at the same edges: the same count, nothing lost.
      SourceReader p(block);
      p.OpenBytes(c.bytes);
      SourceReader whole;
      whole.OpenBytes(c.bytes);
      std::string a, b;
      while (whole.ReadPhysicalLine(&a)) {
        ASSERT_TRUE(p.ReadPhysicalLine(&b)) << c.name << ", blocks of " << block;
        EXPECT_EQ(a, b) << c.name << ", blocks of " << block;
      }
      EXPECT_FALSE(p.ReadPhysicalLine(&b)) << c.name;
    }
  }
}

class SourceFileTest : public TempDirTest {};

TEST_F(SourceFileTest, LinesAcrossReadBlocks) {
  // Lines of about 100 characters, so line ends fall on every position
  // around the 64 KiB read blocks; one long line straddles a block end, and
  // every third line is indented with a comment.
  std::string bytes;
  std::vector<std::string> physical, logical;
  for (int i = 0; i < 1400; ++i) {
    std::string l = std::to_string(i) + std::string(96 - std::to_string(i).size(), 'k') + "  ";
    std::string p = l;
    if (i % 3 == 1) p = "   " + l + ";nota " + std::to_string(i);
    if (i == 655) p = l = std::string(1000, 'L');
    physical.push_back(p.substr(0, 255));
    logical.push_back(l.substr(0, 255));
    bytes += p + (i % 2 ? "\r\n" : "\n");
  }
  WriteRaw("BIG.VXR", bytes);
  SourceReader r;
  ASSERT_EQ(r.Open("BIG.VXR"), 0);
  std::string line;
  for (size_t i = 0; i < physical.size(); ++i) {
    ASSERT_TRUE(r.ReadPhysicalLine(&line)) << i;
    ASSERT_EQ(line, physical[i]) << i;
  }
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.line(), 1400);

  ASSERT_EQ(r.Open("BIG.VXR"), 0);
  for (size_t i = 0; i < logical.size(); ++i) {
    ASSERT_TRUE(r.ReadLine(&line)) << i;
    ASSERT_EQ(line, logical[i]) << i;
    ASSERT_EQ(r.line(), i + 1);
  }
  EXPECT_FALSE(r.ReadLine(&line));
}

TEST(Folding, SpanishFoldingTable) {
  const std::pair<uint8_t, uint8_t> changed[] = {
      {'A', 'a'}, {'Z', 'z'},   {0xA5, 0xA4}, {0x80, 0x87}, {0xA0, 'a'}, {0x82, 'e'},
      {0x90, 'e'}, {0xA1, 'i'}, {0xA2, 'o'},  {0xA3, 'u'},  {0x81, 'u'}, {0x9A, 'u'},
  };
  for (auto [from, to] : changed) EXPECT_EQ(vxk::kFoldTable[from], to) << int(from);
  for (int b = 0; b < 256; ++b) {
    bool listed = false;
    for (auto [from, to] : changed) listed |= from == b;
    listed |= b >= 'A' && b <= 'Z';
    if (!listed) {
      EXPECT_EQ(vxk::kFoldTable[b], b) << b;
    }
  }
  // Á, Í, Ó, Ú (B5, D6, E0, E9), ñ, ç and the lower-case letters stay.
  for (int b : {0xB5, 0xD6, 0xE0, 0xE9, 0xA4, 0x87, int('a'), int('@'), int(' ')})
    EXPECT_EQ(vxk::kFoldTable[b], b);

  std::string s = "WRITE {Caf\x90 Ni\xA5o}";
  vxk::FoldPrefix(&s, 5);
  EXPECT_EQ(s, "write {Caf\x90 Ni\xA5o}");
  vxk::FoldText(&s);
  EXPECT_EQ(s, "write {cafe ni\xA4o}");
}

}  // namespace
