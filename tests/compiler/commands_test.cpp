// The command table: reading VXR.CON's line pairs, the classes fixed by
// code, and the kit's own table as it is built from data/commands.tsv.
#include "commands.h"

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"

namespace {

using vxk::CommandTable;

// Checks the command table end to end: Parse turns alternating name and signature lines into
// entries whose code is their pair's position, Find maps a name back to the first code it was
// given, and At gives the entry for a code. The class tests feed fixed codes to the Is* functions,
// and the signature tests read parameter counts, kinds and indirection rules out of a signature
// string. ShippedTableTest parses the built table in SetUp and checks it row by row against
// data/commands.tsv, then checks classes and signatures against each other. CodeOf wraps Find so
// that a missing name fails the test where it is used.
uint16_t CodeOf(const CommandTable& t, std::string_view word) {
  // 0xFFFF is what a failed lookup returns, a value above every code these tests expect.
  uint16_t code = 0xFFFF;
  // EXPECT rather than ASSERT lets the caller go on comparing; the word is printed so the failure
  // says which lookup missed.
  EXPECT_TRUE(t.Find(word, &code)) << word;
  return code;
}

TEST(CommandTableTest, PairsGiveCodesNamesAndSignatures) {
  CommandTable t;
  // Name lines keep their first 10 characters (trailing spaces included),
  // signature lines their first 5; a repeated name only uses up its code;
  // LF alone ends a line too; the last name has no signature line.
  t.Parse(
      "let\r\n211\r\n"
      "abcdefghijklm\r\n3456789\r\n"
      "let\r\n0\r\n"
      "pad  \n1\n"
      "\r\n0\r\n"
      "last");
  // Six entries, not five: the second "let" pair still takes code 2 even though lookups never
  // reach it.
  ASSERT_EQ(t.size(), 6u);
  // Find gives the first code stored under a name, so "let" is 0.
  EXPECT_EQ(CodeOf(t, "let"), 0);
  EXPECT_EQ(t.At(0).Signature(), "211");
  EXPECT_EQ(CodeOf(t, "abcdefghij"), 1);
  // The signature line "3456789" is cut to its first 5 characters.
  EXPECT_EQ(t.At(1).Signature(), "34567");
  EXPECT_EQ(t.At(2).Name(), "let") << "the later pair keeps its code";
  uint16_t code = 0;
  // The query is compared as given, not cut to 10 like the stored name.
  EXPECT_FALSE(t.Find("abcdefghijk", &code)) << "11 letters are never a command";
  EXPECT_FALSE(t.Find("pad", &code)) << "the stored name has its trailing spaces";
  EXPECT_EQ(CodeOf(t, "pad  "), 3);
  EXPECT_EQ(CodeOf(t, ""), 4) << "an empty name line is a name too";
  EXPECT_EQ(CodeOf(t, "last"), 5);
  EXPECT_EQ(t.At(5).Signature(), "");
}

TEST(CommandTableTest, EveryLengthAndEveryPositionCounts) {
  // Names of 1 to 10 characters, and for each one its variants with one
  // character changed: all distinct, all found at their own codes.
  std::string text;
  std::vector<std::string> names;
  const std::string base = "abcdefghij";
  // For n from 1 to 10 this makes the name itself and n variants, 10 + 55 = 65 names in all, each
  // given signature "0" below.
  for (size_t n = 1; n <= 10; ++n) {
    names.push_back(base.substr(0, n));
    for (size_t i = 0; i < n; ++i) {
      std::string v = base.substr(0, n);
      v[i] = static_cast<char>(0xA4);  // a CP850 letter, above 127
      names.push_back(v);
    }
  }
  for (const std::string& n : names) text += n + "\r\n0\r\n";
  CommandTable t;
  t.Parse(text);
  ASSERT_EQ(t.size(), names.size());
  // Each name is found at its own index, so a change at any one position, at any length, makes a
  // different name.
  for (size_t c = 0; c < names.size(); ++c) EXPECT_EQ(CodeOf(t, names[c]), c) << names[c];
  uint16_t code = 0;
  // Near misses: a space in place of the tenth letter, a substring from the middle and a changed
  // last letter are all absent.
  EXPECT_FALSE(t.Find("abcdefghi ", &code));
  EXPECT_FALSE(t.Find("bcd", &code));
  EXPECT_FALSE(t.Find("abcdefghik", &code));
}

TEST(CommandTableTest, CtrlZEndsTheTextAndAnyBytesMakeATable) {
  CommandTable t;
  // Ctrl-Z (0x1A) stops reading right after "b", so "b" is the name of code 1, its signature line
  // is never reached and the "c" pair is dropped.
  t.Parse(std::string("a\r\n0\r\nb\x1A\r\nc\r\n0\r\n", 17));
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t.At(1).Name(), "b");
  EXPECT_EQ(t.At(1).Signature(), "");
  // Parsing again leaves nothing of the earlier table: an empty text gives zero entries.
  t.Parse("");
  EXPECT_EQ(t.size(), 0u);
  uint16_t code = 0;
  EXPECT_FALSE(t.Find("a", &code));
  std::string junk;
  // Since 37 and 256 share no factor, each run of 256 bytes holds every byte value once, CR, LF
  // and Ctrl-Z included.
  for (int i = 0; i < 4000; ++i) junk += static_cast<char>((i * 37) % 256);
  t.Parse(junk);
  // Whatever pairs the junk happens to form, the length limits of 10 and 5 still hold.
  for (size_t c = 0; c < t.size(); ++c) {
    EXPECT_LE(t.At(static_cast<uint16_t>(c)).Name().size(), 10u);
    EXPECT_LE(t.At(static_cast<uint16_t>(c)).Signature().size(), 5u);
  }
}

TEST(CommandTableTest, ClassesAreDecidedOnTheLowEightBits) {
  struct Case {
    uint16_t code;
    bool terminating, label, define, macro_call, end_macro, icon, saveat;
  };
  // 256 + 94 shares its low byte with 94 and is terminating like it, while 276 = 256 + 20 falls in
  // none of these classes.
  const Case cases[] = {
      {93, true, false, false, false, false, false, false},
      {97, true, false, false, false, false, false, false},
      {98, false, false, false, false, false, false, false},
      {92, false, false, false, false, false, false, false},
      {256 + 94, true, false, false, false, false, false, false},
      {107, false, true, false, false, false, false, false},
      {108, false, true, true, false, false, false, false},
      {133, false, true, false, false, false, false, false},
      {154, false, true, false, false, false, false, false},
      {155, false, false, false, false, false, false, false},
      {189, false, true, false, false, false, false, false},
      {190, false, true, false, false, false, false, false},
      {183, false, false, false, true, false, false, false},
      {184, false, false, false, false, true, false, false},
      {76, false, false, false, false, false, true, false},
      {199, false, false, false, false, false, true, false},
      {200, false, false, false, false, false, true, false},
      {56, false, false, false, false, false, false, true},
      {57, false, false, false, false, false, false, true},
      {276, false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(vxk::IsTerminating(c.code), c.terminating);
    EXPECT_EQ(vxk::IsLabelCommand(c.code), c.label);
    EXPECT_EQ(vxk::IsLabelDefinition(c.code), c.define);
    EXPECT_EQ(vxk::IsMacroCall(c.code), c.macro_call);
    EXPECT_EQ(vxk::IsEndMacro(c.code), c.end_macro);
    EXPECT_EQ(vxk::IsIconBuffer(c.code), c.icon);
    EXPECT_EQ(vxk::IsSaveAtBackAt(c.code), c.saveat);
  }
  // IsWrite, unlike the classes above, compares all 16 bits: 276 matches and its low byte 20 does
  // not.
  EXPECT_TRUE(vxk::IsWrite(276));
  EXPECT_FALSE(vxk::IsWrite(20));
  // The second argument only changes the answer for 183 among the codes checked here.
  for (uint16_t c : {58, 59, 172, 174, 233}) {
    EXPECT_TRUE(vxk::HasOptionalLast(c, false)) << c;
    EXPECT_TRUE(vxk::HasOptionalLast(c, true)) << c;
  }
  EXPECT_TRUE(vxk::HasOptionalLast(183, false));
  EXPECT_FALSE(vxk::HasOptionalLast(183, true)) << "macros have no macro call";
  EXPECT_FALSE(vxk::HasOptionalLast(60, false));
}

TEST(CommandTableTest, SignaturePositions) {
  // In these cases the first character is the parameter count: "341d" gives 3, and parameters 1
  // and 2 take the characters after it, '4' and '1'.
  EXPECT_EQ(vxk::ParameterCount(""), 0);
  EXPECT_EQ(vxk::ParameterCount("341d"), 3);
  EXPECT_EQ(vxk::ParameterKind("341d", 1), '4');
  EXPECT_EQ(vxk::ParameterKind("341d", 2), '1');
  EXPECT_EQ(vxk::ParameterKind("322", 3), '1') << "parameter 3 is always kind 1";
  EXPECT_EQ(vxk::ParameterKind("51297", 4), '7') << "parameter 4 takes position 5";
  // A 4-character signature has no fifth position, so parameter 4 reads as '\0'.
  EXPECT_EQ(vxk::ParameterKind("5129", 4), '\0');
  // In each refusing case the '-' sits right after the refused parameter's kind: third character
  // of "14-d" for parameter 1, fourth of "211-d" for parameter 2.
  EXPECT_TRUE(vxk::RefusesIndirection("14-d", 1));
  EXPECT_FALSE(vxk::RefusesIndirection("14-d", 2));
  EXPECT_TRUE(vxk::RefusesIndirection("211-d", 2));
  EXPECT_FALSE(vxk::RefusesIndirection("3111d", 3)) << "parameter 3 may always be indirect";
}

// ---- the kit's own table ----

struct TsvRow {
  // One data row of the source table, its four tab-separated columns in order.
  int code;
  std::string name, signature, meaning;
};

// Reads the source table, skipping empty lines and lines that start with '#', and splits each
// remaining line on tabs.
std::vector<TsvRow> ReadTsv() {
  std::ifstream in(std::string(KIT_SOURCE_DIR) + "/data/commands.tsv", std::ios::binary);
  std::vector<TsvRow> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string col;
    while (std::getline(ss, col, '\t')) f.push_back(col);
    // A line with other than four columns is reported with its text and then left out of the rows.
    EXPECT_EQ(f.size(), 4u) << line;
    if (f.size() != 4) continue;
    // std::stoi throws on a first column that is not a number, which ends the test with an
    // exception.
    rows.push_back({std::stoi(f[0]), f[1], f[2], f[3]});
  }
  return rows;
}

// Each test starts from a table parsed from the built file.
class ShippedTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(vxk_test::ShippedTablePath(), std::ios::binary);
    // A missing file gives an empty string here rather than an error, hence the check that
    // follows.
    std::string text((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(text.empty()) << "the build makes " << vxk_test::ShippedTablePath();
    table_.Parse(text);
  }
  std::string_view Sig(std::string_view name) { return table_.At(CodeOf(table_, name)).Signature(); }
  CommandTable table_;
};

TEST_F(ShippedTableTest, BuiltFileHoldsEveryRowOfTheSourceTable) {
  std::vector<TsvRow> rows = ReadTsv();
  // At least 277 rows, since code 276 must be present for write.
  ASSERT_GE(rows.size(), 277u);
  // Equal counts show that the build neither drops nor adds rows.
  ASSERT_EQ(table_.size(), rows.size());
  for (const TsvRow& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(CodeOf(table_, r.name), r.code) << "names are unique and found at their code";
    EXPECT_EQ(table_.At(static_cast<uint16_t>(r.code)).Signature(), r.signature);
    EXPECT_FALSE(r.meaning.empty());
    // Names must be stored folded: lowercase letters and digits only.
    for (char c : r.name) EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) << "folded";
  }
}

TEST_F(ShippedTableTest, HoldsTheCodesTheCompilerFixes) {
  EXPECT_EQ(CodeOf(table_, "saveat"), 56);
  EXPECT_EQ(CodeOf(table_, "backat"), 57);
  EXPECT_EQ(CodeOf(table_, "write"), 276);
  EXPECT_EQ(CodeOf(table_, "macro"), 183);
  EXPECT_EQ(CodeOf(table_, "endmacro"), 184);
  EXPECT_EQ(CodeOf(table_, "label"), 108);
  // notdone is only required to be terminating, not to have a fixed code.
  EXPECT_TRUE(vxk::IsTerminating(CodeOf(table_, "notdone")));
  std::string_view let = Sig("let");
  EXPECT_EQ(vxk::ParameterCount(let), 2);
  EXPECT_FALSE(vxk::RefusesIndirection(let, 2)) << "'LET 1 @1' must compile";

  for (size_t code = 0; code < table_.size(); ++code) {
    SCOPED_TRACE(code);
    const uint16_t c = static_cast<uint16_t>(code);
    std::string_view sig = table_.At(c).Signature();
    const int n = vxk::ParameterCount(sig);
    // Every signature gives between 0 and 3 parameters.
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 3);
    // Label commands and the macro call name their label or macro first,
    // and a name can never be indirect.
    if ((vxk::IsLabelCommand(c) || vxk::IsMacroCall(c)) && code < 256) {
      EXPECT_EQ(vxk::ParameterKind(sig, 1), '4');
      EXPECT_TRUE(vxk::RefusesIndirection(sig, 1));
    } else {
      // Kind 4, a label or macro name, appears in no other command.
      for (int i = 1; i <= n; ++i) EXPECT_NE(vxk::ParameterKind(sig, i), '4');
    }
    // A stack, queue, set, memory or icon buffer number (kind 7) sits where
    // its code gives it the right message.
    bool has7 = false;
    for (int i = 1; i <= n; ++i) has7 |= vxk::ParameterKind(sig, i) == '7';
    if (vxk::IsIconBuffer(c) || vxk::IsSaveAtBackAt(c)) {
      EXPECT_TRUE(has7);
    }
    // These commands take no parameters.
    if (vxk::IsTerminating(c) || vxk::IsEndMacro(c) || c == vxk::kCodeAlternative) {
      EXPECT_EQ(n, 0);
    }
    // A command whose last parameter is optional must have at least one.
    if (vxk::HasOptionalLast(c, false)) {
      EXPECT_GE(n, 1);
    }
  }
}

}  // namespace
