// The web page of a published game: its assembly (runtime/web/page.*).
#include "page.h"

#include <zlib.h>

#include <filesystem>
#include <map>

#include "test_dir.h"

namespace fs = std::filesystem;
using rt::web::Base64;
using rt::web::BuildPage;
using rt::web::CollectGame;
using rt::web::PageFile;
using rt::web::PageParts;

namespace {

std::vector<uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// The cases cover every padding length: one byte left over gives two '=', two give one, three give
// none; the last case, built with an explicit length so its NUL is kept, traces 0xFF 0xFE 0x00 as
// the 6-bit groups 63, 63, 56, 0, hence "//4A".
TEST(WebPageTest, Base64AsRfc4648) {
  struct Case {
    std::string in;
    const char* out;
  };
  for (const Case& c : {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
                        Case{"foob", "Zm9vYg=="}, Case{"fooba", "Zm9vYmE="}, Case{"foobar", "Zm9vYmFy"},
                        Case{std::string("\xff\xfe\0", 3), "//4A"}})
    EXPECT_EQ(Base64(Bytes(c.in)), c.out) << c.in;
}

// The title holds all four characters that need escaping; @TITLE@ stands twice in the template and
// every other mark once; the runtime keeps a @TITLE@ that must survive, and an empty data URI
// before the one that carries the wasm.
PageParts Parts() {
  PageParts p;
  p.title = "La <casa> & \"el\" jardín";
  p.html = "<title>@TITLE@</title><h1>@TITLE@</h1><script>F=@FILES@</script><script>W=\"@WASM@\"</script>"
           "<script>@RUNTIME@</script><script>@PAGE@</script>";
  p.page_script = "page();";
  // As Emscripten's single-file build carries it: the wasm as a data URI,
  // after the URI's prefix alone.
  p.runtime = "runtime('@TITLE@');p=\"data:application/octet-stream;base64,\";"
              "f=\"data:application/octet-stream;base64,Zm9vYmFyYmF6\";";
  return p;
}

// The page's W="..." inflated, as the browser's DecompressionStream does.
std::string Inflated(const std::string& page) {
  // Takes the first W=" in the page and reads up to the next quote.
  size_t at = page.find("W=\"") + 3;
  std::string base64 = page.substr(at, page.find('"', at) - at);
  static constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> packed;
  uint32_t bits = 0;
  int count = 0;
  for (char c : base64) {
    if (c == '=') break;
    // Each digit adds 6 bits; once 8 or more are pending, the top 8 of them make a byte. For "Zg",
    // Z (25) then g (32) give 1632 with 12 bits pending, and 1632 >> 4 is 102, an 'f'.
    bits = bits << 6 | static_cast<uint32_t>(kDigits.find(c));
    if ((count += 6) >= 8) packed.push_back(static_cast<uint8_t>(bits >> (count -= 8)));
  }
  // 64 bytes is enough for the payloads used here; Z_FINISH must reach the stream's end in one
  // call.
  std::string out(64, '\0');
  z_stream z{};
  // A window of 15 plus 16 makes zlib expect a gzip header and trailer rather than a zlib one.
  EXPECT_EQ(inflateInit2(&z, 15 + 16), Z_OK);  // a gzip member
  z.next_in = packed.data();
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  inflateEnd(&z);
  return out;
}

TEST(WebPageTest, PartsGoInOnceEachAndTheTitleIsEscaped) {
  std::string error;
  std::string page = BuildPage(Parts(), {{"juego/ADV/V.DAT", Bytes("foo")}, {"kit/NORMAL.FNT", Bytes("fo")}}, &error);
  EXPECT_EQ(error, "");
  // The runtime's own text is not looked at for marks; its wasm is taken
  // out of it and goes in gzipped.
  EXPECT_EQ(Inflated(page), "foobarbaz");
  // The compressed bytes are cut out so that the rest of the page can be compared literally,
  // including the files' JSON joined by ",\n".
  size_t w = page.find("W=\"") + 3;
  page.erase(w, page.find('"', w) - w);
  EXPECT_EQ(page,
            "<title>La &lt;casa&gt; &amp; &quot;el&quot; jardín</title>"
            "<h1>La &lt;casa&gt; &amp; &quot;el&quot; jardín</h1>"
            "<script>F={\"juego/ADV/V.DAT\":\"Zm9v\",\n\"kit/NORMAL.FNT\":\"Zm8=\"}</script>"
            "<script>W=\"\"</script><script>runtime('@TITLE@');p=\"data:application/octet-stream;base64,\";f=\"\";</script>"
            "<script>page();</script>");
}

TEST(WebPageTest, RefusesWhatWouldBreakThePage) {
  std::string error;
  PageParts p = Parts();
  // The tag is written in upper case, so the check for a closing script tag cannot depend on
  // letter case.
  p.runtime = "var s = '</SCRIPT>';";
  EXPECT_EQ(BuildPage(p, {}, &error), "");
  EXPECT_NE(error, "");
  p = Parts();
  p.html = "<title>@TITLE@</title>";
  EXPECT_EQ(BuildPage(p, {}, &error), "");
  EXPECT_NE(error, "");
  p = Parts();
  p.runtime.clear();
  EXPECT_EQ(BuildPage(p, {}, &error), "");
  EXPECT_NE(error, "");
  // A script without its wasm, or with a damaged one.
  for (const char* runtime : {"runtime();", "p=\"data:application/octet-stream;base64,\";", "f=\"data:application/octet-stream;base64,Zm9v*mFy\";",
                              "f=\"data:application/octet-stream;base64,Zm9vYmE\";"}) {
    p = Parts();
    p.runtime = runtime;
    EXPECT_EQ(BuildPage(p, {}, &error), "") << runtime;
    EXPECT_NE(error, "") << runtime;
  }
}

// The tests use relative paths and dir_ + "/..." for the same folders.
class WebGameTest : public TempDirTest {};

TEST_F(WebGameTest, TakesTheGamesAdvAndTheKitsFallbacks) {
  fs::create_directories("proyecto/adv");
  fs::create_directories("kit/ADV");
  // The lowercase folder and file name are expected as juego/ADV/V.DAT, and PARTIDA.SAV, which
  // sits outside adv, is expected to be left out.
  WriteRaw("proyecto/adv/v.dat", "verbos");
  WriteRaw("proyecto/adv/R.XMP", "respuestas");
  WriteRaw("proyecto/PARTIDA.SAV", "no va");
  WriteRaw("kit/NORMAL.FNT", "fuente");
  WriteRaw("kit/ADV/S.IDX", "indice");
  std::vector<PageFile> files;
  ASSERT_EQ(CollectGame(dir_ + "/proyecto", dir_ + "/kit", &files), "");
  std::map<std::string, std::string> got;
  for (const PageFile& f : files) got[f.first] = std::string(f.second.begin(), f.second.end());
  EXPECT_EQ(got, (std::map<std::string, std::string>{{"juego/ADV/R.XMP", "respuestas"},
                                                      {"juego/ADV/V.DAT", "verbos"},
                                                      {"kit/NORMAL.FNT", "fuente"},
                                                      {"kit/ADV/S.IDX", "indice"}}));
  // Without a compiled game, or without the kit's font, there is no page.
  EXPECT_NE(CollectGame(dir_ + "/kit/ADV", dir_ + "/kit", &files), "");
  fs::remove("kit/NORMAL.FNT");
  EXPECT_NE(CollectGame(dir_ + "/proyecto", dir_ + "/kit", &files), "");
}

}  // namespace
