// The help builder: what it writes for a page, and every page it refuses.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder.h"
#include "help/page.h"

namespace help::builder {
namespace {

// Parses page sources (UTF-8) and builds; the messages, empty when built.
std::vector<std::string> Build(const std::vector<std::string>& sources, HelpFiles* files = nullptr,
                               std::vector<std::string> required = {}) {
  // Each source is parsed under the name page<i>; refused pages are dropped with their messages
  // kept, and the build runs only when no page was refused, so build messages never mix with parse
  // ones.
  std::vector<std::string> errors;
  std::vector<SourcePage> pages;
  for (size_t i = 0; i < sources.size(); ++i) {
    SourcePage p;
    if (ParsePageSource("page" + std::to_string(i), sources[i], &p, &errors)) pages.push_back(p);
  }
  // Receives the output when the caller passes none and wants only the messages.
  HelpFiles local;
  if (errors.empty()) BuildHelpFiles(pages, required, files ? files : &local, &errors);
  return errors;
}

// Most cases add this page so their |NOTFOUND| links have a target.
const std::string kNotFound = "@ NOTFOUND\nNo hay ayuda.\n";

// Joins times copies of line, each ending in LF.
std::string Repeat(const std::string& line, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += line + "\n";
  return s;
}

// Both line endings come out as CR LF and each page ends in 0x1A; the first page is 14 bytes and
// the second 4, so records hold 0-14 and 14-18, and NOTFOUND's 16 bytes give 18-34. A topic line
// with two names gives two upper-cased records over the same range.
TEST(HelpBuilder, WritesPagesWithCrLfAndOneTrailingByteAndAnIndexRecordPerTopic) {
  HelpFiles files;
  ASSERT_EQ(Build({"@ uno UNO1\r\nAñade |DOS|\r\n\r\n  \r\n", "@ DOS\nb  \n", kNotFound}, &files),
            std::vector<std::string>{});
  // "ñ" in CP850 is A4; trailing empty lines and trailing spaces are dropped.
  const std::string first = "A\xA4" "ade |DOS|\r\n\x1A";
  const std::string second = "b\r\n\x1A";
  const std::string text(files.pages.begin(), files.pages.end());
  EXPECT_EQ(text.substr(0, first.size() + second.size()), first + second);

  // Four records: two names for the first page and one for each other page.
  ASSERT_EQ(files.index.size(), 4u * kIndexRecordBytes);
  pc::ByteReader r(files.index);
  const struct { const char* name; int start, end; } expected[] = {
      {"UNO", 0, 14}, {"UNO1", 0, 14}, {"DOS", 14, 18}, {"NOTFOUND", 18, 34}};
  for (const auto& e : expected) {
    IndexRecord record;
    ReadIndexRecord(r, &record);
    EXPECT_EQ(record.name.view(), e.name);
    EXPECT_EQ(record.start, e.start) << e.name;
    EXPECT_EQ(record.end, e.end) << e.name;
  }
}

// Cases come in pairs at each limit, one inside and one just over, and the bars of a link count
// towards the line width.
TEST(HelpBuilder, RefusesPagesThatBreakThePageRules) {
  const std::string wide72(72, 'x');  // 72 + CR LF = 74 bytes
  struct Case {
    const char* what;
    std::string page;
    bool refused;
  } cases[] = {
      {"72 characters a line (w 74)", "@ A\n" + wide72 + "\n", false},
      {"73 characters a line (w 75)", "@ A\n" + wide72 + "x\n", true},
      {"link marks count in the width", "@ A\n|NOTFOUND|" + std::string(62, 'x') + "\n", false},
      {"link marks count in the width, one over", "@ A\n|NOTFOUND|" + std::string(63, 'x') + "\n", true},
      {"21 lines (L 23)", "@ A\n" + Repeat("x", 21), false},
      {"22 lines (L 24)", "@ A\n" + Repeat("x", 22), true},
      {"30 links", "@ A\n" + Repeat("|NOTFOUND| |NOTFOUND| |NOTFOUND|", 10), false},
      {"31 links", "@ A\n" + Repeat("|NOTFOUND| |NOTFOUND| |NOTFOUND|", 10) + "|NOTFOUND|\n", true},
      {"unclosed link", "@ A\nver |NOTFOUND\n", true},
      {"link across lines", "@ A\nver |NOT\nFOUND|\n", true},
      {"bar pair is no link", "@ A\na || b\n", false},
      {"link to nothing", "@ A\nver |Tesoro|\n", true},
      {"link reaching a page by shortening", "@ A\nver |NOTFOUNDS|\n", false},
      {"tab", "@ A\na\tb\n", true},
      {"character outside CP850", "@ A\nα\n", true},
      {"no topic line", "texto\n", true},
      {"topic of nine characters", "@ PRINCIPAL\ntexto\n", true},
      {"no text", "@ A\n\n\n", true},
  };
  // Only whether any message came back is checked, not its text.
  for (const auto& c : cases) {
    const auto errors = Build({c.page, kNotFound});
    EXPECT_EQ(!errors.empty(), c.refused) << c.what << (errors.empty() ? "" : ": " + errors[0]);
  }
}

TEST(HelpBuilder, MeasuresTheOneThousandFiveHundredByteLimitOnThePage) {
  // 20 lines of 70 + CR LF = 1440, a line of 57 + CR LF = 59, the end byte: 1500.
  const std::string fits = "@ A\n" + Repeat(std::string(70, 'x'), 20) + std::string(57, 'x') + "\n";
  EXPECT_TRUE(Build({fits, kNotFound}).empty());
  // One more character makes 1501 bytes.
  const std::string over = "@ A\n" + Repeat(std::string(70, 'x'), 20) + std::string(58, 'x') + "\n";
  EXPECT_FALSE(Build({over, kNotFound}).empty());
}

TEST(HelpBuilder, RefusesTopicsGivenTwiceAndMissingRequiredTopics) {
  // The second page names A again, already the first page's topic.
  EXPECT_FALSE(Build({"@ A\nuno\n", "@ B A\ndos\n", kNotFound}).empty());
  // NOTFOUND is required but no page gives it.
  EXPECT_FALSE(Build({"@ A\nuno\n"}, nullptr, {"NOTFOUND"}).empty());
  EXPECT_TRUE(Build({"@ A\nuno\n", kNotFound}, nullptr, {"A", "NOTFOUND"}).empty());
}

TEST(HelpBuilder, LinksAreCheckedAsTheViewerLooksThemUp) {
  // The target is the first 8 characters, upper-cased, then shortened.
  EXPECT_TRUE(Build({"@ PROCESOS\nx\n", "@ B\n|Procesos y macros|\n", kNotFound}).empty());
  EXPECT_TRUE(Build({"@ SONIDOAL\nx\n", "@ B\n|sonidoalto|\n", kNotFound}).empty());
  // Shortening that ends at NOTFOUND is a broken link, unless NOTFOUND was asked.
  EXPECT_FALSE(Build({"@ B\n|Menus|\n", kNotFound}).empty());
  // A link straight to NOTFOUND is allowed.
  EXPECT_TRUE(Build({"@ B\n|notfound|\n", kNotFound}).empty());
}

// Table lines hold code, name, signature and meaning separated by tabs, and # lines are skipped;
// CommandPages adds a page for each command not already covered by a written page, and
// ResolveTopic must find each name as Ctrl+F1 looks it up.
TEST(HelpBuilder, CommandTableGivesOnePagePerCommandAsCtrlF1FindsIt) {
  std::vector<std::string> errors;
  std::vector<Command> commands;
  ASSERT_TRUE(ParseCommandTable("t",
                                "# comment\n"
                                "0\tat\t12\tCondición: en la localidad.\n"
                                "1\tstackempty\t17\tCondición: pila vacía.\n"
                                "2\tjump\t14-d\tSalta a la etiqueta.\n"
                                "3\tañade\t0\tAñade.\n"
                                "4\twrite\t13d\tEscribe.\n",
                                &commands, &errors));
  ASSERT_EQ(commands.size(), 5u);
  std::vector<SourcePage> written(2);
  ASSERT_TRUE(ParsePageSource("w", "@ WRITE\nEscribe textos: |Comandos|\n", &written[0], &errors));
  ASSERT_TRUE(ParsePageSource("n", kNotFound, &written[1], &errors));
  std::vector<SourcePage> pages = written;
  // Written pages are passed in so the command with its own WRITE page is not given a second one.
  for (auto& p : CommandPages(commands, written)) pages.push_back(p);
  // Written pages the generated ones link to.
  for (const char* topic : {"ENTRADAS", "ETIQUETA", "MACROS", "LENGUAJE", "CONSTANT", "INDIRECC"}) {
    SourcePage p;
    ASSERT_TRUE(ParsePageSource(topic, std::string("@ ") + topic + "\nx\n", &p, &errors));
    pages.push_back(p);
  }
  HelpFiles files;
  ASSERT_TRUE(BuildHelpFiles(pages, {}, &files, &errors)) << errors[0];

  // COMANDOS and LISTA1 are no written page here, so CommandPages must have produced them;
  // STACKEMPTY resolves to its first eight letters.
  const struct { const char* word; const char* topic; } lookups[] = {
      {"at", "AT"}, {"STACKEMPTY", "STACKEMP"}, {"jump", "JUMP"},
      {"a\xA4" "ade", "A\xA4" "ADE"}, {"A\xA5" "ADE", "A\xA5" "ADE"},  // ñ and Ñ both reach it
      {"write", "WRITE"}, {"comandos", "COMANDOS"}, {"lista1", "LISTA1"},
  };
  for (const auto& l : lookups) {
    Topic t(l.word);
    // ResolveTopic gives a non-negative result when found and rewrites t to the topic it reached.
    EXPECT_GE(ResolveTopic(files.index.data(), files.index.size(), t), 0) << l.word;
    EXPECT_EQ(t.view(), l.topic) << l.word;
  }
  // The written WRITE page explains the command; no second WRITE page.
  int write_pages = 0;
  // Counts pages whose first topic is WRITE.
  for (const auto& p : pages) write_pages += p.topics[0] == "WRITE";
  EXPECT_EQ(write_pages, 1);
}

// Each table holds one fault, noted beside it, and must be refused with fresh outputs.
TEST(HelpBuilder, CommandTableRefusesMalformedLines) {
  const char* bad[] = {
      "0\tat\t12\n",                       // three columns
      "x\tat\t12\tm\n",                    // no code
      "0\tat\t12\tm\n0\tnotat\t12\tm\n",   // a code twice
      "0\tsonidoalto2\t0\tm\n",            // eleven letters
      "0\tat\t123456\tm\n",                // signature of six
      "0\tat\t12\tuno | dos\n",            // a link mark in the meaning
  };
  for (const char* table : bad) {
    std::vector<std::string> errors;
    std::vector<Command> commands;
    EXPECT_FALSE(ParseCommandTable("t", table, &commands, &errors)) << table;
  }
}

}  // namespace
}  // namespace help::builder
