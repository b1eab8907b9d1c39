// Spanish agreement: the articles O.DEF gives objects reach the system
// messages through their escapes, numbers agree with "punto{s}", and an
// adventure without articles says what it always said. Adjectives: the
// parser keeps one with its noun, and it chooses between objects of a noun.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <array>
#include <vector>

#include "parser.h"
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

// Words of a small adventure: verbs 20 coger, 21 dejar; nouns 62 capa,
// 63 lana, 58 cofre; prepositions 1 en, 3 de; adjectives 1 roja,
// 2 terciopelo, 3 lana, 4 vieja.
rt::Database Words(bool with_adjectives) {
  rt::Database db;
  db.verbs = {{"coger", 20}, {"coge", 20}, {"dejar", 21}, {"deja", 21}};
  db.nouns = {{"capa", 62}, {"lana", 63}, {"cofre", 58}};
  db.preps = {{"en", 1}, {"de", 3}};
  if (with_adjectives) db.adjectives = {{"roja", 1}, {"terci", 2}, {"lana", 3}, {"vieja", 4}};
  return db;
}

TEST(Adjectives, TheParserKeepsAnAdjectiveWithItsNoun) {
  constexpr int A = 255;
  const rt::Database with = Words(true), without = Words(false);
  const struct {
    bool adjectives;
    const char* line;
    std::vector<std::array<int, 6>> orders;  // verb, noun, adjective, prep, noun2, adjective2
  } cases[] = {
      // was noun 62 and second noun 63: the object lost
      {true, "coge la capa de terciopelo", {{20, 62, 2, A, A, A}}},
      {true, "coge la capa roja", {{20, 62, 1, A, A, A}}},
      {true, "coge la vieja capa", {{20, 62, 4, A, A, A}}},
      {true, "coge la capa de lana", {{20, 62, 3, A, A, A}}},  // LANA is a noun too
      {true, "coge la lana", {{20, 63, A, A, A, A}}},
      {true, "mete la capa roja en el cofre", {{A, 62, 1, 1, 58, A}}},
      {true, "deja la capa roja en el cofre de terciopelo", {{21, 62, 1, 1, 58, 2}}},
      {true, "coge la roja", {{20, A, 1, A, A, A}}},
      {true, "coge la capa roja y déjala", {{20, 62, 1, A, A, A}, {21, 62, 1, A, A, A}}},
      // without adjectives, orders read as they always did
      {false, "coge la capa de lana", {{20, 62, A, 3, 63, A}}},
      {false, "coge la capa roja", {{20, 62, A, A, A, A}}},
  };
  for (const auto& c : cases) {
    rt::Parser p(c.adjectives ? &with : &without);
    p.SetLine(rt::Cp(c.line));
    for (const auto& want : c.orders) {
      rt::Order o;
      ASSERT_TRUE(p.Next(&o)) << c.line;
      EXPECT_EQ((std::array<int, 6>{o.verb, o.noun, o.adjective, o.prep, o.noun2, o.adjective2}), want) << c.line;
    }
    rt::Order o;
    EXPECT_FALSE(p.Next(&o)) << c.line << ": more orders than expected";
  }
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

// Two capes of one noun: the adjective of the order finds the one it names,
// in flag 42 for the adventure's own tests; doall hands each object its own.
TEST_F(GrammarTest, TheAdjectiveChoosesTheObject) {
  constexpr int kFirst = 100;
  const struct {
    const char* line;  // the player's order, parsed into the flags
    const char* body;
    const char* expect;  // UTF-8
  } cases[] = {
      {"coge la capa de lana", "autog", "Coges la capa de lana."},
      {"coge la capa de terciopelo", "autog", "Coges la capa de terciopelo."},
      {"coge la capa", "autog", "Coges la capa de terciopelo."},  // no adjective: the first, as before
      {"coge la capa azul", "autog", "No ves eso por aquí."},  // no cape is blue
      {"examina la capa de lana", "whato\nprint 41\nspace\nprint 42", "9 2"},
      {"coge la llave de lana", "autog", "Coges la llave de hierro."},  // no key has adjectives
      {"coge todo", "doall 0\nautog", "Coges la llave de hierro.\nCoges la capa de terciopelo.\nCoges la capa de lana."},
  };
  Ropero();
  for (size_t i = 0; i < std::size(cases); ++i) AddProcess(kFirst + static_cast<int>(i), cases[i].body);
  rt::Game& g = Ready();
  for (size_t i = 0; i < std::size(cases); ++i) {
    g.Reset();
    g.screen().transcript.clear();
    g.parser().SetLine(Cp(cases[i].line));
    rt::Order o;
    ASSERT_TRUE(g.parser().Next(&o));
    g.state().flags[34] = o.noun;
    g.state().flags[42] = o.adjective;
    g.RunProcess(kFirst + static_cast<int>(i));
    EXPECT_EQ(g.error(), "");
    EXPECT_NE(Transcript().find(Cp(cases[i].expect)), std::string::npos)
        << cases[i].line << "\n  got: " << pc_utf8(Transcript());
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
