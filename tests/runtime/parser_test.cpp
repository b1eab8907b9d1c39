// Orders over the example's word lists: verbs 1-6 directions, 20 coger,
// 23 examinar, 26 encender, 33 poner, 36 meter; nouns 50 lámpara, 51 llave,
// 52 moneda, 56 abrigo, 58 cofre; prepositions 1 en, 2 con.
#include "parser.h"
#include "runtime_fixture.h"

namespace {

// Marks an absent word in the expected orders; every order is compared on all four fields, so a
// missing noun, preposition or second noun must come out as this value.
constexpr int A = 255;  // no word

class ParserTest : public RuntimeTest {};

// Each case gets a fresh Parser, must yield exactly the listed orders in sequence, and then Next
// must return false. For example, "coge la llave y la lámpara" gives two orders: the second keeps
// verb 20 and takes noun 50.
TEST_F(ParserTest, OrdersToWords) {
  Compile();
  ASSERT_EQ(Load(), "");
  struct Case {
    const char* line;  // UTF-8
    std::vector<std::array<int, 4>> orders;  // verb, noun, prep, noun2
  };
  const std::vector<Case> cases = {
      {"coge la llave", {{20, 51, A, A}}},
      {"COGE LA LLAVE", {{20, 51, A, A}}},
      {"Coger la LÁMPARA", {{20, 50, A, A}}},
      {"examinar lámpara", {{23, 50, A, A}}},
      {"ex   luz", {{23, 50, A, A}}},
      {"mete la moneda en el cofre", {{36, 52, 1, 58}}},
      {"norte", {{1, A, A, A}}},
      {"n", {{1, A, A, A}}},
      {"xyzzy", {{A, A, A, A}}},
      {"", {{A, A, A, A}}},
      {"coge la llave y la lámpara", {{20, 51, A, A}, {20, 50, A, A}}},
      {"coge llave, sur. norte", {{20, 51, A, A}, {2, A, A, A}, {1, A, A, A}}},
      {"coge la lámpara y enciéndela", {{20, 50, A, A}, {26, 50, A, A}}},
      {"coge el abrigo y pontelo", {{20, 56, A, A}, {33, 56, A, A}}},
      {"coge el abrigo. ponlo", {{20, 56, A, A}, {A, A, A, A}}},  // "pon" is no verb here
      {"¡coge la llave!", {{20, 51, A, A}}},
      {"coge , , llave", {{20, A, A, A}, {20, 51, A, A}}},
  };
  for (const Case& c : cases) {
    rt::Parser p(&db_);
    // The cases are written in UTF-8 and converted with Cp, as the fixture does for the sources it
    // writes, so accented words such as LÁMPARA and lámpara can match.
    p.SetLine(Cp(c.line));
    for (const auto& want : c.orders) {
      rt::Order o;
      ASSERT_TRUE(p.Next(&o)) << c.line;
      EXPECT_EQ((std::array<int, 4>{o.verb, o.noun, o.prep, o.noun2}), want) << c.line;
    }
    rt::Order o;
    EXPECT_FALSE(p.Next(&o)) << c.line << ": more orders than expected";
  }
}

// The same parser is kept across the two SetLine calls. The noun of the first line (51, llave) is
// what the pronoun in "cogela" takes on the next line.
TEST_F(ParserTest, PronounsReachAcrossLines) {
  Compile();
  ASSERT_EQ(Load(), "");
  rt::Parser p(&db_);
  rt::Order o;
  p.SetLine("examina la llave");
  ASSERT_TRUE(p.Next(&o));
  p.SetLine("cogela");
  ASSERT_TRUE(p.Next(&o));
  EXPECT_EQ(o.verb, 20);
  EXPECT_EQ(o.noun, 51);
}

// Each line must give at least one order. Because the inner loop ends only when Next returns
// false, each line must also run out of orders.
TEST_F(ParserTest, LongAndHostileLines) {
  Compile();
  ASSERT_EQ(Load(), "");
  rt::Parser p(&db_);
  std::string junk;
  // Since 37 is odd, the first 256 values of (i * 37) % 256 hit every byte exactly once, NUL and
  // control bytes included.
  for (int i = 0; i < 1000; ++i) junk += static_cast<char>((i * 37) % 256);
  for (const std::string& line : {std::string(1000, 'a'), junk, std::string(1000, ','), std::string(500, 'y') + " y"}) {
    p.SetLine(line);
    rt::Order o;
    int n = 0;
    while (p.Next(&o)) ++n;
    EXPECT_GE(n, 1);
  }
}

}  // namespace
