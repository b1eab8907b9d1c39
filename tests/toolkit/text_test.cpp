/*
 * Table-driven unit tests fix the exact behaviour of the toolkit's text helpers and of the bit
 * order in a menu's enabled-item set. Each table pairs an input with its exact expected result.
 * Every failure message carries the input, so a broken case can be found in the output.
 */
#include "toolkit/text.h"

#include <gtest/gtest.h>

#include "toolkit/menu.h"

namespace {

// Only the letters named in the row comments change. The last row shows that other accented
// letters pass through untouched, and the row marked as already upper shows that digits,
// punctuation and high bytes are kept.
TEST(SpanishCase, UpperFoldsAccentsAwayButKeepsUmlautCedillaAndTilde) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xA4\x82", "A\xA5" "E"},                          // a ñ é
      {"\xA0\x82\xA1\xA2\xA3", "AEIOU"},                   // á é í ó ú
      {"\x81\x87\xA4", "\x9A\x80\xA5"},                    // ü ç ñ
      {"Az09 ,.\x9A\xA5\x80", "AZ09 ,.\x9A\xA5\x80"},      // already upper
      {"\x85\x8A\x84", "\x85\x8A\x84"},                    // à è ä stay
  };
  for (const Case& c : cases) EXPECT_EQ(tk::UpperSpanish(c.in), c.out) << c.in;
}

// Plain ASCII letters and the three listed capitals are lowered; digits, spaces, punctuation and
// other high bytes come back as they were.
TEST(SpanishCase, LowerTurnsOnlyLettersAndThreeSpanishCapitals) {
  EXPECT_EQ(tk::LowerSpanish("\xA5\x80\x9A" "A"), "\xA4\x87\x81" "a");
  EXPECT_EQ(tk::LowerSpanish("NORMAL.FNT /S"), "normal.fnt /s");
  EXPECT_EQ(tk::LowerSpanish("\x90\xB5"), "\x90\xB5");  // É Á have no lower form here
}

// A text at or over the width comes back unchanged and is never cut, so the result is never
// shorter than the input.
TEST(PadRight, PadsShortTextsOnly) {
  EXPECT_EQ(tk::PadRight("ab", 5), "ab   ");
  EXPECT_EQ(tk::PadRight("abcde", 5), "abcde");
  EXPECT_EQ(tk::PadRight("abcdef", 5), "abcdef");
  EXPECT_EQ(tk::PadRight("", 0), "");
}

// The limits sit exactly at signed 32 bits. $7FFFFFFF and 2147483647 pass, while 2147483648 and
// $80000000, one past them, fail. -2147483648 passes because the negative range is one larger.
TEST(ReadNumber, FollowsTheOneRuleForTypedNumbers) {
  struct Case {
    const char* text;
    bool valid;
    int32_t value;
  } cases[] = {
      {"12", true, 12},
      {"   12", true, 12},
      {"+7", true, 7},
      {"-7", true, -7},
      {"007", true, 7},
      {"$ff", true, 255},
      {"$FF", true, 255},
      {"-$10", true, -16},
      {"$7FFFFFFF", true, 2147483647},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, INT32_MIN},
      {"2147483648", false, 0},
      {"$80000000", false, 0},
      {"12 ", false, 0},   // a trailing space is not allowed
      {"12   ", false, 0}, // as overwrite mode leaves it
      {"", false, 0},
      {"   ", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"+$", false, 0},
      {"1a", false, 0},
      {"$g", false, 0},
      {"1 2", false, 0},
      {"- 1", false, 0},
      {"99999999999999999999", false, 0},
  };
  for (const Case& c : cases) {
    tk::NumberRead n = tk::ReadNumber(c.text);
    EXPECT_EQ(n.valid, c.valid) << '"' << c.text << '"';
    // The value of an invalid read is never compared, so these cases fix only the flag.
    if (c.valid) {
      EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(Blanks, Are255Spaces) {
  EXPECT_EQ(tk::Blanks(), std::string(255, ' '));
}

// Items count from n = 0 at bit 80h of the first byte. In no_last, item 10 is byte 10/8 = 1 with
// mask 80h >> (10 mod 8) = 20h, and DFh & 20h = 0. In no_fourth, item 4 has mask 80h >> 4 = 08h,
// and F7h & 08h = 0.
TEST(ItemEnabled, MostSignificantBitFirstInEachByte) {
  std::array<uint8_t, 2> all{0xFF, 0xFF};
  for (int n = 1; n <= 10; ++n) EXPECT_TRUE(tk::ItemEnabled(all, n)) << n;
  std::array<uint8_t, 2> no_last{0xFF, 0xDF};  // the Procesos menu without "#Ultimo"
  EXPECT_FALSE(tk::ItemEnabled(no_last, 10));
  EXPECT_TRUE(tk::ItemEnabled(no_last, 9));
  EXPECT_TRUE(tk::ItemEnabled(no_last, 8));
  std::array<uint8_t, 2> no_fourth{0xF7, 0xFF};  // Setup without "#Cambiar Editor"
  EXPECT_FALSE(tk::ItemEnabled(no_fourth, 4));
  EXPECT_TRUE(tk::ItemEnabled(no_fourth, 3));
  EXPECT_TRUE(tk::ItemEnabled(no_fourth, 5));
  // 40h sets only bit n = 1, so item 0 (mask 80h) and every item of the empty second byte read as
  // disabled.
  std::array<uint8_t, 2> only_one{0x40, 0x00};
  EXPECT_TRUE(tk::ItemEnabled(only_one, 1));
  EXPECT_FALSE(tk::ItemEnabled(only_one, 0));
  EXPECT_FALSE(tk::ItemEnabled(only_one, 2));
  EXPECT_FALSE(tk::ItemEnabled(only_one, 8));
}

}  // namespace
