// The compiled files byte for byte: output buffer flushes, text index and
// pack, process names, and word list blocks.
#include "dbfiles.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "database.h"
#include "test_dir.h"

namespace {

using vxk::kBlockBytes;

// Tests the writers and readers of compiled files, byte for byte, in a fresh directory with an ADV
// subdirectory. OutputBuffer holds up to kBlockBytes, sends a block out only when the next append
// would overflow and makes the named file appear only on Finish, while Abandon keeps what was
// already flushed. TextFiles builds a 4-byte offset index and a pack of length-prefixed,
// XOR-scrambled texts, BlockReader reads fixed records across block boundaries from a file or from
// memory, and RecordCount counts whole records. Paths are given with backslashes and read back
// with forward slashes.
class DbFilesTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory("ADV");
  }
  static int64_t Size(const char* path) {
    std::error_code ec;
    auto n = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<int64_t>(n);
  }
};

TEST_F(DbFilesTest, OutputBufferWritesOnlyWhenTheNextAppendWouldOverflow) {
  vxk::OutputBuffer out;
  out.Create("ADV\\1.XMP");
  // kBlockBytes - 24 plus 24 fills the buffer exactly, which still needs no flush.
  std::string block(kBlockBytes - 24, 'a');
  out.Append(block.data(), block.size());
  out.Append(std::string(24, 'b').data(), 24);
  EXPECT_EQ(out.flushed(), 0u) << "exactly 65,024 bytes still fit";
  // Two more bytes would overflow, so the full block goes out and the two stay buffered, low byte
  // first.
  out.AppendU16(0x01D4);
  EXPECT_EQ(out.flushed(), kBlockBytes);
  EXPECT_EQ(out.buffered(), 2u);
  EXPECT_FALSE(std::filesystem::exists("ADV/1.XMP")) << "a complete file or none";
  out.Finish();
  std::string bytes = ReadRaw("ADV/1.XMP");
  ASSERT_EQ(bytes.size(), kBlockBytes + 2);
  // The last 'a' and first 'b' sit at kBlockBytes - 25 and kBlockBytes - 24.
  EXPECT_EQ(bytes.substr(kBlockBytes - 25, 2), "ab");
  EXPECT_EQ(bytes.substr(kBlockBytes), "\xD4\x01");
}

TEST_F(DbFilesTest, AppendLargerThanTheBufferKeepsTheOrder) {
  vxk::OutputBuffer out;
  out.Create("BIG.MCP");
  out.Append("xyz", 3);
  // An append of more than two blocks, between smaller ones, comes out in the order given.
  std::string big(kBlockBytes * 2 + 5, 'm');
  big.front() = '<';
  big.back() = '>';
  out.Append(big.data(), big.size());
  out.AppendU8('!');
  out.Finish();
  EXPECT_EQ(ReadRaw("BIG.MCP"), "xyz" + big + "!");
}

TEST_F(DbFilesTest, AbandonedOutputKeepsOnlyWhatWasFlushed) {
  WriteRaw("ADV/2.XMP", "old contents");
  vxk::OutputBuffer out;
  out.Create("ADV\\2.XMP");
  out.Append("entry", 5);
  // Nothing was flushed, so the old contents are replaced by an empty file.
  out.Abandon();
  EXPECT_EQ(ReadRaw("ADV/2.XMP"), "");

  out.Create("ADV\\2.XMP");
  std::string block(kBlockBytes, 'f');
  out.Append(block.data(), block.size());
  // One exact block fits; "tail" then forces it out, and Abandon drops only the unflushed tail.
  out.Append("tail", 4);
  out.Abandon();
  EXPECT_EQ(ReadRaw("ADV/2.XMP"), block);
}

std::string Scrambled(std::string s) {
  // Applies the same XOR with kTextKey as the pack, so expected bytes can be built from plain
  // text.
  for (char& c : s) c = static_cast<char>(c ^ vxk::kTextKey);
  return s;
}

TEST_F(DbFilesTest, TextIndexAndPack) {
  vxk::TextFiles texts;
  texts.Create("ADV\\3.IDX", "ADV\\3.PAK");
  texts.Add("Hola ");
  texts.Add("");
  texts.Add("adi\xA2s!!");
  EXPECT_EQ(texts.count(), 3u);
  texts.Finish();
  // Offsets are 4-byte little-endian: "Hola " takes 2 + 5 = 7 bytes and the empty text 2 more, so
  // 0, 7, 9; the pack totals 7 + 2 + 9 = 18.
  EXPECT_EQ(ReadRaw("ADV/3.IDX"), std::string("\0\0\0\0\x07\0\0\0\x09\0\0\0", 12));
  std::string pack = ReadRaw("ADV/3.PAK");
  EXPECT_EQ(pack.size(), 18u);
  // Each text is an unscrambled 16-bit length followed by its scrambled bytes.
  EXPECT_EQ(pack, std::string("\x05\0", 2) + Scrambled("Hola ") + std::string("\0\0\x07\0", 4) +
                      Scrambled("adi\xA2s!!"));
}

TEST_F(DbFilesTest, NoTextsLeaveNoTextFilesEvenIfOldOnesExisted) {
  WriteRaw("ADV/5.IDX", "old");
  WriteRaw("ADV/5.PAK", "old");
  vxk::TextFiles texts;
  texts.Create("ADV\\5.IDX", "ADV\\5.PAK");
  // Finish with no texts removes stale files rather than writing empty ones.
  texts.Finish();
  EXPECT_FALSE(std::filesystem::exists("ADV/5.IDX"));
  EXPECT_FALSE(std::filesystem::exists("ADV/5.PAK"));
}

TEST_F(DbFilesTest, AbandonedTextsKeepThoseCompiled) {
  vxk::TextFiles texts;
  texts.Create("ADV\\6.IDX", "ADV\\6.PAK");
  texts.Add("uno");
  texts.Abandon();
  // Abandon writes out the texts added before it.
  EXPECT_EQ(ReadRaw("ADV/6.IDX"), std::string(4, '\0'));
  EXPECT_EQ(ReadRaw("ADV/6.PAK"), std::string("\x03\0", 2) + Scrambled("uno"));
}

TEST_F(DbFilesTest, ManyTextsGoOutInOrder) {
  vxk::TextFiles texts;
  texts.Create("ADV\\7.IDX", "ADV\\7.PAK");
  std::string expect_pack;
  for (int i = 0; i < 40; ++i) {
    std::string t(4096, static_cast<char>('A' + i % 26));
    texts.Add(t);
    // 4096 is 0x1000, written low byte first.
    expect_pack += std::string("\x00\x10", 2) + Scrambled(t);
  }
  texts.Finish();
  EXPECT_EQ(ReadRaw("ADV/7.PAK"), expect_pack);
  std::string index = ReadRaw("ADV/7.IDX");
  ASSERT_EQ(index.size(), 160u);
  EXPECT_EQ(index.substr(156), std::string("\x4E\x70\x02\x00", 4)) << "39 * 4098";
}

TEST_F(DbFilesTest, ProcessNameFile) {
  vxk::WriteProcessName("12.PN", "COCINA");
  std::string b = ReadRaw("12.PN");
  // The file is 11 bytes, a length byte and room for 10 characters; only the first 7 are checked
  // for a 6-letter name.
  ASSERT_EQ(b.size(), 11u);
  EXPECT_EQ(b.substr(0, 7), "\x06" "COCINA");
  vxk::WriteProcessName("12.PN", "ABCDEFGHIJ");
  EXPECT_EQ(ReadRaw("12.PN"), "\x0A" "ABCDEFGHIJ");
}

TEST_F(DbFilesTest, BlockReaderCompletesRecordsAcrossBlocks) {
  // 7-byte records: 65,024 is not a multiple of 7, so records straddle.
  std::string bytes;
  for (int i = 0; i < 20000; ++i) {
    bytes += "\x05";
    bytes += std::string(5, static_cast<char>('a' + i % 26));
    bytes += static_cast<char>(i & 0xFF);
  }
  WriteRaw("ADV/V.DAT", bytes);
  vxk::BlockReader r;
  r.Start("ADV\\V.DAT");
  char rec[7];
  std::string got;
  while (!r.AtEnd() && r.Read(rec, 7)) got.append(rec, 7);
  EXPECT_EQ(got, bytes);
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(DbFilesTest, RecordsStraddleSmallBlocksFromMemory) {
  std::string bytes;
  for (int i = 0; i < 50; ++i) bytes += std::string("\x03" "abcde", 6) + static_cast<char>(i);
  const std::string file = bytes + "xy";  // two bytes of a record that never ends
  // Block sizes below, equal to and above the 7-byte record split records at every offset; the two
  // trailing bytes are never returned.
  for (size_t block : {1, 2, 6, 7, 8, 13, 64}) {
    vxk::BlockReader r(block);
    r.StartBytes(file);
    std::string got;
    char rec[7];
    while (!r.AtEnd() && r.Read(rec, 7)) got.append(rec, 7);
    EXPECT_EQ(got, bytes) << block;
  }
}

TEST_F(DbFilesTest, MissingFilesAreNamedInTheMessage) {
  vxk::BlockReader r;
  try {
    r.Start("ADV\\N.DAT");
    FAIL() << "no error";
  } catch (const vxk::IoError& e) {
    EXPECT_EQ(e.message, "No se encuentra ADV\\N.DAT");
  }
  int64_t n = -1;
  // A missing file gives false rather than an error.
  EXPECT_FALSE(vxk::RecordCount("ADV\\O.DAT", 51, &n));
  WriteRaw("ADV/O.DAT", std::string(51 * 3 + 50, 'o'));
  // 51 * 3 + 50 bytes hold three whole records; the 50-byte remainder is not counted.
  EXPECT_TRUE(vxk::RecordCount("ADV\\O.DAT", 51, &n));
  EXPECT_EQ(n, 3);
}

}  // namespace
