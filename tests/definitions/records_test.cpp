/*
 * Checks the byte layouts that records.h writes and reads for word lists, objects, locations, text
 * index and pack pairs, object grammar and container insides. Most tests build values, write them,
 * compare exact bytes, and read them back expecting an equal value and an empty error string. The
 * damage tests feed short, overlong or inconsistent data and expect a non-empty message naming the
 * file passed in. Readers take the bytes, a file name used in their messages and an output
 * pointer; ReadGrammar and ReadInsides also take a count.
 */
#include "records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace defs {
namespace {

using Bytes = std::vector<uint8_t>;

// Copies a string's bytes into a byte vector, embedded zeros included when the string is built
// with an explicit length.
Bytes B(std::string_view s) { return Bytes(s.begin(), s.end()); }

TEST(WordList, RecordsOfSevenBytesRoundTrip) {
  std::vector<Word> words = {{"norte", 1}, {"n", 1}, {"", 255}};
  Bytes bytes = WriteWordList(words);
  // Each record is seven bytes: name length, five name bytes padded with zeros, then the number.
  // "n" is 01 'n' 00 00 00 00 01, and the empty word is six zeros then FF.
  EXPECT_EQ(bytes, B(std::string("\x05norte\x01\x01n\0\0\0\0\x01\0\0\0\0\0\0\xFF", 21)));
  std::vector<Word> back;
  EXPECT_EQ(ReadWordList(bytes, "V.DAT", &back), "");
  EXPECT_EQ(back, words);
}

TEST(Objects, RecordLayout) {
  Object o{50, kCarried, 2, kAttrLight | kAttrWearable | 0x8000, "una l\xA0mpara"};
  Bytes bytes = WriteObjects({o});
  ASSERT_EQ(bytes.size(), kObjectRecordBytes);
  // Byte 0 is 50, kCarried is stored as 254, then 2, the attributes 0x8005 low byte first, and the
  // listing length 11.
  Bytes head = {50, 254, 2, 0x05, 0x80, 11};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 6), head);
  EXPECT_EQ(std::string(bytes.begin() + 6, bytes.begin() + 17), o.listing);
  // The listing ends at byte 17 and the remaining 34 bytes of the 51-byte record are zero.
  EXPECT_EQ(Bytes(bytes.begin() + 17, bytes.end()), Bytes(34, 0));
  std::vector<Object> back;
  EXPECT_EQ(ReadObjects(bytes, "O.DAT", &back), "");
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(back[0], o);
}

TEST(Locations, RecordLayout) {
  Location l;
  l.flags = 0;
  l.exits[0] = {2, 0};
  l.exits[1] = {3, 7};
  l.description = std::string(kLocationTextChars, 'x');
  Bytes bytes = WriteLocations({l, Location{}});
  ASSERT_EQ(bytes.size(), 2 * kLocationRecordBytes);
  // Flags byte, eight two-byte exits with unset ones as 255 255, then the text length low byte
  // first: 0x04EF is 1263, the full kLocationTextChars, then the text itself.
  Bytes head = {0, 2, 0, 3, 7, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                0xEF, 0x04, 'x'};
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 20), head);
  EXPECT_EQ(bytes[kLocationRecordBytes], 1);  // lit
  // A default Location has an empty description, so the low byte of its length is zero.
  EXPECT_EQ(bytes[kLocationRecordBytes + 17], 0);
  std::vector<Location> back;
  EXPECT_EQ(ReadLocations(bytes, "L.DAT", &back), "");
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0], l);
  EXPECT_FALSE(back[0].lit());
  EXPECT_TRUE(back[1].lit());
}

TEST(Texts, IndexAddsLengthPlusTwoAndPackIsScrambled) {
  TextPair pair = WriteTexts({"hola!", "", "abcdefg"});
  // Offsets are four bytes, low first, each the previous plus the text length plus two: 0, then 0
  // + 5 + 2 = 7, then 7 + 0 + 2 = 9.
  EXPECT_EQ(pair.index, Bytes({0, 0, 0, 0, 7, 0, 0, 0, 9, 0, 0, 0}));
  ASSERT_EQ(pair.pack.size(), 18u);
  // A text is a plain two-byte length followed by its bytes XORed with 0x5A; 7 + 2 + 9 gives 18
  // bytes in all.
  EXPECT_EQ(Bytes(pair.pack.begin(), pair.pack.begin() + 3), Bytes({5, 0, 'h' ^ 0x5A}));
  std::vector<std::string> back;
  EXPECT_EQ(ReadTexts(pair.index, pair.pack, "M", &back), "");
  EXPECT_EQ(back, (std::vector<std::string>{"hola!", "", "abcdefg"}));
}

TEST(Texts, NoTextsIsTwoEmptyFiles) {
  TextPair pair = WriteTexts({});
  EXPECT_TRUE(pair.index.empty());
  EXPECT_TRUE(pair.pack.empty());
  // The reader clears its output first, so the stale entry must not survive an empty read.
  std::vector<std::string> back = {"stale"};
  EXPECT_EQ(ReadTexts(pair.index, pair.pack, "M", &back), "");
  EXPECT_TRUE(back.empty());
}

// RECIPIEN.DAT against its O.DAT and L.DAT: objects 0 and 2 are containers,
// two locations (0 and 1).
TEST(Insides, OnlyInsidesOfContainersAboveTheLocations) {
  // Object 1 is no container, and the reader is told there are two locations.
  std::vector<Object> objects(3);
  objects[0].attributes = objects[2].attributes = kAttrContainer;
  struct Case {
    const char* what;
    Bytes bytes;
    bool good;
  } cases[] = {
      {"both numbered from the top", Bytes{251, 255, 250}, true},
      {"one left to the old rule", Bytes{255, 255, 2}, true},
      {"fewer bytes than objects", Bytes{251, 255}, false},
      {"more bytes than objects", Bytes{251, 255, 250, 255}, false},
      {"an inside for no container", Bytes{251, 250, 255}, false},
      {"an inside that is a location", Bytes{1, 255, 250}, false},
      {"an inside among the special places", Bytes{252, 255, 250}, false},
      {"one inside for two containers", Bytes{251, 255, 251}, false},
  };
  for (const Case& c : cases) {
    // Starts non-empty so a success must overwrite it and a failure must leave it empty.
    std::vector<uint8_t> insides{9};
    std::string e = ReadInsides(c.bytes, "RECIPIEN.DAT", objects, 2, &insides);
    if (c.good) {
      EXPECT_EQ(e, "") << c.what;
      // A valid file is kept exactly as read, one byte per object; these cases accept 250, 251 and
      // 2 as insides and refuse 1 and 252.
      EXPECT_EQ(insides, c.bytes) << c.what;
    } else {
      EXPECT_NE(e.find("RECIPIEN.DAT"), std::string::npos) << c.what << ": " << e;
      EXPECT_TRUE(insides.empty()) << c.what;
    }
  }
}

// Every damaged file is refused with its name, never read out of bounds.
TEST(Readers, DamagedFilesAreRefused) {
  TextPair good = WriteTexts({"ab", "c"});
  struct Case {
    const char* what;
    Bytes index, pack;
  };
  // good holds index 0, 4 and a seven-byte pack; each case damages one part. In the over-4096 case
  // the length 0x1001 is 4097.
  std::vector<Case> texts = {
      {"index not whole offsets", Bytes{0, 0, 0}, good.pack},
      {"offset past the pack", Bytes{0, 0, 0, 0, 0xFF, 0, 0, 0}, good.pack},
      {"offset leaves a gap", Bytes{0, 0, 0, 0, 5, 0, 0, 0}, good.pack},
      {"length past the pack", good.index, Bytes{2, 0, 1, 2, 9, 0, 1}},
      {"length over 4096", Bytes{0, 0, 0, 0}, Bytes{0x01, 0x10}},
      {"bytes behind the last text", good.index, [&] { Bytes p = good.pack; p.push_back(0); return p; }()},
      {"pack without index", Bytes{}, Bytes{0, 0}},
  };
  for (const Case& c : texts) {
    std::vector<std::string> out;
    std::string e = ReadTexts(c.index, c.pack, "M", &out);
    EXPECT_NE(e.find("M."), std::string::npos) << c.what << ": " << e;
  }

  std::vector<Word> words;
  // Eight bytes are not a whole number of seven-byte records; the next record claims a six-byte
  // name in a five-byte field.
  EXPECT_NE(ReadWordList(Bytes(8, 0), "V.DAT", &words), "");
  EXPECT_NE(ReadWordList(Bytes{6, 'a', 'b', 'c', 'd', 'e', 1}, "V.DAT", &words), "");
  std::vector<Object> objects;
  // Fifty bytes fall short of one 51-byte record; then a listing length of 46 exceeds the 45 bytes
  // left after the six-byte head.
  EXPECT_NE(ReadObjects(Bytes(50, 0), "O.DAT", &objects), "");
  Bytes long_listing(kObjectRecordBytes, 0);
  long_listing[5] = 46;
  EXPECT_NE(ReadObjects(long_listing, "O.DAT", &objects), "");
  std::vector<Location> locations;
  // One byte past a whole record is refused; then a text length of 0x04F0, 1264, is one over what
  // a record holds and gets the file's damaged message.
  EXPECT_NE(ReadLocations(Bytes(kLocationRecordBytes + 1, 0), "L.DAT", &locations), "");
  Bytes long_text(kLocationRecordBytes, 0);
  long_text[17] = 0xF0;
  long_text[18] = 0x04;
  EXPECT_EQ(ReadLocations(long_text, "L.DAT", &locations), "L.DAT est\xA0 da\xA4" "ado");
  std::vector<ObjectGrammar> grammar;
  // Two bytes per object, article then adjective: 2 reads as kLa, 4 as kLas, and FF as
  // kNoAdjective.
  EXPECT_EQ(ReadGrammar(Bytes{2, 0xFF, 4, 7}, "OG.DAT", 2, &grammar), "");
  EXPECT_EQ(grammar, (std::vector<ObjectGrammar>{{kLa, kNoAdjective}, {kLas, 7}}));
  EXPECT_NE(ReadGrammar(Bytes{2, 0xFF}, "OG.DAT", 2, &grammar), "");        // fewer objects than O.DAT
  EXPECT_NE(ReadGrammar(Bytes{5, 0xFF}, "OG.DAT", 1, &grammar), "");        // no such article
}

}  // namespace
}  // namespace defs
