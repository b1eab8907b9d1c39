// Publishing for the web: the zip read back by a reader of its own (end
// record, central directory, local headers, inflate, CRC), and the page
// made from a kit's WEB directory, or refused in one line without it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "environment/publish.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;

uint32_t Get16(const std::vector<uint8_t>& b, size_t at) { return b.at(at) | b.at(at + 1) << 8; }
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) { return Get16(b, at) | Get16(b, at + 2) << 16; }

struct ZipFile {
  std::vector<uint8_t> bytes;
  uint32_t method = 0, mode = 0, date = 0, time = 0;
};

// The files of a zip by name; an empty map and a failure for anything a
// reader would not take.
std::map<std::string, ZipFile> ReadZip(const std::vector<uint8_t>& zip) {
  std::map<std::string, ZipFile> files;
  if (zip.size() < 22) {
    ADD_FAILURE() << "too short for an end record";
    return {};
  }
  const size_t end = zip.size() - 22;  // no archive comment
  EXPECT_EQ(Get32(zip, end), 0x06054B50u);
  const uint32_t count = Get16(zip, end + 10), size = Get32(zip, end + 12);
  size_t at = Get32(zip, end + 16);
  EXPECT_EQ(Get16(zip, end + 8), count);
  EXPECT_EQ(at + size, end) << "the central directory ends where the end record starts";
  for (uint32_t i = 0; i < count; ++i) {
    EXPECT_EQ(Get32(zip, at), 0x02014B50u);
    ZipFile f;
    f.method = Get16(zip, at + 10);
    f.time = Get16(zip, at + 12);
    f.date = Get16(zip, at + 14);
    const uint32_t crc = Get32(zip, at + 16), packed = Get32(zip, at + 20), plain = Get32(zip, at + 24);
    const uint32_t name_size = Get16(zip, at + 28), extra = Get16(zip, at + 30), comment = Get16(zip, at + 32);
    f.mode = Get32(zip, at + 38) >> 16;
    const size_t local = Get32(zip, at + 42);
    const std::string name(zip.begin() + static_cast<long>(at + 46), zip.begin() + static_cast<long>(at + 46 + name_size));
    at += 46 + name_size + extra + comment;
    // The local header repeats what the central one says.
    EXPECT_EQ(Get32(zip, local), 0x04034B50u) << name;
    for (size_t k = 0; k < 26; ++k) EXPECT_EQ(zip.at(local + 4 + k), zip.at(at - name_size - extra - comment - 46 + 6 + k)) << name << " byte " << k;
    const size_t data = local + 30 + Get16(zip, local + 26) + Get16(zip, local + 28);
    std::vector<uint8_t> in(zip.begin() + static_cast<long>(data), zip.begin() + static_cast<long>(data + packed));
    if (f.method == 0) {
      f.bytes = in;
    } else if (f.method == 8) {
      f.bytes.resize(plain);
      z_stream z{};
      EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
      z.next_in = in.data();
      z.avail_in = static_cast<uInt>(in.size());
      z.next_out = f.bytes.data();
      z.avail_out = static_cast<uInt>(f.bytes.size());
      EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END) << name;
      EXPECT_EQ(z.total_out, plain) << name;
      inflateEnd(&z);
    } else {
      ADD_FAILURE() << name << ": method " << f.method;
    }
    EXPECT_EQ(f.bytes.size(), plain) << name;
    EXPECT_EQ(crc32(0, f.bytes.data(), static_cast<uInt>(f.bytes.size())), crc) << name;
    files[name] = f;
  }
  return files;
}

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(ZipArchiveTest, OneSmallFileByteForByte) {
  // A byte does not deflate smaller: stored, every field in place.
  std::vector<uint8_t> zip = vxr::ZipArchive({{"a.txt", Bytes("x"), false}}, 0x5A8D, 0x6000);
  const std::vector<uint8_t> expected = {
      // local header: version 20, no flags, stored, time, date, CRC-32 of "x", sizes 1 and 1, name 5
      0x50, 0x4B, 0x03, 0x04, 20, 0, 0, 0, 0, 0, 0x00, 0x60, 0x8D, 0x5A, 0x83, 0x16, 0xDC, 0x8C,
      1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 'a', '.', 't', 'x', 't', 'x',
      // central header: made by Unix 2.0, the same fields, mode 0100644, at offset 0
      0x50, 0x4B, 0x01, 0x02, 20, 3, 20, 0, 0, 0, 0, 0, 0x00, 0x60, 0x8D, 0x5A, 0x83, 0x16, 0xDC, 0x8C,
      1, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xA4, 0x81, 0, 0, 0, 0,
      'a', '.', 't', 'x', 't',
      // end: one entry, the directory's 51 bytes at 36
      0x50, 0x4B, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 51, 0, 0, 0, 36, 0, 0, 0, 0, 0};
  EXPECT_EQ(zip, expected);
}

TEST(ZipArchiveTest, ReadBackByAReader) {
  std::mt19937 random(7);
  std::vector<uint8_t> noise(5000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  std::string page(200000, ' ');
  for (size_t i = 0; i < page.size(); ++i) page[i] = "<html>juego</html>\n"[i % 19];
  struct Case {
    std::string path;
    std::vector<uint8_t> bytes;
    bool executable;
    uint32_t method;  // what a file of that kind gets
  };
  const std::vector<Case> cases = {
      {"index.html", Bytes(page), false, 8},       // text: deflated
      {"ruido.bin", noise, false, 0},              // does not shrink: stored
      {"vacio", {}, false, 0},                     // empty
      {"juego/ejecutable", Bytes(page.substr(0, 999)), true, 8},  // a mode kept, a folder in the name
  };
  std::vector<vxr::TarEntry> entries = {{"juego/", {}, false}};  // folders are no entries of their own
  for (const Case& c : cases) entries.push_back({c.path, c.bytes, c.executable});
  std::map<std::string, ZipFile> files = ReadZip(vxr::ZipArchive(entries, 0x5A8D, 0x6000));
  ASSERT_EQ(files.size(), cases.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_TRUE(files.count(c.path));
    const ZipFile& f = files[c.path];
    EXPECT_EQ(f.bytes, c.bytes);
    EXPECT_EQ(f.method, c.method);
    EXPECT_EQ(f.mode, c.executable ? 0100755u : 0100644u);
    EXPECT_EQ(f.date, 0x5A8Du);
    EXPECT_EQ(f.time, 0x6000u);
  }
  EXPECT_LT(files.size(), entries.size());
}

// The runtime for the web as Emscripten writes it: its wasm inside.
constexpr const char* kRuntime = "/*interprete*/f=\"data:application/octet-stream;base64,AGFzbQEAAAA=\";";

// A project with a compiled game, and a kit of the page's three parts.
class PublishWebTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directories("kit/WEB");
    fs::create_directories("kit/ADV");
    fs::create_directories("proyecto/ADV");
    WriteRaw("kit/WEB/page.html", "<title>@TITLE@</title><h1>@TITLE@</h1><script>var F=@FILES@;</script><script>var W=\"@WASM@\";</script>"
                                  "<script>@PAGE@</script><script>@RUNTIME@</script>");
    WriteRaw("kit/WEB/page.js", "/*pagina*/");
    WriteRaw("kit/NORMAL.FNT", std::string(16 + 4096, '\0'));
    WriteRaw("kit/ADV/VXR.CON", "tabla");
    WriteRaw("proyecto/ADV/R.XMP", "juego");
    WriteRaw("proyecto/ADV/PARTIDA.SAV", "guardada");
    WriteRaw("proyecto/ADV/TESTER.EXE", "MZ");
    // "El pozo" in code page 850 with an accent: ñ is 0xA4.
    WriteRaw("proyecto/JUEGO.CFG", "TITULO=El pozo de la ca\xA4" "ada\r\nNOMBRE=pozo\r\n");
    kit_ = fs::absolute("kit").string();
    fs::current_path("proyecto");
  }
  std::string kit_;
};

TEST_F(PublishWebTest, ThePageAndItsZip) {
  WriteRaw(kit_ + "/WEB/tester.js", kRuntime);
  vxr::PublishReport r = vxr::PublishForWeb("../sitio/", kit_);
  ASSERT_EQ(r.error, 0) << r.message;
  EXPECT_EQ(r.archive, "../sitio/pozo-web.zip");
  const std::string page = ReadRaw("../sitio/index.html");
  EXPECT_EQ(page.find("<title>El pozo de la cañada</title><h1>El pozo de la cañada</h1>"), 0u) << page;
  for (const char* part : {"/*pagina*/", "/*interprete*/", "\"juego/ADV/R.XMP\":\"anVlZ28=\"", "\"kit/ADV/VXR.CON\""})
    EXPECT_NE(page.find(part), std::string::npos) << part;
  // The author's saved games and DOS tester stay out.
  EXPECT_EQ(page.find(".SAV"), std::string::npos);
  EXPECT_EQ(page.find("TESTER.EXE"), std::string::npos);
  const std::string zip = ReadRaw(r.archive);
  std::map<std::string, ZipFile> files = ReadZip(Bytes(zip));
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files["index.html"].bytes, Bytes(page));
  // The same game gives the same zip.
  ASSERT_EQ(vxr::PublishForWeb("../sitio", kit_).error, 0);
  EXPECT_EQ(ReadRaw("../sitio/pozo-web.zip"), zip);
}

TEST_F(PublishWebTest, WithoutTheWebRuntimeOneLineAndNothingWritten) {
  vxr::PublishReport r = vxr::PublishForWeb("../sitio", kit_);
  EXPECT_NE(r.error, 0);
  EXPECT_TRUE(r.unavailable);
  EXPECT_EQ(r.message, "Falta el int\x82rprete para la web (WEB/tester.js) en el kit.");
  EXPECT_FALSE(fs::exists("../sitio"));
}

TEST_F(PublishWebTest, AnUncompiledGameIsNotPublished) {
  WriteRaw(kit_ + "/WEB/tester.js", kRuntime);
  fs::remove("ADV/R.XMP");
  vxr::PublishReport r = vxr::PublishForWeb("../sitio", kit_);
  EXPECT_NE(r.error, 0);
  EXPECT_FALSE(r.unavailable);
  EXPECT_NE(r.message.find("compile"), std::string::npos) << r.message;
  EXPECT_FALSE(fs::exists("../sitio/index.html"));
}

}  // namespace
