// Plain-text play's edges: input bytes to CP850 lines, CP850 text to the
// locale's bytes.
#include "pc/plain.h"

#include <gtest/gtest.h>

namespace {

using pc::plain::Charset;

// The splitter is fed each case both whole and one byte at a time. A line with more than 8
// characters keeps only its first 8 and is flagged cut, and the rest of that line up to its LF is
// dropped. So 1000 x's give eight x's marked true, and the next line "ok" follows.
TEST(PlainTest, LinesFromInputBytes) {
  struct Case {
    const char* what;
    std::string input;
    Charset charset;
    std::vector<std::string> lines;  // CP850
    // Each flag lines up with the line at the same index in lines.
    std::vector<bool> cut;
  };
  const Case cases[] = {
      {"LF and CR LF", "mira\r\nnorte\n", Charset::kUtf8, {"mira", "norte"}, {false, false}},
      {"the last line without LF", "mira\nnor", Charset::kUtf8, {"mira", "nor"}, {false, false}},
      {"an empty line", "\n", Charset::kUtf8, {""}, {false}},
      {"UTF-8 accents", "ca\xc3\xb1" "a\n", Charset::kUtf8, {"ca\xa4" "a"}, {false}},
      {"Latin-1 accents", "ca\xf1" "a\n", Charset::kLatin1, {"ca\xa4" "a"}, {false}},
      {"invalid UTF-8 and no CP850 form", "\xff\xe2\x82\xac!\n", Charset::kUtf8, {"??" "!"}, {false}},
      {"controls as blanks", std::string("a\0b\x1b\tc\x7f\n", 8), Charset::kUtf8, {"a b  c "}, {false}},
      {"a long line cut", std::string(1000, 'x') + "\nok\n", Charset::kUtf8, {std::string(8, 'x'), "ok"}, {true, false}},
      {"cut in the middle of a character", "\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\n",
       Charset::kUtf8, {std::string(8, '\xa4')}, {true}},
  };
  for (const Case& c : cases) {
    // Whole, and one byte at a time: the same lines.
    for (size_t chunk : {c.input.size(), size_t{1}}) {
      pc::plain::LineSplitter s(8, c.charset);
      for (size_t at = 0; at < c.input.size(); at += chunk)
        s.Feed(reinterpret_cast<const uint8_t*>(c.input.data()) + at, std::min(chunk, c.input.size() - at));
      // End() is what returns a last line that has no LF, as in "mira\nnor".
      s.End();
      std::vector<std::string> got;
      std::vector<bool> cut;
      std::string line;
      bool was_cut = false;
      // Next() yields lines in order and returns false once none are left.
      while (s.Next(&line, &was_cut)) {
        got.push_back(line);
        cut.push_back(was_cut);
      }
      EXPECT_EQ(got, c.lines) << c.what << ", chunk " << chunk;
      EXPECT_EQ(cut, c.cut) << c.what << ", chunk " << chunk;
    }
  }
}

// Encode maps CP850 to the chosen charset. A character with no Latin-1 form becomes '?' there,
// while UTF-8 keeps it.
TEST(PlainTest, TextForTheReader) {
  struct Case {
    std::string cp850;
    std::string utf8, latin1;
  };
  const Case cases[] = {
      {"Est\xa0s aqu\xa1.\n", "Estás aquí.\n", "Est\xe1s aqu\xed.\n"},
      {"\xda\xc4\xbf\n\xb3x\xba\n\xc0\xcd\xd9", "+-+\n|x|\n+-+", "+-+\n|x|\n+-+"},  // frames as ASCII
      {"\xb0\xdb!", "  !", "  !"},                                             // shades and blocks
      {"\x1b[31m\a\r", " [31m  ", " [31m  "},                                   // nothing acts on a terminal
      {"\xd5", "ı", "?"},                                                      // no Latin-1 form
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pc::plain::Encode(c.cp850, Charset::kUtf8), c.utf8);
    EXPECT_EQ(pc::plain::Encode(c.cp850, Charset::kLatin1), c.latin1);
  }
}

}  // namespace
