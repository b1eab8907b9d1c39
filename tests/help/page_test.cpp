// The help file rules without a screen: look-up, page measurement and checks,
// link texts and the moves between links.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "help/page.h"

namespace help {
namespace {

// Builds an index image with one record per pair, in the given order. Each record ends ten bytes
// after its start, so with the starts 10 apart used below record k spans bytes 10k to 10k+10.
// Record numbers returned by the look-up are positions in this list.
std::vector<uint8_t> Index(std::initializer_list<std::pair<std::string, int>> names) {
  pc::ByteWriter w;
  for (const auto& [name, start] : names) {
    IndexRecord r;
    r.start = start;
    r.name.Assign(name);
    r.end = start + 10;
    WriteIndexRecord(w, r);
  }
  return w.bytes();
}

// Bytes and Size turn a std::string into the pointer and int length that MeasurePage, CheckPage
// and PageLinks take.
const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
int Size(const std::string& s) { return static_cast<int>(s.size()); }

// The expected bytes give the 17-byte record: start as little-endian 32 bits (0x01020304 is 04 03
// 02 01), a length byte, eight name bytes padded with zeros, then end as little-endian 32 bits,
// where -2 is FE FF FF FF. That is 4 + 1 + 8 + 4 bytes. Reading the bytes back must give the same
// three fields.
TEST(HelpIndex, RecordIsSeventeenBytesFieldByField) {
  IndexRecord r;
  r.start = 0x01020304;
  r.name.Assign("EDITOR");
  r.end = -2;
  pc::ByteWriter w;
  WriteIndexRecord(w, r);
  const std::vector<uint8_t> expected = {0x04, 0x03, 0x02, 0x01, 6,   'E', 'D', 'I', 'T',
                                         'O',  'R',  0,    0,    0xFE, 0xFF, 0xFF, 0xFF};
  EXPECT_EQ(w.bytes(), expected);
  pc::ByteReader rd(w.bytes());
  IndexRecord back;
  ReadIndexRecord(rd, &back);
  EXPECT_EQ(back.start, 0x01020304);
  EXPECT_EQ(back.end, -2);
  EXPECT_EQ(back.name.view(), "EDITOR");
}

// ResolveTopic changes the topic in place, upper-casing and shortening it, so each case checks
// both the record returned and the text left behind. For example, "letra" becomes "LETRA", then
// "LETR", then "LET", and stops at record 4, the first of the two LET records.
TEST(HelpIndex, LookUpCases) {
  const auto index = Index({{"PRINCIPA", 0}, {"EDITOR", 10}, {"NOTFOUND", 20}, {"MENUPROC", 30},
                            {"LET", 40}, {"LET", 50}, {"SONIDOAL", 60}});
  struct Case {
    std::string asked;
    std::string reached;
    int record;
  } cases[] = {
      {"principal", "PRINCIPA", 0},  // nine characters: one shortening step
      {"Editor", "EDITOR", 1},
      {"q", "NOTFOUND", 2},          // one unknown character: straight to NOTFOUND
      {"MENUPROC", "MENUPROC", 3},
      {"let", "LET", 4},             // the first record that names it wins
      {"letra", "LET", 4},           // longest indexed prefix
      {"sonidoalto", "SONIDOAL", 6},
      {"menu", "NOTFOUND", 2},       // a prefix of an indexed name is not that name
      {"\xA4" "ADE", "NOTFOUND", 2}, // only a-z are upper-cased; ñ stays
  };
  for (const auto& c : cases) {
    Topic t(c.asked);
    EXPECT_EQ(ResolveTopic(index.data(), index.size(), t), c.record) << c.asked;
    EXPECT_EQ(t.view(), c.reached) << c.asked;
  }
}

// ShortenTopic drops one character, nine to eight here. A one-character topic becomes NOTFOUND
// instead of empty. UpperTopic changes only a to z and leaves the byte 0xA4 as it was.
TEST(HelpIndex, ShorteningSteps) {
  Topic t("PRINCIPAL");
  ShortenTopic(t);
  EXPECT_EQ(t.view(), "PRINCIPA");
  t.Assign("X");
  ShortenTopic(t);
  EXPECT_EQ(t.view(), "NOTFOUND");
  t.Assign("abc\xA4z");
  UpperTopic(t);
  EXPECT_EQ(t.view(), "ABC\xA4Z");
}

// With no NOTFOUND record, shortening still ends on NOTFOUND, and the look-up returns -1 there
// instead of shortening again.
TEST(HelpIndex, WithoutNotFoundTheLookUpSettles) {
  const auto index = Index({{"EDITOR", 0}});
  Topic t("zz");
  EXPECT_EQ(ResolveTopic(index.data(), index.size(), t), -1);
  EXPECT_EQ(t.view(), "NOTFOUND");
}

// Byte 4 is the first record's length byte, which follows the 4-byte start. Raising it to 12 stops
// that record from matching. The second record fills bytes 17 to 33, so an image one byte short
// cuts it, and FindTopic skips it. A zero size finds nothing.
TEST(HelpIndex, HostileAndPartialRecords) {
  auto index = Index({{"EDITOR", 0}, {"ABC", 10}});
  // A length byte above 8 never matches, even a topic of those 8 bytes.
  index[4] = 12;
  Topic editor("EDITOR");
  EXPECT_EQ(FindTopic(index.data(), index.size(), editor), -1);
  // A record cut short at the end of the file is not read.
  Topic abc("ABC");
  EXPECT_EQ(FindTopic(index.data(), index.size(), abc), 1);
  EXPECT_EQ(FindTopic(index.data(), index.size() - 1, abc), -1);
  EXPECT_EQ(FindTopic(index.data(), 0, abc), -1);
}

// w counts CR and LF, so 10 + 2 = 12, and L is n + 2 = 5. The figures here and in the viewer tests
// fit x0 = (81 - w) / 2 and y0 = (25 - L) / 2, with integer division: (81 - 12) / 2 = 34 and (25 -
// 5) / 2 = 10. The final 0x1A is the page's last byte, which is never examined.
TEST(HelpPage, MeasureExampleThreeLinesOfTen) {
  const std::string page = "0123456789\r\n"
                           "abcdefghij\r\n"
                           "ABCDEFGHIJ\r\n"
                           "\x1A";
  const PageMeasure m = MeasurePage(Bytes(page), Size(page));
  EXPECT_EQ(m.n, 3);
  EXPECT_EQ(m.w, 12);
  EXPECT_EQ(m.L, 5);
  EXPECT_EQ(m.x0, 34);
  EXPECT_EQ(m.y0, 10);
}

// Width counts every byte of a line, link bars and CR included, so "|AB|\r\n" is 6 wide. A line
// counts only once its LF is examined, and the last byte is never examined, so "abc\n" has no
// lines.
TEST(HelpPage, MeasureCountsMarksButNotTheLastByteNorALastLineWithoutLf) {
  struct Case {
    std::string page;
    int n, w;
  } cases[] = {
      {"|AB|\r\nx", 1, 6},                 // link marks and CR count
      {"ab\nabcdefghijklmnop", 1, 3},       // last line without LF does not count
      {"abc\n", 0, 0},                      // the final LF is the unexamined byte
      {"", 0, 0},
      {"\n\n\n\n.", 4, 1},
  };
  for (const auto& c : cases) {
    const PageMeasure m = MeasurePage(Bytes(c.page), Size(c.page));
    EXPECT_EQ(m.n, c.n) << c.page;
    EXPECT_EQ(m.w, c.w) << c.page;
  }
}

// Each of the count lines is exactly width bytes, CR and LF included. The closing "." is the
// unexamined last byte.
std::string Lines(int count, int width) {
  std::string s;
  for (int i = 0; i < count; ++i) s += std::string(width - 2, 'x') + "\r\n";
  return s + ".";
}

// Puts count links of the form "|L|" on lines of ten, so the widest line is 9 × 4 + 5 = 41 bytes.
// That keeps the link limit apart from the width limit.
std::string Links(int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += "|L|" + std::string(i % 10 == 9 ? "\r\n" : " ");
  return s + "\r\n.";
}

TEST(HelpPage, ChecksAtTheirLimits) {
  struct Case {
    std::string name;
    std::string page;
    PageFault fault;
  } cases[] = {
      {"1500 bytes", std::string(1499, 'a') + ".", PageFault::kNone},
      {"1501 bytes", std::string(1500, 'a') + ".", PageFault::kTooLong},
      {"30 links", Links(30), PageFault::kNone},
      {"31 links", Links(31), PageFault::kTooManyLinks},
      {"74 wide", Lines(3, 74), PageFault::kNone},
      {"75 wide", Lines(3, 75), PageFault::kTooWide},
      {"23 high", Lines(21, 10), PageFault::kNone},
      {"24 high", Lines(22, 10), PageFault::kTooTall},
      {"unclosed", "see |EDITOR\r\n.", PageFault::kUnclosedLink},
      {"closed only by the last byte", "|EDITOR|", PageFault::kUnclosedLink},
      {"bar pair", "a || b\r\n.", PageFault::kNone},
      {"bar opening at the last examined byte", "ab|.", PageFault::kUnclosedLink},
      {"bar as the unexamined last byte", "ab|", PageFault::kNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckPage(Bytes(c.page), Size(c.page)), c.fault) << c.name;
  }
}

// "||" gives no link. Link text keeps at most 20 characters, and LinkTarget takes the first 8 of
// them, so "Procesos y macros del juego" leads to "Procesos". Texts of 8 characters or fewer, such
// as EDITOR, lead to themselves.
TEST(HelpPage, LinkTextsAndTargets) {
  const std::string page = "a || b |EDITOR| c\r\n|Procesos y macros del juego|\r\n.";
  const LinkTable t = PageLinks(Bytes(page), Size(page));
  ASSERT_EQ(t.count, 2);
  EXPECT_EQ(t.links[0].text.view(), "EDITOR");
  EXPECT_EQ(t.links[1].text.view(), "Procesos y macros de");  // 20 kept
  EXPECT_EQ(LinkTarget(t.links[1]).view(), "Procesos");       // 8 lead
  EXPECT_EQ(LinkTarget(t.links[0]).view(), "EDITOR");
}

// Links on a grid: (column, row) in page order.
LinkTable Grid(std::initializer_list<std::pair<int, int>> places) {
  // Sets only column and row, in the order given, and that order is the link order the move
  // functions step through.
  LinkTable t;
  for (const auto& [column, row] : places) {
    t.links[t.count].column = column;
    t.links[t.count].row = row;
    ++t.count;
  }
  return t;
}

// Wrapping moves go from the last link to the first and from the first to the last. Stopping moves
// stay put at either end. With a single link, both wrapping moves return link 0.
TEST(HelpLinks, SidewaysMoves) {
  const LinkTable t = Grid({{1, 1}, {10, 1}, {5, 2}});
  struct Case {
    const char* key;
    int (*move)(const LinkTable&, int);
    int from, to;
  } cases[] = {
      {"Tab", NextLinkWrapping, 0, 1},       {"Tab on the last", NextLinkWrapping, 2, 0},
      {"Right", NextLinkStopping, 1, 2},     {"Right on the last", NextLinkStopping, 2, 2},
      {"Shift+Tab", PreviousLinkWrapping, 1, 0},
      {"Shift+Tab on the first", PreviousLinkWrapping, 0, 2},
      {"Left", PreviousLinkStopping, 2, 1},  {"Left on the first", PreviousLinkStopping, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.move(t, c.from), c.to) << c.key;
  const LinkTable one = Grid({{3, 3}});
  EXPECT_EQ(NextLinkWrapping(one, 0), 0);
  EXPECT_EQ(PreviousLinkWrapping(one, 0), 0);
}

// Up and down go to the nearest row in that direction that has links, and take the link with the
// closest column. On a tie, down picks the left one and up picks the right one. From link 1 at
// column 20, row 3 has columns 10 and 30, both 10 away, so down gives link 3. With no such row,
// the index stays the same.
TEST(HelpLinks, UpAndDownTakeTheNearestColumn) {
  //   row 1: links 0 (col 1), 1 (col 20), 2 (col 40)
  //   row 3: links 3 (col 10), 4 (col 30), 5 (col 50)
  //   row 4: link 6 (col 30)
  //   row 6: links 7 (col 25), 8 (col 35)
  const LinkTable t = Grid({{1, 1}, {20, 1}, {40, 1}, {10, 3}, {30, 3}, {50, 3}, {30, 4},
                            {25, 6}, {35, 6}});
  struct Case {
    const char* what;
    bool down;
    int from, to;
  } cases[] = {
      {"down from col 1 to col 10", true, 0, 3},
      {"down from col 20: 10 and 30 tie, the left wins", true, 1, 3},
      {"down from col 40: 30 and 50 tie, the left wins", true, 2, 4},
      {"down skips to the next row with links", true, 5, 6},
      {"down from col 30: 25 and 35 tie, the left wins", true, 6, 7},
      {"down on the last row stays", true, 8, 8},
      {"up from row 6 col 25 reaches the single link of row 4", false, 7, 6},
      {"up from col 30 on row 4", false, 6, 4},
      {"up from col 30: 20 and 40 tie, the right wins", false, 4, 2},
      {"up from col 10", false, 3, 0},
      {"up on the first row stays", false, 1, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.down ? LinkBelow(t, c.from) : LinkAbove(t, c.from), c.to) << c.what;
  }
}

}  // namespace
}  // namespace help
