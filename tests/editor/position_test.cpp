// EDVXR.OVR records byte for byte, the look-up on good and damaged files.
#include <string>
#include <vector>

#include "editor/position.h"
#include "test_dir.h"

namespace {

using edvxr::Position;

// Turns the encoded record into a string, so records can be joined into whole file images and
// compared with EXPECT_EQ.
std::string Record(Position p, std::string_view name) {
  auto r = edvxr::EncodePosition(p, name);
  return std::string(r.begin(), r.end());
}

// Copies the string's bytes into the byte vector that FindPosition reads.
std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(PositionFile, RecordLayout) {
  // Each record is 22 bytes. The four fields come first as 16-bit little-endian values, so 7, 40,
  // 30 and 2 become 07 00, 28 00, 1E 00 and 02 00. Then comes one length byte and the name padded
  // with zeros to 13 characters. Here that is 8 + 1 + 5 + 8 = 22.
  EXPECT_EQ(Record({7, 40, 30, 2}, "5.VXR"),
            std::string("\x07\x00\x28\x00\x1E\x00\x02\x00\x05" "5.VXR", 14) + std::string(8, '\0'));
  // Thirteen characters at most; the look-up compares what the record can hold.
  std::string longest = Record({1, 2, 3, 4}, "ABCDEFGHIJKLMNOPQ");
  // The 17-character name keeps only its first 13 characters, so the length byte is 0x0D and no
  // zero padding follows.
  EXPECT_EQ(longest.substr(8), "\x0D" "ABCDEFGHIJKLM");
  // Looking up the full 17-character name still matches, because only the 13 stored characters are
  // compared.
  auto found = edvxr::FindPosition(Bytes(longest), "ABCDEFGHIJKLMNOPQ");
  EXPECT_EQ(found.position, (Position{1, 2, 3, 4}));
}

TEST(PositionFile, LookUpCases) {
  // C.DAT is record 0 and 5.VXR is record 1; a name found in neither gets index 2, the slot just
  // after them.
  std::string two = Record({3, 4, 1, 1}, "C.DAT") + Record({7, 40, 30, 1}, "5.VXR");
  std::string junk_name = Record({1, 1, 1, 1}, "C.DAT");
  // Byte 8 is the name-length byte. 200 exceeds the 13-character room, and this damages the file
  // even though valid records follow it.
  junk_name[8] = static_cast<char>(200);
  struct Case {
    const char* what;
    std::string bytes;
    const char* name;
    Position position;
    uint32_t index;
    bool damaged;
  } cases[] = {
      {"empty file", "", "5.VXR", {}, 0, false},
      {"second record", two, "5.VXR", {7, 40, 30, 1}, 1, false},
      {"first record", two, "C.DAT", {3, 4, 1, 1}, 0, false},
      {"no record: appended after the others", two, "7.VXR", {}, 2, false},
      {"names compare exactly", two, "5.vxr", {}, 2, false},
      {"a short record", two + "\x01\x00\x02", "7.VXR", {}, 0, true},
      {"a short record after the match is not read", two + "\x01", "5.VXR", {7, 40, 30, 1}, 1, false},
      {"a name length over 13", junk_name + two, "5.VXR", {}, 0, true},
      {"huge", std::string(edvxr::kPositionFileLimit + 22, '\0'), "5.VXR", {}, 0, true},
  };
  // A damaged file gives the default position and index 0. Records are read only up to the match,
  // so stray bytes after it are never checked.
  for (const Case& c : cases) {
    auto found = edvxr::FindPosition(Bytes(c.bytes), c.name);
    EXPECT_EQ(found.position, c.position) << c.what;
    EXPECT_EQ(found.index, c.index) << c.what;
    EXPECT_EQ(found.damaged, c.damaged) << c.what;
  }
}

class PositionFileOnDisk : public TempDirTest {};

TEST_F(PositionFileOnDisk, RewrittenInPlaceOrAppended) {
  EXPECT_EQ(edvxr::LookUpPosition("5.VXR").index, 0u);  // no file: defaults
  // With no file, saving at index 0 creates it holding exactly this one record.
  ASSERT_EQ(edvxr::SavePosition({7, 40, 30, 1}, "5.VXR", 0), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/EDVXR.OVR"), Record({7, 40, 30, 1}, "5.VXR"));
  // C.DAT is absent, so it gets index 1, the append slot, and saving there adds a second record.
  auto c = edvxr::LookUpPosition("C.DAT");
  EXPECT_EQ(c.index, 1u);
  ASSERT_EQ(edvxr::SavePosition({2, 2, 1, 1}, "C.DAT", c.index), 0);
  auto five = edvxr::LookUpPosition("5.VXR");
  EXPECT_EQ(five.position, (Position{7, 40, 30, 1}));
  // 5.VXR was found at index 0, so saving there rewrites the first record in place and C.DAT stays
  // second.
  ASSERT_EQ(edvxr::SavePosition({1, 3, 1, 1}, "5.VXR", five.index), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/EDVXR.OVR"), Record({1, 3, 1, 1}, "5.VXR") + Record({2, 2, 1, 1}, "C.DAT"));
}

TEST_F(PositionFileOnDisk, DamagedFileIsDeletedAndTheLookUpGivesDefaults) {
  // Three damaged images: five bytes, shorter than one record; a whole record followed by four
  // stray bytes; and a file one byte over the size limit.
  for (std::string bad : {std::string("short"), Record({9, 9, 9, 9}, "C.DAT") + "\xFF\xFF\xFF\xFF",
                          std::string(edvxr::kPositionFileLimit + 1, 'x')}) {
    WriteRaw(dir_ + "/EDVXR.OVR", bad);
    auto found = edvxr::LookUpPosition("5.VXR");
    EXPECT_EQ(found.position, Position{});
    EXPECT_EQ(found.index, 0u);
    // The look-up deletes the damaged file, so the save at index 0 starts a fresh file with one
    // record.
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/EDVXR.OVR"));
    ASSERT_EQ(edvxr::SavePosition({4, 5, 1, 1}, "5.VXR", found.index), 0);
    EXPECT_EQ(ReadRaw(dir_ + "/EDVXR.OVR"), Record({4, 5, 1, 1}, "5.VXR"));
  }
}

}  // namespace
