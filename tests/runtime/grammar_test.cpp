// Spanish agreement: the articles O.DEF gives objects reach the system
// messages through their escapes, numbers agree with "punto{s}", and an
// adventure without articles says what it always said.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime_fixture.h"
#include "sysmess.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRopero = fs::path(KIT_SOURCE_DIR) / "tests" / "runtime" / "ropero";

std::string FileText(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(Agreement, EscapesTakeTheSubjectsForms) {
  using defs::ObjectGrammar;
  const rt::Subject capa = rt::ObjectSubject("una capa roja", ObjectGrammar{defs::kLa});
  const rt::Subject guantes = rt::ObjectSubject("unos guantes", ObjectGrammar{defs::kLos});
  const rt::Subject cofre = rt::ObjectSubject("un cofre", ObjectGrammar{defs::kEl});
  const rt::Subject agua = rt::ObjectSubject("agua", ObjectGrammar{defs::kLa});
  const rt::Subject old = rt::ObjectSubject("una llave", ObjectGrammar{});  // no article in O.DEF
  const struct {
    const char* text;
    rt::Subject first, second;
    const char* fill;
    const char* expect;
  } cases[] = {
      {"Coges {el}.", capa, {}, "", "Coges la capa roja."},
      {"Coges {el}.", guantes, {}, "", "Coges los guantes."},
      {"Coges {el}.", old, {}, "", "Coges una llave."},
      {"Coges {el}.", agua, {}, "", "Coges la agua."},  // a listing without article keeps its words
      {"Ves {un}.", capa, {}, "", "Ves una capa roja."},
      {"Ves {un}.", cofre, {}, "", "Ves un cofre."},
      {"{El} pesa{n} mucho.", guantes, {}, "", "Los guantes pesan mucho."},
      {"{Un} pesa{n} mucho.", capa, {}, "", "Una capa roja pesa mucho."},
      {"Ya llevas puest{o} {el}.", capa, {}, "", "Ya llevas puesta la capa roja."},
      {"Ya llevas puest{o} {el}.", guantes, {}, "", "Ya llevas puestos los guantes."},
      {"Ya llevas puest{o} {el}.", old, {}, "", "Ya llevas puesto una llave."},
      {"Metes {el} en {el2}.", capa, cofre, "", "Metes la capa roja en el cofre."},
      {"Metes {el} en {el2}.", old, old, "", "Metes una llave en una llave."},
      {"Sacas {el} {del2}.", capa, cofre, "", "Sacas la capa roja del cofre."},
      {"Sacas {el} {del2}.", cofre, capa, "", "Sacas el cofre de la capa roja."},
      {"Sacas {el} {del2}.", capa, old, "", "Sacas la capa roja de una llave."},
      {"Vas {al2}.", capa, cofre, "", "Vas al cofre."},
      {"Has obtenido _ punto{s}.", rt::CountSubject(1), {}, "1", "Has obtenido 1 punto."},
      {"Has obtenido _ punto{s}.", rt::CountSubject(0), {}, "0", "Has obtenido 0 puntos."},
      {"Has obtenido _ punto{s}.", rt::CountSubject(2), {}, "2", "Has obtenido 2 puntos."},
      {"_ y _ {x} {el {ella} {", capa, {}, "A", "A y _ {x} {el {ella} {"},  // text, not escapes
  };
  for (const auto& c : cases)
    EXPECT_EQ(rt::AgreeText(c.text, c.fill, c.first, c.second), c.expect) << c.text;
}

class GrammarTest : public RuntimeTest {
 protected:
  // "El ropero": the example with articles in O.DEF and three more garments;
  // its definitions compiled again by modo2, as F9 does.
  void Ropero() {
    fs::copy_file(kRopero / "O.DEF", "O.DEF", fs::copy_options::overwrite_existing);
    WriteRaw("V.DEF", ReadRaw("V.DEF") + FileText(kRopero / "V.MAS"));
    for (const char* letter : {"v", "o"}) {
      std::string cmd = "'" + (fs::path(KIT_BIN_DIR) / "modo2").string() + "' " + letter + " > modo2.out 2>&1";
      int status = std::system(cmd.c_str());
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadRaw("modo2.out");
    }
  }
};

// The faults an author met, each with the answer an article gives.
TEST_F(GrammarTest, SystemMessagesAgreeWithTheObject) {
  constexpr int kFirst = 100;
  const struct {
    const char* body;
    const char* expect;  // UTF-8
  } cases[] = {
      {"addscore 1\nscore", "Has obtenido 1 punto."},  // was "1 puntos"
      {"addscore 2\nscore\nturns", "Has obtenido 2 puntos.\nHas jugado 0 turnos."},
      {"place 8 llevado\nwear 8\nwear 8", "Te pones la capa de terciopelo.\nYa llevas puesta la capa de terciopelo."},
      {"place 6 llevado\nwear 6\nwear 6", "Te pones los guantes de lana.\nYa llevas puestos los guantes de lana."},
      {"place 7 puesto\nwear 7", "Ya llevas puestas las botas de cuero."},
      {"place 8 puesto\ndrop 8", "Antes tienes que quitarte la capa de terciopelo."},
      {"place 8 puesto\nplace 6 puesto\ninven", "Llevas unos guantes de lana (puestos) y una capa de terciopelo (puesta)."},
      {"place o_llave llevado\nputin o_llave o_cofre", "Metes la llave de hierro en el cofre de madera."},  // was "Metes una llave de hierro."
      {"goto sotano\ntakeout o_moneda o_cofre", "Sacas la moneda de oro del cofre de madera."},
      {"get o_llave\nget o_llave", "Coges la llave de hierro.\nYa tienes la llave de hierro."},
      {"get o_llave\nwear o_llave", "No puedes ponerte la llave de hierro."},
  };
  Ropero();
  for (size_t i = 0; i < std::size(cases); ++i) AddProcess(kFirst + static_cast<int>(i), cases[i].body);
  rt::Game& g = Ready();
  for (size_t i = 0; i < std::size(cases); ++i) {
    g.Reset();
    g.screen().transcript.clear();
    g.RunProcess(kFirst + static_cast<int>(i));
    EXPECT_EQ(g.error(), "");
    EXPECT_NE(Transcript().find(Cp(cases[i].expect)), std::string::npos)
        << cases[i].body << "\n  got: " << pc_utf8(Transcript());
  }
}

TEST_F(GrammarTest, TheWardrobeWalkthrough) {
  Ropero();
  Compile();
  ASSERT_EQ(Load(), "");
  fs::copy_file(kRopero / "ROPERO.REC", "ROPERO.REC");
  rt::Walkthrough walk;
  ASSERT_EQ(rt::LoadWalkthrough("ROPERO.REC", &walk), "");
  rt::Game g(&db_, "..");
  g.SetHeadless(true);
  g.UseWalkthrough(&walk, false);
  EXPECT_EQ(g.Play(), 0) << pc_utf8(g.failure()) << pc_utf8(g.error());
  EXPECT_EQ(walk.next, walk.lines.size());
}

}  // namespace
