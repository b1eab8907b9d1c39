// The web page of a published game: its assembly (runtime/web/page.*).
#include "page.h"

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

PageParts Parts() {
  PageParts p;
  p.title = "La <casa> & \"el\" jardín";
  p.html = "<title>@TITLE@</title><h1>@TITLE@</h1><script>F=@FILES@</script><script>@PAGE@</script>"
           "<script>@RUNTIME@</script>";
  p.page_script = "page();";
  p.runtime = "runtime('@TITLE@');";
  return p;
}

TEST(WebPageTest, PartsGoInOnceEachAndTheTitleIsEscaped) {
  std::string error;
  std::string page = BuildPage(Parts(), {{"juego/ADV/V.DAT", Bytes("foo")}, {"kit/NORMAL.FNT", Bytes("fo")}}, &error);
  EXPECT_EQ(error, "");
  // The runtime's own text is not looked at for marks.
  EXPECT_EQ(page,
            "<title>La &lt;casa&gt; &amp; &quot;el&quot; jardín</title>"
            "<h1>La &lt;casa&gt; &amp; &quot;el&quot; jardín</h1>"
            "<script>F={\"juego/ADV/V.DAT\":\"Zm9v\",\n\"kit/NORMAL.FNT\":\"Zm8=\"}</script>"
            "<script>page();</script><script>runtime('@TITLE@');</script>");
}

TEST(WebPageTest, RefusesWhatWouldBreakThePage) {
  std::string error;
  PageParts p = Parts();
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
}

class WebGameTest : public TempDirTest {};

TEST_F(WebGameTest, TakesTheGamesAdvAndTheKitsFallbacks) {
  fs::create_directories("proyecto/adv");
  fs::create_directories("kit/ADV");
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
