// Walkthroughs: the example played to its end with full score, failed
// expectations reported with the order, the expected and the actual text,
// saved games checked before they are loaded, and the program from a shell.
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "game_font.h"
#include "icons.h"
#include "pc/dos.h"
#include "pc/rig.h"
#include "pictures.h"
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
  // Its letters, song, picture and sound were asked for, and all were there.
  EXPECT_TRUE(g.media().notes.empty()) << ::testing::PrintToString(g.media().notes);
  EXPECT_EQ(g.media().font, 1);
  EXPECT_EQ(g.media().music, 1);
  EXPECT_EQ(g.media().picture, 1);
  EXPECT_EQ(g.media().sound, 1);
  EXPECT_EQ(g.media().icons[0], 1);
}

// The walkthrough checks the example's media: each missing or damaged file
// stops it at the "! Aviso" that follows the order using it.
TEST_F(WalkthroughTest, MissingOrDamagedMediaStopTheExampleWalkthrough) {
  struct Case {
    const char* file;        // in ADV
    std::string bytes;       // its new content; empty: the file is removed
    const char* after;       // the order that uses it; "" the start
    const char* note;
  };
  std::string sfx = ReadRaw("ADV/1.SFX");
  std::string cut_sfx = sfx.substr(0, sfx.size() - 10);  // fewer samples than it claims
  std::string twk = ReadRaw("ADV/1.TWK");
  const Case cases[] = {
      {"1.TWK", twk.substr(0, twk.size() - 1), "", "1.TWK: fichero TWK incompleto"},
      {"1.ICN", "", "", "no se encuentra el icono 1.ICN"},
      {"1.FNT", std::string(14301, 'x'), "", "1.FNT: no es una fuente de juego"},  // a font of the wrong size
      {"1.SBM", "SBM", "", "1.SBM: canción dañada"},
      {"1.SFX", cut_sfx, "abrir puerta", "1.SFX: dice tener"},
      {"1.SFX", "", "abrir puerta", "no se encuentra el sonido 1.SFX"},
  };
  // The line of the first "! Aviso" after the order, counted in the file.
  std::string rec = ReadRaw("SOLUCION.REC");  // shipped in UTF-8
  auto check_line = [&](const std::string& order) {
    std::istringstream in(rec);
    std::string line;
    int n = 0;
    bool past = order.empty();
    while (std::getline(in, line)) {
      ++n;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line == order) past = true;
      if (past && line == "! Aviso") return n;
    }
    return 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
    if (c.bytes.empty())
      fs::remove(std::string("ADV/") + c.file);
    else
      WriteRaw(std::string("ADV/") + c.file, c.bytes);
    Compile();
    ASSERT_EQ(Load(), "");
    ASSERT_EQ(rt::LoadWalkthrough("..\\SOLUCION.REC", &walk_), "");
    rt::Game g(&db_, "..");
    g.SetHeadless(true);
    g.UseWalkthrough(&walk_, false);
    EXPECT_EQ(g.Play(), 1);
    int line = check_line(c.after);
    ASSERT_GT(line, 0);
    std::string f = pc_utf8(g.failure());
    EXPECT_NE(f.find("SOLUCION.REC, línea " + std::to_string(line) + ":"), std::string::npos) << f;
    EXPECT_NE(f.find(std::string("Aviso: ") + c.note), std::string::npos) << f;
  }
}

TEST_F(WalkthroughTest, AMissedExpectationStopsWithTheReport) {
  EXPECT_EQ(Play("coger llave\n? Coges una lámpara\nnorte\n"), 1);
  std::string f = pc_utf8(game_->failure());
  EXPECT_NE(f.find("W.REC, línea 2: tras la orden «coger llave»"), std::string::npos) << f;
  EXPECT_NE(f.find("se esperaba:    «Coges una lámpara»"), std::string::npos) << f;
  EXPECT_NE(f.find("se obtuvo:      «Coges una llave de hierro.»"), std::string::npos) << f;
  EXPECT_EQ(walk_.lines[walk_.next + 1].text, "norte");  // nothing after the failure was played
}

// Expected and obtained texts start in one column for both kinds of check.
TEST_F(WalkthroughTest, TheReportsColumnsLineUp) {
  struct Case {
    const char* lines;
    const char* report;
  };
  for (Case c : {Case{"coger llave\n? Coges una moneda\n",
                      "W.REC, línea 2: tras la orden «coger llave» (respondió R.VXR:154)\r\n"
                      "  se esperaba:    «Coges una moneda»\r\n"
                      "  se obtuvo:      «Coges una llave de hierro.»"},
                 Case{"coger llave\n! llave\n",
                      "W.REC, línea 2: tras la orden «coger llave» (respondió R.VXR:154)\r\n"
                      "  no se esperaba: «llave»\r\n"
                      "  se obtuvo:      «Coges una llave de hierro.»"}}) {
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
    EXPECT_EQ(Play(c.lines), 1);
    EXPECT_EQ(pc_utf8(game_->failure()), c.report);
  }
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

// A take, drop, wear or remove that cannot be done is explained by the
// command itself; the order must not go on to the catch-all answer.
TEST_F(WalkthroughTest, ARefusedTakeDropWearOrRemoveIsExplainedOnly) {
  EXPECT_EQ(Play("coger llave\ncoger llave\n? Ya tienes una llave de hierro.\n! No entiendo\n"
                 "dejar lampara\n? No tienes eso.\n! No entiendo\n"
                 "poner abrigo\n? No tienes eso.\n! No entiendo\n"
                 "quitar abrigo\n? No llevas eso puesto.\n! No entiendo\n"),
            0)
      << pc_utf8(game_->failure());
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

// A walkthrough is read as the compilers read sources: UTF-8 (any Linux
// editor, with or without a byte order mark) or code page 850 (a DOS one).
TEST_F(WalkthroughTest, WalkthroughsInUtf8OrCodePage850) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string take = "? la casa del jardín\ncoger llave\n? Coges una llave de hierro.\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;           // of the play; -1: the file is refused
    std::string message;  // part of the refusal or of the failure (UTF-8)
  };
  const Case cases[] = {
      {"UTF-8", take, 0, ""},
      {"UTF-8 with a byte order mark", bom + take, 0, ""},
      {"code page 850", Cp(take), 0, ""},
      {"an order with an accent", "coger llave\nquítate la llave\n? No llevas eso puesto.\n", 0, ""},
      {"an order with an accent, CP850", Cp("coger llave\nquítate la llave\n? No llevas eso puesto.\n"), 0, ""},
      {"a ! with an accent can fail", "norte\n! No puedes ir por ahí.\n", 1, "no se esperaba"},
      {"a ? with an accent is told as typed", "coger llave\n? jardín\n", 1, "se esperaba:    «jardín»"},
      {"UTF-8 typed into a CP850 file", Cp("coger llave\n? en el jardín\n") + "! sótano\n", -1,
       "W.REC, línea 3: texto en UTF-8 en un recorrido en la página de códigos 850, columna 4"},
      {"a character without a CP850 form", "coger llave\n? 5 €\n", -1,
       "W.REC, línea 2: carácter sin forma en la página de códigos 850, columna 5"},
      {"a Ctrl-Z ends the text", take + "\x1A" + "norte\n? nada de esto\n", 0, ""},
  };
  for (const Case& c : cases) {
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
    Compile();
    ASSERT_EQ(Load(), "");
    WriteRaw("W.REC", c.bytes);
    std::string refused = pc_utf8(rt::LoadWalkthrough("W.REC", &walk_));
    if (c.status < 0) {
      EXPECT_NE(refused.find(c.message), std::string::npos) << c.what << ": " << refused;
      continue;
    }
    ASSERT_EQ(refused, "") << c.what;
    rt::Game g(&db_, "..");
    g.SetHeadless(true);
    g.UseWalkthrough(&walk_, false);
    EXPECT_EQ(g.Play(), c.status) << c.what << "\n" << pc_utf8(g.failure());
    EXPECT_NE(pc_utf8(g.failure()).find(c.message), std::string::npos) << c.what << "\n" << pc_utf8(g.failure());
  }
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
  WriteRaw("CORTO.REC", "mirar\n");
  struct Case {
    const char* args;
    int status;
    const char* output;
  };
  for (Case c : {Case{"/s SOLUCION.REC", 0, "¡Has salido de la casa con la moneda de oro!"},
                 Case{"/S MAL.REC", 1, "se esperaba:    «Coges una moneda»"},
                 // The verdict of a check that passed, after the transcript.
                 Case{"solucion.rec", 0, "\nRecorrido cumplido: 31 órdenes, 39 comprobaciones\n"},
                 // On a line of its own after a game left waiting at its prompt.
                 Case{"/s CORTO.REC", 0, "> \nRecorrido cumplido: 1 orden, 0 comprobaciones\n"},
                 // Named as on disk, whatever case it was typed in.
                 Case{"/s mal.rec", 1, "MAL.REC, línea 2: tras la orden «coger llave»"},
                 Case{"/s NADA.REC", 1, "No se encuentra el recorrido NADA.REC"},
                 // Without a walkthrough: plain-text play, ended by the empty input.
                 Case{"/s", 0, "Pulsa una tecla."}}) {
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

// The example's notes say "Añade una localidad en L.DEF": done from a shell
// as an author does, the chest (named @COFRE in O.DEF, its inside 251) keeps
// working and the walkthrough still ends with full score. The same project
// written the old way (@5, the chest's number as its inside) plays as well
// and gets no RECIPIEN.DAT, until a location takes the chest's number: then
// O.DEF names the fix.
TEST_F(WalkthroughTest, ALocationAddedLeavesTheChestWorking) {
  const std::string room = Cp("/5\r\nUn desván lleno de trastos.\r\n>BAJAR 4\r\n");
  const std::string l_def = ReadRaw("L.DEF"), o_def = ReadRaw("O.DEF"), r_vxr = ReadRaw("R.VXR");
  auto old_style = [&] {
    std::string o = o_def, r = r_vxr;
    o.replace(o.find("@COFRE"), 6, "@5");
    for (size_t at; (at = r.find("dentro_cofre")) != std::string::npos;) r.replace(at, 12, "o_cofre");
    WriteRaw("O.DEF", o);
    WriteRaw("R.VXR", r);
  };
  struct Case {
    const char* name;
    bool old_style, room_added;
    int status;
    const char* output;  // in the compile's or the walkthrough's output
    bool map;            // ADV\RECIPIEN.DAT after the compile
  } cases[] = {
      {"named, as shipped", false, false, 0, "Has salido de la casa con la moneda de oro", true},
      {"named, a location added", false, true, 0, "Has salido de la casa con la moneda de oro", true},
      {"old style", true, false, 0, "Has salido de la casa con la moneda de oro", false},
      {"old style, a location added", true, true, 1,
       "O.DEF:17: Recipiente con n", false},
  };
  const std::string kit = KIT_BIN_DIR;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteRaw("L.DEF", c.room_added ? l_def + room : l_def);
    WriteRaw("O.DEF", o_def);
    WriteRaw("R.VXR", r_vxr);
    if (c.old_style) old_style();
    std::string cmd = "'" + kit + "/modo2' --changed > out.txt 2>&1 && '" + kit + "/vxk' --changed >> out.txt 2>&1 && '" +
                      kit + "/tester' /s SOLUCION.REC >> out.txt 2>&1 < /dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    std::string out = ReadRaw("out.txt");
    EXPECT_EQ(WEXITSTATUS(status), c.status) << out;
    EXPECT_NE(out.find(c.output), std::string::npos) << out;
    if (c.status != 0) {
      EXPECT_NE(out.find("escriba @COFRE en vez de @5"), std::string::npos) << out;
    }
    EXPECT_EQ(fs::exists("ADV/RECIPIEN.DAT"), c.map);
  }
}

// A database its sources no longer give is never played: sources changed
// since the compile, or a compiled process left empty by a killed compile
// though its source has entries. A folder with ADV alone has no sources to
// ask. Run from a shell, as a check: the message and status 1.
TEST_F(WalkthroughTest, ADatabaseItsSourcesNoLongerGiveIsNotPlayed) {
  const std::string kNotCompiled = "la aventura no está compilada del todo: pulse F9";
  struct Case {
    const char* name;
    void (*damage)();
    const char* dir;    // where the runtime runs: the project, or a folder with ADV alone
    const char* words;  // the runtime's words
    int status;
    const char* named;  // the source named, "" when it plays
  } cases[] = {
      {"compiled", [] {}, ".", "/s SOLUCION.REC", 0, ""},
      {"process changed", [] { WriteRaw("3.VXR", ReadRaw("3.VXR") + "\r\n"); }, ".", "/s SOLUCION.REC", 1, "3.VXR"},
      {"definitions changed", [] { WriteRaw("O.DEF", ReadRaw("O.DEF") + "\r\n"); }, ".", "/s SOLUCION.REC", 1,
       "O.DEF"},
      {"macro changed", [] { WriteRaw("VER.MAC", ReadRaw("VER.MAC") + "\r\n"); }, "ADV", "/s SOLUCION.REC", 1,
       "VER.MAC"},
      {"empty compiled process", [] { WriteRaw("ADV/2.XMP", ""); }, ".", "/s SOLUCION.REC", 1, "2.VXR"},
      {"empty response table", [] { WriteRaw("ADV/R.XMP", ""); }, "ADV", "/s QTW SOLUCION.REC", 1, "R.VXR"},
      {"diagnostics list", [] { WriteRaw("5.VXR", ReadRaw("5.VXR") + "\r\n"); }, ".", "/s QTW SOLUCION.REC", 1,
       "5.VXR"},
      {"empty process with no entries", [] {
         WriteRaw("9.VXR", "; nada\r\n");
         WriteRaw("ADV/9.XMP", "");
         pc::dos::SetAttributes("9.VXR", 0);
       }, ".", "/s SOLUCION.REC", 0, ""},
      {"published: ADV alone", [] {
         WriteRaw("3.VXR", ReadRaw("3.VXR") + "\r\n");
         fs::create_directories("juego");
         fs::copy("ADV", "juego/ADV", fs::copy_options::recursive);
         fs::copy_file("SOLUCION.REC", "juego/SOLUCION.REC");
       }, "juego", "/s SOLUCION.REC", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Compile();
    c.damage();
    std::string cmd = "cd '" + std::string(c.dir) + "' && '" + std::string(KIT_BIN_DIR) + "/tester' " + c.words +
                      " > '" + dir_ + "/out.txt' 2>&1 < /dev/null";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    std::string out = ReadRaw("out.txt");
    if (*c.named != 0) {
      EXPECT_NE(out.find(kNotCompiled), std::string::npos) << out;
      EXPECT_NE(out.find(c.named), std::string::npos) << out;
      EXPECT_EQ(out.find("Has salido"), std::string::npos) << out;
    } else {
      EXPECT_EQ(out.find(kNotCompiled), std::string::npos) << out;
      EXPECT_NE(out.find("¡Has salido de la casa con la moneda de oro!"), std::string::npos) << out;
    }
    fs::remove_all("juego");
    fs::remove("9.VXR");
  }
}

// The example played on a screen: the garden's picture with its palette,
// the key's icon in the grass until it is taken, and the description in the
// example's own letters, compared pixel by pixel with a frame made here from
// the same files.
class ExampleOnRig : public RuntimeTest {
 protected:
  bool ExampleMedia() const override { return true; }
};

TEST_F(ExampleOnRig, GardenPictureIconAndLetters) {
  Compile();
  rt::Picture picture;
  std::string twk = ReadRaw("ADV/1.TWK");
  ASSERT_EQ(rt::DecodeTwk(reinterpret_cast<const uint8_t*>(twk.data()), twk.size(), &picture), "");
  rt::Icon key;
  std::string icn = ReadRaw("ADV/1.ICN");
  ASSERT_EQ(rt::DecodeIcon(reinterpret_cast<const uint8_t*>(icn.data()), icn.size(), &key), "");
  fonts::GameFont letters;
  std::string fnt = ReadRaw("ADV/1.FNT");
  ASSERT_EQ(fonts::LoadGameFont(reinterpret_cast<const uint8_t*>(fnt.data()), fnt.size(), &letters),
            fonts::FontForm::kCurrent);
  // The picture's rows, with and without the key, as the process places it.
  std::vector<uint8_t> bare(320 * 200, 0);
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) bare[y * 320 + x] = picture.pixels[y * picture.width + x];
  std::vector<uint8_t> with_key = bare;
  rt::DrawIcon(key, 112, 66, with_key.data());
  ASSERT_NE(with_key, bare) << "the key shows over the grass";
  auto expect_picture = [&](const uint8_t* frame, const std::vector<uint8_t>& want) {
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < 320; ++x) ASSERT_EQ(frame[y * 320 + x], want[y * 320 + x]) << x << "," << y;
  };

  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  expect_picture(rig.FrameBuffer(), with_key);
  for (int i : {0, 7, 14, 16, 40, 63, 66, 255}) {
    uint8_t r, g, b;
    rig.Dac(static_cast<uint8_t>(i), &r, &g, &b);
    EXPECT_EQ(r, picture.palette[i * 3]) << i;
    EXPECT_EQ(g, picture.palette[i * 3 + 1]) << i;
    EXPECT_EQ(b, picture.palette[i * 3 + 2]) << i;
  }
  // "Estás en un jardín": the first cells under the picture, in ink 7 on
  // paper 0, drawn with the example's letters.
  const std::string words = Cp("Estás en");
  const uint8_t* frame = rig.FrameBuffer();
  for (size_t c = 0; c < words.size(); ++c) {
    int slot = fonts::SlotOfCode(static_cast<uint8_t>(words[c]));
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        uint8_t want = letters.Pixel(slot, x, y) == fonts::kInk ? 7 : 0;
        ASSERT_EQ(frame[(picture.height + y) * 320 + static_cast<int>(c) * 8 + x], want)
            << "character " << c << " at " << x << "," << y << "\n" << rig.Dump();
      }
  }
  rig.Text("coger llave");
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  expect_picture(rig.FrameBuffer(), bare);
  rig.Kill();
}

}  // namespace
