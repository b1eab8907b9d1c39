// Chance: a played game draws a fresh seed, shown on the diagnostics row
// and given back with /SEMILLA to play the same game again; a walkthrough
// draws the same values every run; a game started again draws on.
#include <filesystem>
#include <optional>
#include <regex>

#include "chance.h"
#include "pc/rig.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

TEST(SeedWords, TakenFromTheCommandLine) {
  struct Case {
    std::vector<std::string> words;
    std::optional<uint32_t> seed;
    std::vector<std::string> left;  // the words the rest of the runtime sees
    const char* error;              // "" or the start of the message
  };
  const Case cases[] = {
      {{"SOLUCION.REC", "/S"}, std::nullopt, {"SOLUCION.REC", "/S"}, ""},
      {{"/SEMILLA", "42", "QTW"}, 42, {"QTW"}, ""},
      {{"QTW", "/semilla", "0"}, 0, {"QTW"}, ""},
      {{"/SEMILLA:7", "W.REC"}, 7, {"W.REC"}, ""},
      {{"-semilla=4294967295"}, 4294967295u, {}, ""},
      {{"/SEMILLAS"}, std::nullopt, {"/SEMILLAS"}, ""},  // not the word: a walkthrough's name
      {{"/S", "/SEMILLA"}, std::nullopt, {}, "TESTER: /SEMILLA espera"},
      {{"/SEMILLA", "QTW"}, std::nullopt, {}, "TESTER: /SEMILLA espera"},
      {{"/SEMILLA", "-3"}, std::nullopt, {}, "TESTER: /SEMILLA espera"},
      {{"/SEMILLA", "4294967296"}, std::nullopt, {}, "TESTER: /SEMILLA espera"},
      {{"/SEMILLA:"}, std::nullopt, {}, "TESTER: /SEMILLA espera"},
      {{"/SEMILLA", "1", "/SEMILLA", "2"}, 1, {}, "TESTER: /SEMILLA dada dos veces"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    std::optional<uint32_t> seed;
    const std::string error = pc_utf8(rt::TakeSeedWords(&words, &seed));
    const std::string what = ::testing::PrintToString(c.words);
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << what;
    EXPECT_EQ(error.empty(), *c.error == '\0') << what << ": " << error;
    if (!error.empty()) continue;
    EXPECT_EQ(seed, c.seed) << what;
    EXPECT_EQ(words, c.left) << what;
  }
}

// The game of these tests says four numbers between 1 and 250 as it starts,
// before anything else, in the example's windows: the text above the two
// rows its input process clears.
constexpr char kWindows[] = "winat v_texto 0 0\nwinsize v_texto 23 80\nwinat v_input 23 0\nwinsize v_input 2 80\n";
constexpr char kDraws[] =
    "window v_texto\nwrite {azar }\nrandom 100 250\nprint 100\nspace\nrandom 100 250\nprint 100\nspace\n"
    "random 100 250\nprint 100\nspace\nrandom 100 250\nprint 100\nnewline";

class ChanceTest : public RuntimeTest {
 protected:
  // The numbers after each "azar " of a text, four to a game.
  static std::vector<std::string> Draws(const std::string& text) {
    std::vector<std::string> out;
    std::regex game("azar (\\d+) (\\d+) (\\d+) (\\d+)");
    for (std::sregex_iterator m(text.begin(), text.end(), game), end; m != end; ++m)
      out.push_back((*m)[1].str() + " " + (*m)[2].str() + " " + (*m)[3].str() + " " + (*m)[4].str());
    return out;
  }
  // A walkthrough (UTF-8 lines) played headless; answers its transcript.
  std::string PlayWalkthrough(const std::string& lines, std::optional<uint32_t> seed = std::nullopt) {
    rt::Walkthrough walk;
    const std::string text = Cp(lines);
    EXPECT_EQ(rt::ParseWalkthrough(std::vector<uint8_t>(text.begin(), text.end()), "W.REC", &walk), "");
    rt::Game g(&db_, "..");
    g.SetHeadless(true);
    g.UseWalkthrough(&walk, false);
    if (seed) g.SetSeed(*seed);
    EXPECT_EQ(g.Play(), 0) << pc_utf8(g.failure()) << pc_utf8(g.error());
    return g.screen().transcript;
  }
  // Starts the runtime on the rig with these words; answers the first row
  // that holds the draws, and in *status the last row of the screen.
  std::string PlayOnRig(const std::vector<std::string>& words, std::string* status = nullptr) {
    pc::rig::Rig rig;
    if (!rig.Launch("tester", words, (fs::current_path() / "ADV").string()) || !rig.WaitIdle()) return "no arranca";
    if (std::find(words.begin(), words.end(), "QTW") != words.end()) {
      rig.Key("Enter");  // from the check's findings to the game
      if (!rig.WaitIdle()) return "no juega";
    }
    std::string draws;
    for (int r = 1; r <= 25 && draws.empty(); ++r) {
      std::vector<std::string> found = Draws(pc_utf8(rig.Row(r)));
      if (!found.empty()) draws = found[0];
    }
    if (status) *status = pc_utf8(rig.Row(25));
    if (draws.empty()) draws = rig.Dump();
    rig.Kill();
    return draws;
  }
};

// Played games: two seeds give two games; one seed gives one game; with no
// seed each game takes its own, which the diagnostics row shows, and that
// seed plays the same game again.
TEST_F(ChanceTest, PlayedGamesDifferAndASeedPlaysOneAgain) {
  AddProcess(255, std::string(kWindows) + kDraws);
  Compile();
  const std::string one = PlayOnRig({"/SEMILLA", "1"});
  const std::string two = PlayOnRig({"/SEMILLA", "2"});
  EXPECT_NE(one, two);
  EXPECT_EQ(PlayOnRig({"/semilla:1"}), one);

  std::vector<std::string> seeds;
  std::string draws;
  for (int i = 0; i < 3; ++i) {
    std::string status;
    draws = PlayOnRig({"QTW"}, &status);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(status, m, std::regex("^T0 L0 S(\\d+) \\| sin orden"))) << status;
    EXPECT_LT(std::stoul(m[1].str()), rt::kFreshSeeds);
    seeds.push_back(m[1].str());
  }
  // Three fresh five-digit seeds all equal: one run in 10^10.
  EXPECT_FALSE(seeds[0] == seeds[1] && seeds[1] == seeds[2]) << seeds[0];
  std::string status;
  EXPECT_EQ(PlayOnRig({"QTW", "/SEMILLA", seeds[2]}, &status), draws);
  EXPECT_EQ(status.substr(0, 8 + seeds[2].size()), "T0 L0 S" + seeds[2] + " ") << status;
}

// The step-by-step panel names the seed on its title row.
TEST_F(ChanceTest, TheStepPanelShowsTheSeed) {
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {"WTQ", "/SEMILLA", "31"}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  const std::string title = pc_utf8(rig.Row(16));
  EXPECT_NE(title.find(" nivel 1 semilla 31 "), std::string::npos) << rig.Dump();
  rig.Kill();
}

// A walkthrough draws the same numbers every run, from its own seed unless
// /SEMILLA chose another; a game started again ("¿Otra vez?" yes) draws on
// from where the first game stopped rather than repeating it.
TEST_F(ChanceTest, WalkthroughsRepeatAndARestartDrawsOn) {
  AddProcess(255, std::string(kWindows) + kDraws);
  // The same eight draws in one go, from a game's start.
  AddProcess(200, std::string(kDraws) + "\n" + kDraws);
  Compile();
  ASSERT_EQ(Load(), "");
  const std::string lines = "fin\ns\ns\nfin\ns\nn\n";
  const std::vector<std::string> first = Draws(PlayWalkthrough(lines));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(Draws(PlayWalkthrough(lines)), first);
  EXPECT_EQ(Draws(PlayWalkthrough(lines, rt::kWalkthroughSeed)), first);
  EXPECT_NE(Draws(PlayWalkthrough(lines, 1)), first);
  EXPECT_NE(first[0], first[1]);

  rt::Game g(&db_, "..");
  g.SetHeadless(true);
  g.SetSeed(rt::kWalkthroughSeed);
  g.Reset();
  g.RunProcess(200);
  EXPECT_EQ(Draws(g.screen().transcript), first) << g.screen().transcript;
}

}  // namespace

namespace {

// A saved game does not hold the generator: after RAMLOAD (as after LOAD)
// chance draws on instead of giving the saved moment's draws again.
TEST_F(ChanceTest, ALoadedGameDrawsOn) {
  AddProcess(200, "ramsave\nrandom 100 250\nprint 100\nspace\nramload\nrandom 100 250\nprint 100");
  AddProcess(201, "random 100 250\nprint 100\nspace\nrandom 100 250\nprint 100");
  Compile();
  ASSERT_EQ(Load(), "");
  std::string texts[2];
  for (int i = 0; i < 2; ++i) {
    rt::Game g(&db_, "..");
    g.SetHeadless(true);
    g.SetSeed(5);
    g.Reset();
    g.RunProcess(200 + i);
    EXPECT_EQ(g.error(), "");
    texts[i] = g.screen().transcript;
  }
  EXPECT_EQ(texts[0], texts[1]);
  EXPECT_NE(texts[0].substr(0, texts[0].find(' ')), texts[0].substr(texts[0].find(' ') + 1)) << texts[0];
}

}  // namespace
