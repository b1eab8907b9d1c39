// Walkthroughs: the example played to its end with full score, failed
// expectations reported with the order, the expected and the actual text,
// saved games checked before they are loaded, and the program from a shell.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

class WalkthroughTest : public RuntimeTest {
 protected:
  bool ExampleMedia() const override { return true; }
  // Plays a walkthrough (UTF-8 lines) on the compiled example.
  int Play(const std::string& lines) {
    Compile();
    EXPECT_EQ(Load(), "");
    WriteRaw("W.REC", Cp(lines));
    EXPECT_EQ(rt::LoadWalkthrough("W.REC", &walk_), "");
    game_ = std::make_unique<rt::Game>(&db_, "..");
    game_->SetHeadless(true);
    game_->UseWalkthrough(&walk_, false);
    return game_->Play();
  }
  rt::Walkthrough walk_;
};

TEST_F(WalkthroughTest, TheExampleEndsWithFullScore) {
  Compile();
  ASSERT_EQ(Load(), "");
  ASSERT_EQ(rt::LoadWalkthrough("..\\SOLUCION.REC", &walk_), "");
  rt::Game g(&db_, "..");
  g.SetHeadless(true);
  g.UseWalkthrough(&walk_, false);
  EXPECT_EQ(g.Play(), 0) << pc_utf8(g.failure()) << pc_utf8(g.error());
  EXPECT_EQ(g.state().flags[30], 100);
  EXPECT_EQ(walk_.next, walk_.lines.size());
  EXPECT_NE(g.screen().transcript.find(Cp("¡Has salido de la casa con la moneda de oro!")), std::string::npos);
}

TEST_F(WalkthroughTest, AMissedExpectationStopsWithTheReport) {
  EXPECT_EQ(Play("coger llave\n? Coges una lámpara\nnorte\n"), 1);
  std::string f = pc_utf8(game_->failure());
  EXPECT_NE(f.find("W.REC, línea 2: tras la orden «coger llave»"), std::string::npos) << f;
  EXPECT_NE(f.find("se esperaba: «Coges una lámpara»"), std::string::npos) << f;
  EXPECT_NE(f.find("se obtuvo:   «Coges una llave de hierro.»"), std::string::npos) << f;
  EXPECT_EQ(walk_.lines[walk_.next + 1].text, "norte");  // nothing after the failure was played
}

TEST_F(WalkthroughTest, ExpectationKinds) {
  struct Case {
    const char* lines;
    int status;
  };
  const std::vector<Case> cases = {
      {"? la casa del jardin\n! Coges\ncoger llave\n? COGES UNA LLAVE\n", 0},  // case and accents do not count
      {"coger llave\n!   coges   una llave\n", 1},
      {"coger llave\n? Coges una llave de hierro.\nfin\ns\n? ¿Otra vez?\nn\n", 0},
      {"fin\ns\nn\nnorte\n", 1},  // the game ended before this order
      {"\n; nada\n> coger llave\n? Coges\n", 0},
      {"coger llave\n? No ves eso\n", 1},
      {"coger todo\n? Coges una llave de hierro.\ndejar todo\n? Dejas una llave de hierro.\n", 0},
      {"coge la llave. examínala\n? Una llave grande de hierro\n", 0},
      {"\n? ¿Perdón?\n", 1},  // an empty line is no order: it is skipped
      {"xyzzy\n? No entiendo lo que quieres decir.\n", 0},
  };
  for (const Case& c : cases) {
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
    EXPECT_EQ(Play(c.lines), c.status) << c.lines << "\n" << pc_utf8(game_->failure());
  }
}

TEST_F(WalkthroughTest, BadWalkthroughFiles) {
  rt::Walkthrough w;
  WriteRaw("JUNK.REC", std::string("coger\x00\x01\x02\xFF", 9));
  EXPECT_NE(pc_utf8(rt::LoadWalkthrough("JUNK.REC", &w)).find("no es un recorrido: la línea 1"), std::string::npos);
  WriteRaw("LONG.REC", "norte\n" + std::string(300, 'a') + "\n");
  EXPECT_NE(pc_utf8(rt::LoadWalkthrough("LONG.REC", &w)).find("línea 2: línea de más de 255"), std::string::npos);
  WriteRaw("EMPTY.REC", "?\n");
  EXPECT_NE(pc_utf8(rt::LoadWalkthrough("EMPTY.REC", &w)).find("sin texto"), std::string::npos);
  EXPECT_NE(rt::LoadWalkthrough("NONE.REC", &w).find("No se encuentra"), std::string::npos);
}

TEST_F(WalkthroughTest, SaveAndLoadThroughTheGame) {
  EXPECT_EQ(Play("coger llave\nguardar\nuno\n? Partida guardada.\ndejar llave\ncargar\nuno\n? Partida cargada.\n"
                 "inventario\n? Llevas una llave de hierro.\n"),
            0)
      << pc_utf8(game_->failure());
  EXPECT_TRUE(fs::exists("../UNO.SAV"));
}

TEST_F(WalkthroughTest, DamagedSavesAreRefusedAndTheGameGoesOn) {
  Compile();
  ASSERT_EQ(Load(), "");
  rt::Game g(&db_, "..");
  g.SetHeadless(true);
  g.Reset();
  g.state().flags[100] = 7;
  std::vector<uint8_t> good = g.Serialize();
  g.state().flags[100] = 1;
  ASSERT_TRUE(g.Deserialize(good));
  EXPECT_EQ(g.state().flags[100], 7);
  std::vector<std::vector<uint8_t>> bad;
  bad.push_back({});
  bad.push_back(std::vector<uint8_t>(good.begin(), good.end() - 1));
  for (size_t at : {0ul, 12ul, 20ul, good.size() / 2, good.size() - 1}) {
    bad.push_back(good);
    bad.back()[at] ^= 0x40;
  }
  for (const auto& b : bad) EXPECT_FALSE(g.Deserialize(b));
  EXPECT_EQ(g.state().flags[100], 7);  // a refused save changes nothing
  rt::Database other = std::move(db_);
  other.signature ^= 1;  // another adventure, or this one compiled anew
  rt::Game g2(&other, "..");
  g2.SetHeadless(true);
  g2.Reset();
  EXPECT_FALSE(g2.Deserialize(good));
}

TEST_F(WalkthroughTest, JunkSaveFileInTheGame) {
  WriteRaw("MALA.SAV", "esto no es una partida");
  EXPECT_EQ(Play("cargar\nmala\n? no es una partida guardada\ncoger llave\n? Coges\n"), 0) << pc_utf8(game_->failure());
}

// From a shell: "/S" prints the transcript and the status tells the result.
TEST_F(WalkthroughTest, FromAShell) {
  Compile();
  WriteRaw("MAL.REC", "coger llave\n? Coges una moneda\n");
  struct Case {
    const char* args;
    int status;
    const char* output;
  };
  for (Case c : {Case{"/s SOLUCION.REC", 0, "¡Has salido de la casa con la moneda de oro!"},
                 Case{"/S MAL.REC", 1, "se esperaba: «Coges una moneda»"},
                 Case{"/s NADA.REC", 1, "No se encuentra el recorrido NADA.REC"},
                 Case{"/s", 1, "sin pantalla sólo se juega un recorrido"}}) {
    std::string cmd = "'" + std::string(KIT_BIN_DIR) + "/tester' " + c.args + " > out.txt 2>&1 < /dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << c.args;
    EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    std::string out = ReadRaw("out.txt");
    EXPECT_NE(out.find(c.output), std::string::npos) << c.args << "\n" << out;
  }
  // A damaged database is reported the same way.
  fs::remove("ADV/R.XMP");
  int status = std::system(("'" + std::string(KIT_BIN_DIR) + "/tester' /s SOLUCION.REC > out.txt 2>&1").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(ReadRaw("out.txt").find("No se encuentra R.XMP"), std::string::npos) << ReadRaw("out.txt");
}

}  // namespace
