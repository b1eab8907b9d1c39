// Commands group by group: each case is a small process compiled by vxk and
// run on the example's world (player in the garden, the key there, the lamp
// in the kitchen, the coin inside the chest, object 5, whose inside is 251).
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "records.h"
#include "runtime_fixture.h"
#include "sysmess.h"
#include "sysmsg.h"

namespace {

// Test processes are numbered from here: below lie the example's own, and
// 64 is the input process.
constexpr int kFirst = 100;

// One case: a process body and the flag values expected after it runs.
struct FlagCase {
  const char* body;
  std::vector<std::pair<int, int>> flags;  // flag, expected value
};

class CommandsTest : public RuntimeTest {
 protected:
  // Compiles every case as process 10, 11, ... and runs each on a fresh game.
  void RunFlagCases(const std::vector<FlagCase>& cases) {
    // Case i becomes process kFirst+i, so case 0 is process 100 and case 3 is 103. All processes
    // are added before Ready is called.
    for (size_t i = 0; i < cases.size(); ++i) AddProcess(kFirst + static_cast<int>(i), cases[i].body);
    rt::Game& g = Ready();
    for (size_t i = 0; i < cases.size(); ++i) {
      // Reset between cases, so one case's flags and object places do not carry into the next.
      g.Reset();
      g.RunProcess(kFirst + static_cast<int>(i));
      EXPECT_EQ(g.error(), "") << cases[i].body;
      for (auto [flag, value] : cases[i].flags)
        EXPECT_EQ(g.state().flags[flag], value) << cases[i].body << "\n  flag " << flag;
    }
  }
};

TEST_F(CommandsTest, FlagsAndArithmetic) {
  // Byte results: plus and add stop at 255 (5+250 is 255; add writes 200+100 into its second flag
  // as 255), while mult wraps (20*13=260 gives 4). Minus stops at 0. Division and modulo by 0
  // leave the flag unchanged. Not 1 gives 254. Shl 3 by 7 keeps the low byte (384 gives 128). Inc
  // at 255 and dec at 0 stay put.
  RunFlagCases({
      {"let 100 5\nplus 100 250", {{100, 255}}},
      {"let 100 5\nminus 100 9", {{100, 0}}},
      {"let 100 200\nlet 101 100\nadd 100 101", {{101, 255}}},
      {"let 100 7\nlet 101 10\nsub 100 101", {{101, 3}}},
      {"let 100 20\nmult 100 13", {{100, 4}}},
      {"let 100 20\ndiv 100 0\nlet 101 20\ndiv 101 6", {{100, 20}, {101, 3}}},
      {"let 100 20\nmod 100 6\nlet 101 20\nmod 101 0", {{100, 2}, {101, 20}}},
      {"let 100 12\nand 100 10\nlet 101 12\nor 101 3\nlet 102 12\nxor 102 4\nlet 103 1\nnot 103",
       {{100, 8}, {101, 15}, {102, 8}, {103, 254}}},
      {"let 100 3\nshl 100 7\nlet 101 200\nshr 101 3", {{100, 128}, {101, 25}}},
      {"let 100 9\nmin 100 4\nlet 101 9\nmax 101 40", {{100, 4}, {101, 40}}},
      {"let 100 255\ninc 100\ndec 101", {{100, 255}, {101, 0}}},
      {"set 100\nlet 101 3\nclear 101\nlet 102 8\ncopyff 102 103", {{100, 255}, {101, 0}, {103, 8}}},
      {"let 5 100\nlet @5 9\nlet 101 @5", {{100, 9}, {101, 100}}},
      {"random 100 1\nrandom 101 0", {{100, 1}, {101, 0}}},
      {"letw 100 1000\nplusw 100 64536", {{100, 255}, {101, 255}}},
      {"letw 100 10\nminusw 100 11", {{100, 0}, {101, 0}}},
      {"letw 100 300\nsetbit 100 12\nclrbit 100 3", {{100, 0x24}, {101, 0x11}}},
      {"letw 100 513\ncopyw 100 102\nclearw 100", {{100, 0}, {101, 0}, {102, 1}, {103, 2}}},
      {"addscore 200\naddscore 100\nlet 100 30\nsubscore 5", {{30, 250}}},
      {"indon 3\nsetind 4 1\nindoff 3", {}},
      {"version 100", {{100, 1}}},
  });
}

// Each condition is followed by "let 200 2": the flag tells whether it held.
TEST_F(CommandsTest, Conditions) {
  // A case's setup, the condition to test, and whether it must hold.
  struct Case {
    const char* setup;
    const char* condition;
    bool holds;
  };
  const std::vector<Case> cases = {
      {"", "at jardin", true},
      {"", "notat jardin", false},
      {"goto cocina", "atgt 1", true},
      {"goto cocina", "atlt 2", false},
      {"", "present o_llave", true},
      {"", "absent o_lampara", true},
      {"", "carried o_llave", false},
      {"place o_llave llevado", "carried o_llave", true},
      {"place o_abrigo puesto", "worn o_abrigo", true},
      {"place o_abrigo puesto", "notcarr o_abrigo", true},
      {"", "notworn o_abrigo", true},
      {"let 100 0", "zero 100", true},
      {"let 100 4", "notzero 100", true},
      {"let 100 4", "eq 100 4", true},
      {"let 100 4", "noteq 100 4", false},
      {"let 100 4", "gt 100 4", false},
      {"let 100 4", "lt 100 5", true},
      {"let 100 4\nlet 101 4", "same 100 101", true},
      {"let 100 4\nlet 101 4", "notsame 100 101", false},
      {"", "isat o_moneda dentro_cofre", true},
      {"", "isnotat o_llave jardin", false},
      {"", "chance 0", false},
      {"", "light", true},
      {"goto sotano", "dark", true},
      {"goto sotano\nplace o_lampara sotano\noset o_lampara a_luz", "light", true},
      {"goto sotano\nplace o_lampara llevado\noset o_lampara a_luz", "dark", false},
      {"", "iscont o_cofre", true},
      {"", "wearable o_abrigo", true},
      {"", "wearable o_llave", false},
      {"", "ozero o_lampara a_luz", true},
      {"oset o_lampara 9", "onotzero o_lampara 9", true},
      {"setbit 100 9", "bitset 100 9", true},
      {"", "bitclr 100 9", true},
      {"indon 3", "isindon 3", true},
      {"indon 3\nindoff 3", "isindoff 3", true},
      {"setind 15 1", "isindon 15", true},
      {"letw 100 500", "eqw 100 500", true},
      {"letw 100 500", "gtw 100 499", true},
      {"letw 100 500", "ltw 100 500", false},
      {"ability 4 10", "canget o_cofre", false},
      {"ability 4 10", "canget o_llave", true},
      {"", "isexit vestibulo sur", true},
      {"", "isexit jardin norte", false},
      {"setexit jardin norte vestibulo", "isexit jardin norte", true},
      {"", "nonoun", true},
      {"", "timeout", false},
      {"", "isdoall", false},
      {"addset 2 7", "inset 2 7", true},
      {"addset 2 7", "notinset 2 8", true},
      {"", "setempty 4", true},
      {"", "stackempty 1", true},
      {"", "timerout", true},
      {"settimer 100", "timerout", true},  // no clock runs in a script
      {"music 3", "playing", true},
      {"music 3\nstopmusic", "playing", false},
      {"sounds 0\nmusic 3", "playing", false},
  };
  // Flag 200 is 1 before the condition and 2 after it. A failing condition ends the entry, so the
  // flag stays 1.
  for (size_t i = 0; i < cases.size(); ++i)
    AddProcess(kFirst + static_cast<int>(i),
               std::string(cases[i].setup) + "\nlet 200 1\n" + cases[i].condition + "\nlet 200 2");
  rt::Game& g = Ready();
  for (size_t i = 0; i < cases.size(); ++i) {
    g.Reset();
    g.RunProcess(kFirst + static_cast<int>(i));
    EXPECT_EQ(g.error(), "");
    EXPECT_EQ(g.state().flags[200], cases[i].holds ? 2 : 1) << cases[i].setup << " / " << cases[i].condition;
  }
}

TEST_F(CommandsTest, ObjectsAndLocations) {
  // Place codes seen here: 254 carried, 253 worn, 252 destroyed, 251 inside the chest. Flag 37 is
  // the player's location (jardin 0, vestibulo 1). A move with no exit ends the entry, so flag 200
  // stays 1. With ability 1, the second get ends the entry the same way. Whato finds object 1 from
  // noun 51 in flag 34 and writes it to flag 41.
  RunFlagCases({
      {"weigh o_cofre 100", {{100, 51}}},
      {"countat jardin 100\ncountat dentro_cofre 101", {{100, 1}, {101, 1}}},
      {"findobj vestibulo 100\nlet 101 100\nnextobj vestibulo 101", {{100, 4}, {101, 255}}},
      {"copyof o_moneda 100", {{100, 251}}},
      {"let 100 3\ncopyfo 100 o_llave\ncopyof o_llave 101", {{101, 3}}},
      {"setexit jardin norte vestibulo\ngetexit jardin norte 100", {{100, 1}}},
      {"clrexit vestibulo sur\ngetexit vestibulo sur 100", {{100, 255}}},
      {"goto vestibulo\nlet 100 sur\nmove 100", {{37, 0}}},
      {"goto vestibulo\nlet 100 norte\nlet 200 1\nmove 100\nlet 200 2", {{37, 1}, {200, 1}}},
      {"get o_llave\ncopyof o_llave 100\nnumcarr 101\nweight 102", {{100, 254}, {101, 1}, {102, 1}}},
      {"get o_llave\ngoto vestibulo\ndrop o_llave\ncopyof o_llave 100", {{100, 1}}},
      {"goto dormitorio\nget o_abrigo\nwear o_abrigo\ncopyof o_abrigo 100\nremove o_abrigo\ncopyof o_abrigo 101",
       {{100, 253}, {101, 254}}},
      {"get o_llave\ngoto sotano\nputin o_llave o_cofre\ncopyof o_llave 100", {{100, 251}}},
      {"goto sotano\ntakeout o_moneda o_cofre\ncopyof o_moneda 100", {{100, 254}}},
      {"create o_lampara\ncopyof o_lampara 100\ndestroy o_llave\ncopyof o_llave 101", {{100, 0}, {101, 252}}},
      {"swap o_llave o_lampara\ncopyof o_llave 100\ncopyof o_lampara 101", {{100, 2}, {101, 0}}},
      {"place o_llave 254\nplace o_nota 254\ndropall\ncountat jardin 100", {{100, 2}}},
      {"destroy o_llave\nresetobj\ncopyof o_llave 100", {{100, 0}}},
      {"setweight o_llave 9\nweigh o_llave 100", {{100, 9}}},
      {"let 34 51\nwhato", {{41, 1}}},
      {"let 34 51\nautog\ncopyof o_llave 100", {{100, 254}}},
      {"goto sotano\nsetlight sotano 1\nlet 200 1\nlight\nlet 200 2", {{200, 2}, {0, 0}}},
      {"pushloc 4\ngoto cocina\npoploc 4", {{37, 0}}},
      {"ability 1 255\nget o_llave\nlet 200 1\ngoto vestibulo\nget o_nota\nlet 200 2", {{200, 1}}},
      {"let 100 7\nlet 200 99\nresetflg", {{100, 0}, {200, 0}, {30, 0}}},
  });
}

TEST_F(CommandsTest, StacksQueuesAndSets) {
  // Stacks give back the last value pushed (6 before 5), and queues give back the first (7).
  // Randset on an empty set writes 255. Push @2 with flag 2 holding 3 pushes onto stack 3.
  RunFlagCases({
      {"push 1 5\npush 1 6\npop 1 100\npeek 1 101\nstacksize 1 102", {{100, 6}, {101, 5}, {102, 1}}},
      {"push 2 5\npush 2 6\nswapstack 2\npop 2 100\ndupstack 2\nstacksize 2 101", {{100, 5}, {101, 2}}},
      {"push 3 1\nclrstack 3\nstacksize 3 100", {{100, 0}}},
      {"enqueue 2 7\nenqueue 2 8\ndequeue 2 100\nqueuelen 2 101", {{100, 7}, {101, 1}}},
      {"enqueue 1 7\nclrqueue 1\nqueuelen 1 100", {{100, 0}}},
      {"addset 3 10\naddset 3 20\ndelset 3 10\nsetsize 3 100", {{100, 1}}},
      {"addset 1 5\ncopyset 1 2\naddset 2 6\nunionset 2 3\nsetsize 3 100", {{100, 2}}},
      {"addset 1 5\naddset 1 6\naddset 2 6\ninterset 2 1\nsetsize 1 100", {{100, 1}}},
      {"addset 4 77\nrandset 4 100\nrandset 3 101", {{100, 77}, {101, 255}}},
      {"addset 1 5\nclrset 1\nsetsize 1 100", {{100, 0}}},
      {"loadicon 2 300\nfreeicon 2", {}},
      {"let 2 3\npush @2 42\npop 3 100", {{100, 42}}},
  });
}

TEST_F(CommandsTest, JumpsLabelsAndMacros) {
  // Jlt repeats until flag 100 reaches 10. Loop counts flag 100 down from 3 to 0 and runs the body
  // 3 times. "process 100" is case 17, process 117, which runs case 0 and leaves flag 100 at 10.
  // Notdone passes to the next entry and done ends the process. A failed condition skips the rest
  // of its entry. Synonym 255 50 keeps the verb and sets the noun.
  RunFlagCases({
      {"let 100 0\nlabel a\ninc 100\njlt a 100 10", {{100, 10}}},
      {"let 100 3\nlet 101 0\nlabel l\ninc 101\nloop l 100", {{101, 3}, {100, 0}}},
      {"let 100 5\njeq s 100 5\nlet 101 1\nlabel s", {{101, 0}}},
      {"jump s\nlet 101 1\nlabel s\nlet 102 1", {{101, 0}, {102, 1}}},
      {"jzero s 100\nlet 101 1\nlabel s\njnotzero t 100\nlet 102 1\nlabel t", {{101, 0}, {102, 1}}},
      {"let 100 4\njgt a 100 3\nlet 101 1\nlabel a\njnoteq b 100 4\nlet 102 1\nlabel b", {{101, 0}, {102, 1}}},
      {"let 100 4\nlet 101 4\njsame a 100 101\nlet 102 1\nlabel a\njnotsame b 100 101\nlet 103 1\nlabel b",
       {{102, 0}, {103, 1}}},
      {"jat a jardin\nlet 101 1\nlabel a\njnotat b jardin\nlet 102 1\nlabel b", {{101, 0}, {102, 1}}},
      {"jpresent a o_llave\nlet 101 1\nlabel a\njabsent b o_llave\nlet 102 1\nlabel b", {{101, 0}, {102, 1}}},
      {"jcarried a o_llave\nlet 101 1\nlabel a\njnotcarr b o_llave\nlet 102 1\nlabel b", {{101, 1}, {102, 0}}},
      {"jworn a o_abrigo\nlet 101 1\nlabel a\njnotworn b o_abrigo\nlet 102 1\nlabel b", {{101, 1}, {102, 0}}},
      {"jchance a 0\nlet 101 1\nlabel a", {{101, 1}}},
      {"setbit 100 10\njbitset a 10 100\nlet 110 1\nlabel a\njbitclr b 10 100\nlet 111 1\nlabel b",
       {{111, 1}, {110, 0}}},
      {"addset 2 9\njinset a 2 9\nlet 101 1\nlabel a\njnotinset b 2 9\nlet 102 1\nlabel b", {{101, 0}, {102, 1}}},
      {"let 40 65\njkey a 65\nlet 101 1\nlabel a", {{101, 0}}},
      {"jtimeout a\nlet 101 1\nlabel a", {{101, 1}}},
      {"let 255 7\nmacro punto 20\nlet 100 @255", {{30, 20}, {100, 7}}},
      {"process 100", {{100, 10}}},
      {"-* *\nlet 100 1\nnotdone\n-* *\nlet 101 1\ndone\n-* *\nlet 102 1\ndone", {{100, 1}, {101, 1}, {102, 0}}},
      {"-* *\nlet 100 1\nlet 200 1\nzero 200\nlet 101 1\ndone\n-* *\nlet 102 1\ndone", {{100, 1}, {101, 0}, {102, 1}}},
      {"let 33 20\nlet 34 51\nsynonym 255 50", {{33, 20}, {34, 50}}},
  });
}

TEST_F(CommandsTest, EntriesFitTheOrder) {
  // "-dejar *" has no body of its own and shares that of "-coger lampara", so dejar with any noun
  // sets flag 101.
  AddProcess(kFirst, "-coger llave\nlet 100 1\ndone\n-dejar *\n-coger lampara\nlet 101 1\ndone\n-* *\nlet 102 1\ndone");
  rt::Game& g = Ready();
  struct Case { int verb, noun, expect_flag; };
  // Flags 33 and 34 hold the order's verb and noun. Noun 51 is llave and 50 is lampara.
  for (Case c : std::vector<Case>{{20, 51, 100}, {21, 52, 101}, {20, 50, 101}, {22, 51, 102}}) {
    g.Reset();
    g.state().flags[33] = static_cast<uint8_t>(c.verb);
    g.state().flags[34] = static_cast<uint8_t>(c.noun);
    g.RunProcess(kFirst);
    for (int f : {100, 101, 102}) EXPECT_EQ(g.state().flags[f], f == c.expect_flag ? 1 : 0) << c.verb << " " << c.noun;
  }
}

// An entry that changes the order (SYNONYM, or LET on flags 33/34) and goes
// on hands it over: the entries after it are fitted to the new words.
TEST_F(CommandsTest, SynonymRedirectsTheEntriesAfterIt) {
  AddProcess(kFirst,
             "-mirar *\nsynonym examinar 255\nnotdone\n"
             "-examinar *\nlet 100 1\ndone\n"
             "-mirar *\nlet 101 1\ndone\n"
             "-coger *\nlet 34 51\nnotdone\n"
             "-coger llave\nlet 102 1\ndone\n"
             "-* *\nlet 103 1\ndone");
  rt::Game& g = Ready();
  struct Case {
    int verb, noun;
    int expect_flag;  // the one entry that answered
  };
  // Verb 22 is mirar and 23 is examinar. An entry that rewrites the order and then reaches notdone
  // lets the later entries match the new words.
  const Case cases[] = {
      {22, 50, 100},   // MIRAR LAMPARA: now EXAMINAR, answered as such
      {22, 255, 100},  // MIRAR alone: the noun stays none
      {23, 50, 100},   // EXAMINAR itself
      {20, 50, 102},   // COGER LAMPARA turned into COGER LLAVE
      {21, 50, 103},   // DEJAR: nothing redirected
  };
  for (const Case& c : cases) {
    g.Reset();
    g.state().flags[33] = static_cast<uint8_t>(c.verb);
    g.state().flags[34] = static_cast<uint8_t>(c.noun);
    g.RunProcess(kFirst);
    EXPECT_EQ(g.error(), "");
    for (int f : {100, 101, 102, 103})
      EXPECT_EQ(g.state().flags[f], f == c.expect_flag ? 1 : 0) << c.verb << " " << c.noun << " flag " << f;
  }
  // The last case left the verb unchanged at 21, since nothing redirected dejar.
  EXPECT_EQ(g.state().flags[33], 21);
}

TEST_F(CommandsTest, DoallRepeatsTheEntryPerObject) {
  AddProcess(kFirst, "goto vestibulo\nplace o_lampara vestibulo\nplace o_llave vestibulo\ndoall vestibulo\nautog\ninc 100");
  rt::Game& g = Ready();
  g.RunProcess(kFirst);
  EXPECT_EQ(g.error(), "");
  // The entry after doall runs once per object at vestibulo, so inc runs three times.
  EXPECT_EQ(g.state().flags[100], 3);  // lamp, key and note
  // Objects 0, 1 and 4 end up carried (254) by autog.
  for (int o : {0, 1, 4}) EXPECT_EQ(g.state().object_location[o], 254) << o;
  EXPECT_NE(Transcript().find(Cp("Coges una nota arrugada.")), std::string::npos) << Transcript();
}

TEST_F(CommandsTest, TextCommands) {
  struct Case {
    const char* body;
    const char* expect;  // UTF-8, as it must appear in the transcript
  };
  const std::vector<Case> cases = {
      {"mes m_noir\nmessage m_oscuro", "No puedes ir por ahí.Está demasiado oscuro para ver nada.\n"},
      {"let 100 42\nprint 100\nspace\nletw 101 1234\ndprint 101", "42 1234"},
      {"let 100 7\nprintr 100 4", "   7"},
      {"sysmess 5", "¿Perdón?"},
      {"desc", "Estás en un jardín descuidado"},
      {"printloc cocina", "Estás en una cocina"},
      {"goto sotano\ndesc", "Está demasiado oscuro para ver nada."},
      {"listobj", "Puedes ver una llave de hierro."},
      {"listat dentro_cofre", "una moneda de oro."},
      {"listat dormitorio\nlistat 252", "un abrigo de lana.\nNada."},
      {"inven", "No llevas nada."},
      {"place o_abrigo puesto\nplace o_llave llevado\ninven", "Llevas una llave de hierro y un abrigo de lana (puesto)."},
      {"addscore 30\nscore\nturns", "Has obtenido 30 puntos.\nHas jugado 0 turnos."},
      {"let f_maximo 200\naddscore 50\npscore", "Tu puntuación es del 25%."},
      {"goto vestibulo\nexits", "Salidas visibles: sur, este y subir."},
      {"exits", "No hay salidas visibles."},
      {"oname o_nota\nnewline\nodesc o_nota", "una nota arrugada\nDice: «Abajo hace frío."},
      {"capital\nwrite {hola}", "Hola"},
      {"putchar 42 3", "***"},
      {"ok", "Vale."},
      {"mes 200", "[mensaje 200 inexistente]"},
      {"get o_lampara", "No ves eso por aquí."},
      {"get o_llave\nget o_llave", "Coges una llave de hierro.\nYa tienes una llave de hierro."},
      {"drop o_llave", "No tienes eso."},
      {"get o_llave\nwear o_llave", "No puedes ponerte una llave de hierro."},
      {"ability 0 10\nget o_llave", "No puedes llevar más cosas."},
      {"ability 4 0\nget o_llave", "Eso pesa demasiado."},
      {"place o_abrigo puesto\ndrop o_abrigo", "Antes tienes que quitarte un abrigo de lana."},
      {"remove o_abrigo", "No llevas eso puesto."},
      {"ramload", "No hay ninguna partida guardada en memoria."},
      {"dropall", "No llevas nada en las manos."},
      {"write {Hola}\nlines 2\nwrite {adiós}", "Hola\n\nadiós"},
  };
  for (size_t i = 0; i < cases.size(); ++i) AddProcess(kFirst + static_cast<int>(i), cases[i].body);
  rt::Game& g = Ready();
  for (size_t i = 0; i < cases.size(); ++i) {
    g.Reset();
    // The transcript is cleared so each expected text can only come from its own case.
    g.screen().transcript.clear();
    g.RunProcess(kFirst + static_cast<int>(i));
    EXPECT_EQ(g.error(), "");
    EXPECT_NE(Transcript().find(Cp(cases[i].expect)), std::string::npos)
        << cases[i].body << "\n  got: " << pc_utf8(Transcript());
  }
}

// Windows and positions: window 3 of this W.DAT is the right half of the
// top (columns 40-79, rows 0-12 of the screen).
TEST_F(CommandsTest, WindowsAndPositions) {
  struct Case {
    const char* body;
    int row, col;         // a cell of the screen, 0-based
    const char* text;     // what the screen holds from there
    int attr;             // its attribute, or -1
  };
  const std::vector<Case> cases = {
      {"write {Hola}", 0, 40, "Hola", 0x07},
      {"ink 14\npaper 1\ncls\nwrite {A}", 0, 40, "A ", 0x1E},
      {"printat 2 5\nwrite {X}", 2, 45, "X", -1},
      {"write {ab}\nsaveat 1\nnewline\nwrite {cd}\nbackat 1\nwrite {Z}", 0, 40, "abZ", -1},
      {"write {abc}\ntab 10\nwrite {d}", 0, 50, "d", -1},
      {"write {abcdef}\nprintat 0 2\nclreol", 0, 40, "ab    ", -1},
      {"write {x}\nhome\nwrite {y}", 0, 40, "y", -1},
      {"mesat 1 2 3", 2, 43, "No entiendo", -1},
      {"winat 4 20 10\nwinsize 4 2 5\nwindow 4\ncls\nwrite {abcdefg}", 21, 10, "fg   ", -1},
      {"winat 4 20 10\nwinsize 4 2 5\nwindow 4\ncls\nwrite {abcdefg}", 20, 10, "abcde", -1},
      {"center 2", 0, 49, "No puedes", -1},
      {"write {a}\nnewline\nwrite {b}\nscroll 1", 0, 40, "b", -1},
      {"invert\ncls\nwrite {q}", 0, 40, "q", 0x70},
      {"putchar 65 3\nspace\nlet 100 5\nprintr 100 3", 0, 40, "AAA   5", -1},
      {"capital\nwrite {hola}\nlines 2\nwrite {x}", 0, 40, "Hola", -1},
      {"capital\nwrite {hola}\nlines 2\nwrite {x}", 2, 40, "x", -1},
      {"write {zz}\nclrscr", 0, 40, "  ", 0x07},
      {"write {uno}\ncls 3", 0, 40, "   ", -1},
  };
  // W.DAT holds four little-endian 16-bit values per window, read as x0, y0, x1, y1 in pixels.
  // Window 3 starts at x 160 and ends at y 99, which fit columns 40-79 and rows 0-12 at four
  // pixels to a column and eight to a row.
  std::string w;
  for (int i = 0; i < 20; ++i) {
    int x0 = i == 3 ? 160 : 0, yf = i == 3 ? 99 : 199;
    for (int v : {x0, 0, 319, yf}) w += {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
  }
  WriteRaw("ADV/W.DAT", w);
  for (size_t i = 0; i < cases.size(); ++i)
    AddProcess(kFirst + static_cast<int>(i), std::string("clrscr\nwindow 3\ncls\n") + cases[i].body);
  rt::Game& g = Ready();
  for (size_t i = 0; i < cases.size(); ++i) {
    g.Reset();
    g.RunProcess(kFirst + static_cast<int>(i));
    EXPECT_EQ(g.error(), "") << cases[i].body;
    std::string got;
    // Reads the screen cell by cell from the given position, for as many cells as the expected
    // text has characters.
    for (size_t k = 0; k < std::string_view(cases[i].text).size(); ++k)
      got += static_cast<char>(g.screen().Char(cases[i].row, cases[i].col + static_cast<int>(k)));
    EXPECT_EQ(got, cases[i].text) << cases[i].body;
    if (cases[i].attr >= 0) {
      EXPECT_EQ(g.screen().Attr(cases[i].row, cases[i].col), cases[i].attr) << cases[i].body;
    }
  }
}

// Keys, time and the order line in a script: key waits answer Enter at once.
TEST_F(CommandsTest, KeysTimeAndTheOrderLine) {
  // Getkey answers Enter (13) and also leaves it in flag 40. Inkey, click and a parse with no line
  // end the entry, so flag 200 stays 1. Getpos writes the row to flag 101 and the column to flag
  // 102.
  RunFlagCases({
      {"getkey 100", {{100, 13}, {40, 13}}},
      {"anykey\npause 0\ndelay 5\nbeep 10 440", {{40, 13}}},
      {"let 200 1\ninkey\nlet 200 2", {{200, 1}}},
      {"let 200 1\nclick\nlet 200 2", {{200, 1}}},
      {"window 5\ngetwin 100\nprintat 4 7\ngetpos 101", {{100, 5}, {101, 4}, {102, 7}}},
      {"mouseat 100", {{100, 0}, {101, 0}}},
      {"getdate 100\nlet 200 1\ngt 100 0\nlt 100 32\ngt 101 0\nlt 101 13\ngt 102 40\nlet 200 2", {{200, 2}}},
      {"let 200 1\nsettimer 50\ntimerout\nlet 200 2", {{200, 2}}},
      {"let 200 1\nparse\nlet 200 2", {{200, 1}}},
      {"pronoun o_nota\nlet 200 1", {{200, 1}}},
  });
}

TEST_F(CommandsTest, ParseAndNewtextWorkOnTheLine) {
  AddProcess(kFirst, "parse\ncopyff 33 100\nparse\ncopyff 33 101\nnewtext\nlet 102 1\nparse\nlet 102 2");
  rt::Game& g = Ready();
  g.parser().SetLine("norte y sur, este");
  g.RunProcess(kFirst);
  // The first parse takes "norte" (verb 1) and the second takes "sur" (verb 2). Newtext then
  // discards "este", so the third parse fails and flag 102 stays 1.
  EXPECT_EQ(g.state().flags[100], 1);
  EXPECT_EQ(g.state().flags[101], 2);
  EXPECT_EQ(g.state().flags[102], 1);  // NEWTEXT threw "este" away
}

TEST_F(CommandsTest, TranscriptGoesToAFile) {
  AddProcess(kFirst, "write {antes}\ntranscr 1\nwrite {Hola}\nnewline\nwrite {adiós}\ntranscr 0\nwrite {luego}");
  rt::Game& g = Ready();
  g.RunProcess(kFirst);
  // Only text between transcr 1 and transcr 0 is written, with the newline written as CR LF, in
  // the directory above ADV.
  EXPECT_EQ(ReadRaw("../TRANSCR.TXT"), Cp("Hola\r\nadiós"));
}

TEST_F(CommandsTest, RamSaveAndLoad) {
  AddProcess(kFirst, "let 100 5\nget o_llave\nramsave\nlet 100 9\ndrop o_llave\nramload");
  rt::Game& g = Ready();
  g.RunProcess(kFirst);
  // Ramload brings back the flag and the key's place as they were at ramsave.
  EXPECT_EQ(g.state().flags[100], 5);
  EXPECT_EQ(g.state().object_location[1], 254);
}

TEST_F(CommandsTest, MediaCommandsChangeOnlyState) {
  AddProcess(kFirst, "picture 7\ndisplay 1\nfont 2\nmode 1\nvolume 50\ntempo 9\nanim 4\nsound 3\nborder 2\n"
                 "cursor 0\ntranscr 1\nloopmusic 1\nfade 3\nflash 2\nstopsound\npicat 8 1 2\nclrpic\nmouseon\n"
                 "extern 1\ntrace 1\nshowflag 3\nstop");
  rt::Game& g = Ready();
  g.RunProcess(kFirst);
  EXPECT_EQ(g.error(), "");
  const rt::Media& m = g.media();
  // Picat replaced the picture 7 set earlier, and clrpic leaves it not shown.
  EXPECT_EQ(m.picture, 8);
  EXPECT_FALSE(m.picture_shown);
  EXPECT_EQ(m.font, 2);
  EXPECT_EQ(m.video_mode, 1);
  EXPECT_EQ(m.volume, 50);
  EXPECT_EQ(m.tempo, 9);
  EXPECT_EQ(m.anim, 4);
  EXPECT_EQ(m.border, 2);
  EXPECT_FALSE(m.cursor);
  EXPECT_TRUE(m.transcript_on && m.loop_music && m.mouse && m.trace);
  // None of these media commands writes any text.
  EXPECT_EQ(Transcript(), "");
}

// Faults of an adventure stop it with a message naming the process, the
// entry and the instruction; none of them may hang or crash.
TEST_F(CommandsTest, RunTimeFaults) {
  struct Case {
    const char* body;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"process 100", "demasiados procesos anidados"},
      {"label a\njump a", "no ha pedido nada al jugador"},
      // A run without a player: key waits and pauses return at once.
      {"label a\nanykey\njump a", "no ha pedido nada al jugador"},
      {"label a\npause\njump a", "no ha pedido nada al jugador"},
      {"label a\npause 5\ndelay 3\njump a", "no ha pedido nada al jugador"},
      {"label a\ngetkey 20\njump a", "no ha pedido nada al jugador"},
      {"pop 1 100", "la pila 1 está vacía"},
      {"let 2 0\npush @2 1", "fuera de 1-4"},
      {"dequeue 3 100", "la cola 3 está vacía"},
      {"let 9 200\nget @9", ""},  // an object that does not exist is not here
      {"place 200 0", "el objeto 200 no existe"},
      {"goto 99", "la localidad 99 no existe"},
      {"window 30", "la ventana 30 no existe"},
      {"process 77", "el proceso 77 no existe"},
  };
  for (size_t i = 0; i < cases.size(); ++i) AddProcess(kFirst + static_cast<int>(i), cases[i].body);
  rt::Game& g = Ready();
  // Loops that never ask the player are stopped after this many instructions instead of running
  // on.
  g.SetStuckLimit(100000);
  for (size_t i = 0; i < cases.size(); ++i) {
    g.Reset();
    // A fresh game per case, so a stop caused by one fault cannot affect the next case.
    rt::Game fresh(&db_, "..");
    fresh.SetHeadless(true);
    fresh.SetStuckLimit(100000);
    fresh.Reset();
    fresh.RunProcess(kFirst + static_cast<int>(i));
    // An empty message means the run must end without any error.
    if (*cases[i].message == '\0') {
      EXPECT_EQ(fresh.error(), "") << cases[i].body;
      continue;
    }
    EXPECT_NE(fresh.error().find(Cp(cases[i].message)), std::string::npos)
        << cases[i].body << "\n  got: " << pc_utf8(fresh.error());
    // The error names the case's process and source line, for example "103.VXR:".
    EXPECT_NE(fresh.error().find(std::to_string(kFirst + i) + ".VXR:"), std::string::npos) << fresh.error();
    EXPECT_EQ(fresh.stop(), rt::Stop::kError);
  }
}

// Every command of data/commands.tsv, read from the file itself: the runtime
// has it under the same name and signature, names it so in a run-time error,
// and runs it (no code falls through to "instrucción sin efecto definido").
// `alterna` only separates an entry's headers: as an instruction the loader
// refuses it.
TEST_F(CommandsTest, EveryCommandHasItsNameAndItsCase) {
  std::ifstream tsv(std::string(KIT_SOURCE_DIR) + "/data/commands.tsv");
  ASSERT_TRUE(tsv.good());
  Ready();
  int rows = 0;
  for (std::string line; std::getline(tsv, line);) {
    // The file holds tab-separated code, name and signature; blank lines and lines starting with
    // '#' are skipped.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream cols(line);
    std::string code_text, name, signature;
    std::getline(cols, code_text, '\t');
    std::getline(cols, name, '\t');
    std::getline(cols, signature, '\t');
    const int code = std::stoi(code_text);
    ++rows;
    ASSERT_LT(code, rt::kCommandCount) << name;
    EXPECT_EQ(rt::kCommands[code].name, name);
    EXPECT_EQ(rt::kCommands[code].signature, signature) << name;
    if (code == rt::cmd::kAlterna) {
      rt::Process p;
      p.file = "A.XMP";
      EXPECT_NE(rt::DecodeProcess({255, 255, static_cast<uint8_t>(code), 0}, &p).find("desconocida 212"),
                std::string::npos);
      continue;
    }
    // The instruction with every parameter 1 (a label or macro: the first
    // name; a text: the first), then DONE, where every jump lands.
    auto process = std::make_unique<rt::Process>();
    process->file = "T.XMP";
    process->names = {"a"};
    process->texts = {"texto"};
    process->entries.push_back({{rt::Header{}}, 0});
    rt::Instr in;
    in.code = static_cast<uint16_t>(code);
    // The signature's first character is the parameter count; write is given one parameter.
    in.count = static_cast<uint8_t>(code == rt::cmd::kWrite ? 1 : signature[0] - '0');
    for (int i = 0; i < in.count; ++i) {
      // Signature characters 1 and 2 give the kinds of the first two parameters; any later
      // parameter is taken as kind '1'.
      const char kind = i < 2 ? signature[1 + i] : '1';
      // Kind '4' parameters and write's text get 0, and all others get 1.
      in.p[i].value = kind == '4' || code == rt::cmd::kWrite ? 0 : 1;
    }
    // Any jump lands on instruction 1, the DONE.
    in.target = 1;
    rt::Instr done;
    done.code = rt::cmd::kDone;
    process->code = {in, done};
    db_.processes[kFirst] = std::move(process);
    // With a limit of 0 the run stops at the first instruction, so the error must name the
    // command. With the normal limit the command itself runs.
    for (uint64_t limit : {uint64_t{0}, rt::kStuckInstructions}) {
      rt::Game fresh(&db_, "..");
      fresh.SetHeadless(true);
      fresh.SetStuckLimit(limit);
      fresh.Reset();
      fresh.RunProcess(kFirst);
      const std::string error = pc_utf8(fresh.error());
      // With no instruction allowed, the error names the first.
      if (limit == 0) {
        EXPECT_NE(error.find("«" + name + "»"), std::string::npos) << error;
      }
      EXPECT_EQ(error.find("sin efecto definido"), std::string::npos) << error;
    }
  }
  // The file must list exactly as many commands as the runtime has, so no code is left without a
  // row.
  EXPECT_EQ(rows, rt::kCommandCount);
}

}  // namespace

// The runtime's fallback texts are built from data/S.DEF by the build, the
// kit's ADV\S.IDX/S.PAK by modo2 from the same file: a message whose
// layout one of them reads differently must not show two texts.
TEST(SystemMessagesTest, BuiltInTextsEqualTheCompiledKitSet) {
  std::vector<uint8_t> index, pack;
  // Reads a whole file. An empty or missing file reads as false.
  auto read = [](const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream in(path, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out->empty();
  };
  ASSERT_TRUE(read(std::string(KIT_BIN_DIR) + "/ADV/S.IDX", &index));
  ASSERT_TRUE(read(std::string(KIT_BIN_DIR) + "/ADV/S.PAK", &pack));
  std::vector<std::string> texts;
  ASSERT_EQ(defs::ReadTexts(index, pack, "S.PAK", &texts), "");
  // The compiled set must hold exactly the runtime's number of system messages before the texts
  // are compared one by one.
  ASSERT_EQ(texts.size(), static_cast<size_t>(defs::kSystemMessages));
  for (int n = 0; n < defs::kSystemMessages; ++n) EXPECT_EQ(rt::DefaultSystemMessage(n), texts[n]) << "message " << n;
}
