// Utilidades, "Publicar para Linux": three boxes (title, short name,
// directory) filled from JUEGO.CFG or the directory's name, then the
// archive, named in a message box; Esc in any box publishes nothing.
#include <filesystem>

#include "env_fixture.h"
#include "environment/game_settings.h"
#include "pc/exec.h"

namespace {

namespace rig = pc::rig;
namespace fs = std::filesystem;

bool Shows(std::string_view text) { return rig::ScreenText().find(text) != std::string::npos; }

std::function<void()> Expect(std::string text, std::initializer_list<std::string_view> then) {
  std::vector<std::string> keys(then.begin(), then.end());
  return [text, keys] {
    EXPECT_TRUE(Shows(text)) << text << "\n" << rig::Dump();
    for (const std::string& k : keys) rig::PushKey(k);
  };
}

class PublishMenuTest : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    fs::create_directory("ADV");
    WriteRaw("ADV/R.XMP", std::string(8, '\0'));  // only its presence is asked
    WriteRaw("JUEGO.CFG", "TITULO=El pozo\r\nNOMBRE=pozo\r\n");
  }
};

TEST_F(PublishMenuTest, TheBoxesThenTheArchive) {
  RunWith({Keys({"Enter"}), Keys({"u", "l"}),
           Expect(" TITULO DEL JUEGO ", {"Enter"}),
           [] {
             EXPECT_TRUE(Shows(" NOMBRE CORTO ")) << rig::Dump();
             EXPECT_TRUE(Shows("pozo")) << rig::Dump();
             rig::PushKey("Enter");
           },
           Expect(" DIRECTORIO DEL ARCHIVO ", {"Enter"}),
           Expect("PUBLICADO: pozo-linux.tar.gz", {"Enter"}),
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_TRUE(fs::exists("pozo-linux.tar.gz"));
  EXPECT_EQ(ReadRaw("JUEGO.CFG").find("TITULO=El pozo\r\nNOMBRE=pozo\r\n") != std::string::npos, true)
      << ReadRaw("JUEGO.CFG");
}

// The same boxes, then the page and its zip; a kit built without the web
// runtime says so in the box and writes nothing.
TEST_F(PublishMenuTest, TheBoxesThenTheWebPage) {
  const bool runtime = fs::exists(pc::exec::InstallDirectory() + "/WEB/tester.js");
  const std::string said = runtime ? "PUBLICADO: index.html y pozo-web.zip" : "Falta el int\x82rprete para la web (WEB/tester.js) en el kit.";
  RunWith({Keys({"Enter"}), Keys({"u", "w"}),
           Expect(" TITULO DEL JUEGO ", {"Enter"}),
           Expect(" NOMBRE CORTO ", {"Enter"}),
           Expect(" DIRECTORIO DE LA PAGINA ", {"Enter"}),
           Expect(said, {"Enter"}),
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_EQ(fs::exists("index.html"), runtime);
  EXPECT_EQ(fs::exists("pozo-web.zip"), runtime);
  EXPECT_FALSE(fs::exists("pozo-linux.tar.gz"));
}

TEST_F(PublishMenuTest, EscPublishesNothing) {
  for (int box = 0; box < 3; ++box) {
    rig::StartHeadless();
    std::vector<Step> steps{Keys({"Enter"}), Keys({"u", "l"})};
    for (int i = 0; i < box; ++i) steps.push_back(Keys({"Enter"}));
    steps.push_back(Keys({"Esc"}));
    steps.push_back(Keys({"Alt-X"}));
    RunWith(steps);
    EXPECT_EQ(left_over_, 0u) << box;
    EXPECT_FALSE(fs::exists("pozo-linux.tar.gz")) << box;
  }
}

}  // namespace
