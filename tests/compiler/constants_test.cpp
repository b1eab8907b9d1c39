// Numbers, C.DAT lines, the global table's probing, local constants, word
// lists and the order in which a name finds its value.
#include "constants.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "context.h"

namespace {

using vxk::GlobalConstants;
using vxk::LocalConstants;

// Tests the constant machinery from its parts up: ReadNumber turns text into a 32-bit value,
// AddConstantLine parses one constants-file line into a GlobalConstants table and returns its
// error message or an empty string, and the table stores names by open addressing from a home slot
// set by the first letter. LocalConstants takes whole definition texts, WordList keeps
// five-character words with codes, and ResolveName tries all of these through a Context in a fixed
// order. Most tests are case tables checked row by row, each row with a fresh table.
TEST(ReadNumber, TheNumberRule) {
  // Leading spaces are allowed but trailing ones are not; decimals stop at plus or minus
  // 2147483647, so -2147483648 is refused; hex takes up to 8 significant digits as a 32-bit
  // pattern, so $FFFFFFFF is -1 and $80000000 is INT32_MIN, while leading zeros count for nothing
  // in either base.
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},
      {"12", true, 12},
      {"   7", true, 7},
      {"+5", true, 5},
      {"-3", true, -3},
      {"$1F", true, 31},
      {"$1f", true, 31},
      {"-$1", true, -1},
      {"$FFFFFFFF", true, -1},
      {"$80000000", true, INT32_MIN},
      {"$0000000012", true, 0x12},
      {"2147483647", true, 2147483647},
      {"-2147483647", true, -2147483647},
      {"0002147483647", true, 2147483647},
      {"2147483648", false, 0},
      {"-2147483648", false, 0},
      {"99999999999999999999999", false, 0},
      {"$100000000", false, 0},
      {"", false, 0},
      {"   ", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {"$", false, 0},
      {"-$", false, 0},
      {"5 ", false, 0},
      {"5a", false, 0},
      {"- 5", false, 0},
      {"$-5", false, 0},
      {"$G", false, 0},
      {"1.5", false, 0},
      {"--1", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& c : cases) {
    // v is only checked on success, so what a refused number leaves in it is not tested.
    int32_t v = 12345;
    EXPECT_EQ(vxk::ReadNumber(c.text, &v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(ConstantsFile, LinesAndMessagesInTheirOrderOfChecks) {
  // Values are kept as 16 bits: -3 becomes 65536 - 3 = 0xFFFD and $12345 keeps its low 0x2345. The
  // rows fix the order of checks: text after ';' is dropped, then a missing '=' is refused, then a
  // missing value, then a value that is not a number, and only then a missing name, which is why
  // "=5a" and "a=b=1" report the range.
  struct Case {
    const char* line;
    const char* message;  // "" when accepted
    const char* name;     // then looked up under this name
    uint16_t value;
  } cases[] = {
      {"Objetos=12 ; comentario", "", "objetos", 12},
      {"x = 5", "", "x", 5},
      {"  Y=$1F  ", "", "y", 31},
      {"menos=-3", "", "menos", 0xFFFD},
      {"grande=$12345", "", "grande", 0x2345},
      {"CA\x90N=1", "", "caen", 1},
      {"a=b=1", "Entero fuera de rango", nullptr, 0},
      {"", "", nullptr, 0},
      {"   ; solo comentario", "", nullptr, 0},
      {"x 5", "Constante err\xA2nea", nullptr, 0},
      {"x 5 ; a=1", "Constante err\xA2nea", nullptr, 0},
      {"x=", "Valor de constante omitido", nullptr, 0},
      {"x=   ; nada", "Valor de constante omitido", nullptr, 0},
      {"=", "Valor de constante omitido", nullptr, 0},
      {"=5", "Nombre de constante omitido", nullptr, 0},
      {"  = 5", "Nombre de constante omitido", nullptr, 0},
      {"x=5a", "Entero fuera de rango", nullptr, 0},
      {"=5a", "Entero fuera de rango", nullptr, 0},
      {"x=2147483648", "Entero fuera de rango", nullptr, 0},
  };
  for (const auto& c : cases) {
    // A fresh table per row, so accepted rows do not collide.
    GlobalConstants table;
    EXPECT_EQ(vxk::AddConstantLine(c.line, &table), c.message) << c.line;
    if (c.name != nullptr) {
      uint16_t v = 0;
      EXPECT_TRUE(table.Find(c.name, &v)) << c.line;
      EXPECT_EQ(v, c.value) << c.line;
    }
  }
}

TEST(ConstantsFile, RepeatedNameIsRefused) {
  GlobalConstants table;
  EXPECT_EQ(vxk::AddConstantLine("puerta=1", &table), "");
  // Names are folded before comparison, so the upper-case repeat is refused and the first value
  // stays.
  EXPECT_EQ(vxk::AddConstantLine("PUERTA = 2", &table),
            "Demasiadas constantes o constante repetida");
  uint16_t v = 0;
  ASSERT_TRUE(table.Find("puerta", &v));
  EXPECT_EQ(v, 1);
}

TEST(GlobalTable, ProbingFromTheHomeSlot) {
  // 16 slots: 'a' (97) has home 970 mod 16 = 10, 'q' (113) has 1130 mod 16 = 10 too.
  GlobalConstants t(16);
  EXPECT_EQ(t.Add("a1", 1), GlobalConstants::Insert::kStored);
  EXPECT_EQ(t.SlotOf("a1"), 11) << "the home slot itself is skipped";
  // 'q' shares home 10; slot 11 is taken, so q1 goes to 12.
  EXPECT_EQ(t.Add("q1", 2), GlobalConstants::Insert::kStored);
  EXPECT_EQ(t.SlotOf("q1"), 12);
  // a2 to a6 take slots 13, 14 and 15, then wrap to 0 and 1.
  for (int i = 2; i <= 6; ++i) t.Add("a" + std::to_string(i), static_cast<uint16_t>(i));
  EXPECT_EQ(t.SlotOf("a6"), 1) << "probes wrap from the last slot to slot 0";
  uint16_t v = 0;
  ASSERT_TRUE(t.Find("a6", &v));
  EXPECT_EQ(v, 6);
  // a7's probe runs from 11 through the full slots and stops at empty slot 2.
  EXPECT_FALSE(t.Find("a7", &v));
  // A repeat is refused with its own result and not stored a second time.
  EXPECT_EQ(t.Add("a1", 9), GlobalConstants::Insert::kRepeated);
}

TEST(GlobalTable, FullWhenEverySlotButTheHomeIsTaken) {
  GlobalConstants t(16);
  // 'b' (98) has home 980 mod 16 = 4, so 15 names fill every slot except 4.
  for (int i = 0; i < 15; ++i)
    ASSERT_EQ(t.Add("b" + std::to_string(i), static_cast<uint16_t>(i)),
              GlobalConstants::Insert::kStored) << i;
  EXPECT_EQ(t.Add("b99", 1), GlobalConstants::Insert::kFull);
  // The home slot of 'b' is still free for names with another home.
  EXPECT_EQ(t.Add("cc", 1), GlobalConstants::Insert::kStored);
  // 'c' has home 14; the probe 15, 0, 1 and on finds 4 as the only free slot.
  EXPECT_EQ(t.SlotOf("cc"), 4);
  // 'd' has home 1000 mod 16 = 8, and every slot is now taken.
  EXPECT_EQ(t.Add("dd", 1), GlobalConstants::Insert::kFull);
  // Lookup of a missing name stops on coming back to its home slot.
  uint16_t v = 0;
  EXPECT_FALSE(t.Find("b99", &v));
  EXPECT_TRUE(t.Find("b14", &v));
  EXPECT_EQ(v, 14);
  EXPECT_FALSE(t.Find("dd", &v));
}

TEST(GlobalTable, LookupStopsAtTheFirstEmptySlot) {
  GlobalConstants t(16);
  t.Add("c1", 1);  // home of 'c' (99): 990 mod 16 = 14, stored at 15
  t.Add("e1", 2);  // home of 'e' (101): 1010 mod 16 = 2, stored at 3
  // Home 14, slot 15 holds c1, so the probe wraps to 0.
  t.Add("c2", 3);  // at 0
  uint16_t v = 0;
  EXPECT_TRUE(t.Find("c2", &v));
  EXPECT_EQ(t.SlotOf("c2"), 0);
  // The probe for c3 meets c1 at 15 and c2 at 0, then stops at empty slot 1.
  EXPECT_FALSE(t.Find("c3", &v));
}

TEST(GlobalTable, NamesAreKeptTo15CharactersButComparedWhole) {
  GlobalConstants t;
  const std::string a = "nombrelarguisimo1";  // 17 characters
  const std::string b = "nombrelarguisimo2";
  EXPECT_EQ(t.Add(a, 1), GlobalConstants::Insert::kStored);
  // b cuts to the same 15 characters as a, yet it is stored: the repeat check compares the whole
  // 17-character name with the stored 15, sees no match and uses a second slot.
  EXPECT_EQ(t.Add(b, 2), GlobalConstants::Insert::kStored);
  uint16_t v = 0;
  EXPECT_FALSE(t.Find(a, &v)) << "the stored 15 characters never equal 17";
  // A lookup under the shared 15 characters reaches a first and gives its value.
  EXPECT_TRUE(t.Find(a.substr(0, 15), &v));
  EXPECT_EQ(v, 1);
  EXPECT_EQ(t.Add(a.substr(0, 15), 5), GlobalConstants::Insert::kRepeated);
}

TEST(GlobalTable, FindAnswersAsTheProbeWalks) {
  // Short tables, few first letters, names that agree on 15 characters:
  // every lookup must agree with the literal probe, and give the value of
  // the first name stored under those characters.
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator giving 15-bit values, so every run draws the same
  // rounds.
  auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int round = 0; round < 200; ++round) {
    GlobalConstants t(8 + static_cast<int>(next() % 40));
    std::map<std::string, uint16_t> first_stored;
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
      // Only three first letters, so many names share a home slot and probe far.
      std::string name(1, "abq"[next() % 3]);
      if (next() % 4 == 0) name += "bcdefghijklmnop";  // 16 so far: cut when stored
      name += static_cast<char>('0' + next() % 4);
      names.push_back(name);
      // Both the name as added and its 15-character cut are looked up.
      names.push_back(name.substr(0, 15));
      if (t.Add(name, static_cast<uint16_t>(i)) == GlobalConstants::Insert::kStored)
        first_stored.emplace(name.substr(0, 15), static_cast<uint16_t>(i));
    }
    for (const auto& name : names) {
      uint16_t v = 0;
      bool found = t.Find(name, &v);
      // Find must agree with the slot walk that SlotOf reports.
      ASSERT_EQ(found, t.SlotOf(name) >= 0) << name;
      auto it = first_stored.find(name);
      // Names longer than 15 are never found, and shorter ones only if stored.
      ASSERT_EQ(found, name.size() <= 15 && it != first_stored.end()) << name;
      if (found) {
        EXPECT_EQ(v, it->second) << name;
      }
    }
  }
}

TEST(GlobalTable, TheFullSizeHolds2047Names) {
  GlobalConstants t;
  // The default table has 2048 slots; since every name here starts with 'k' and shares one home,
  // 2047 fit before it is full.
  ASSERT_EQ(t.slots(), 2048);
  for (int i = 0; i < 2047; ++i)
    ASSERT_EQ(t.Add("k" + std::to_string(i), static_cast<uint16_t>(i)),
              GlobalConstants::Insert::kStored) << i;
  EXPECT_EQ(t.Add("k2047", 1), GlobalConstants::Insert::kFull);
  uint16_t v = 0;
  ASSERT_TRUE(t.Find("k2046", &v));
  EXPECT_EQ(v, 2046);
}

TEST(LocalTable, Definitions) {
  // Definitions are whole texts: text after ';' is dropped before '=' is sought, a value that is
  // not one number reports the range, and -1 is kept as 65535.
  struct Case {
    const char* text;
    LocalConstants::Define result;
    uint16_t value;
  } cases[] = {
      {"limite = 10", LocalConstants::Define::kStored, 10},
      {"limite=-1 ; nota", LocalConstants::Define::kStored, 65535},
      {"limite=$10", LocalConstants::Define::kStored, 16},
      {"limite 10", LocalConstants::Define::kBadDefinition, 0},
      {"limite =", LocalConstants::Define::kBadDefinition, 0},
      {" = 10", LocalConstants::Define::kBadDefinition, 0},
      {"limite = 10 ; =", LocalConstants::Define::kStored, 10},
      {"limite ; = 10", LocalConstants::Define::kBadDefinition, 0},
      {"limite = 1 0", LocalConstants::Define::kOutOfRange, 0},
      {"limite = diez", LocalConstants::Define::kOutOfRange, 0},
  };
  for (const auto& c : cases) {
    LocalConstants t;
    EXPECT_EQ(t.Add(c.text), c.result) << c.text;
    uint16_t v = 0;
    // The name is defined exactly when Add reports kStored.
    EXPECT_EQ(t.Find("limite", &v), c.result == LocalConstants::Define::kStored) << c.text;
    if (c.result == LocalConstants::Define::kStored) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(LocalTable, FirstDefinitionWinsAndTheTableHolds256) {
  LocalConstants t;
  t.Add("limite = 10");
  // The second definition does not replace the first.
  t.Add("limite = 20");
  uint16_t v = 0;
  ASSERT_TRUE(t.Find("limite", &v));
  EXPECT_EQ(v, 10);
  // Names compare on their first 15 characters.
  t.Add("nombrelarguisimo1 = 7");
  ASSERT_TRUE(t.Find("nombrelarguisimo2", &v));
  EXPECT_EQ(v, 7);
  // Fills up from the current count to 256 entries.
  for (int i = t.count(); i < 256; ++i)
    ASSERT_EQ(t.Add("n" + std::to_string(i) + "=1"), LocalConstants::Define::kStored);
  EXPECT_EQ(t.Add("otro=1"), LocalConstants::Define::kFull);
  // Clear empties the table.
  t.Clear();
  EXPECT_FALSE(t.Find("limite", &v));
}

TEST(WordListTest, FirstOccurrenceAndFiveCharacters) {
  // Words are kept to five characters and a repeated word keeps its first code; Seal follows the
  // additions, as in every use here.
  vxk::WordList w;
  w.Add("coger", 10);
  w.Add("tomar", 10);
  w.Add("coger", 11);
  w.Add("ir", 3);
  w.Add("abrirlo", 4);  // kept as "abrir"
  w.Seal();
  uint8_t code = 0;
  ASSERT_TRUE(w.Find("coger", &code));
  EXPECT_EQ(code, 10);
  ASSERT_TRUE(w.Find("cogerlo", &code)) << "the name is cut to 5";
  EXPECT_EQ(code, 10);
  ASSERT_TRUE(w.Find("abrir", &code));
  EXPECT_EQ(code, 4);
  // A query is cut to five too, but "cog" is shorter than "coger" and so differs, and a short word
  // like "ir" matches only whole.
  EXPECT_FALSE(w.Find("cog", &code));
  EXPECT_FALSE(w.Find("i", &code));
  EXPECT_FALSE(w.Find("", &code));
  ASSERT_TRUE(w.Find("ir", &code));
  EXPECT_EQ(code, 3);
}

TEST(ResolveNameTest, LocalsThenGlobalsThenVerbsNounsAndThird) {
  // Names are planted in more than one place to show which source wins.
  vxk::Context ctx;
  ctx.verbs.Add("abrir", 1);
  ctx.verbs.Add("llave", 2);
  ctx.nouns.Add("llave", 30);
  ctx.nouns.Add("puert", 31);
  ctx.third.Add("puert", 50);
  ctx.third.Add("con", 51);
  for (auto* l : {&ctx.verbs, &ctx.nouns, &ctx.third}) l->Seal();
  ctx.globals.Add("abrir", 900);
  ctx.globals.Add("menos", 0xFFFF);
  ctx.locals.Add("abrir = 7");
  struct Case {
    const char* name;
    bool found;
    uint16_t value;
  } cases[] = {
      {"abrir", true, 7},       // local before global and verb
      {"menos", true, 65535},   // global, -1 as 65535
      {"llave", true, 2},       // verb before noun
      {"puerta", true, 31},     // noun before third, cut to 5
      {"con", true, 51},
      {"nada", false, 0},
  };
  for (const auto& c : cases) {
    uint16_t v = 0;
    EXPECT_EQ(vxk::ResolveName(ctx, c.name, &v), c.found) << c.name;
    if (c.found) {
      EXPECT_EQ(v, c.value) << c.name;
    }
  }
}

}  // namespace
