// The check before play: a table of small databases and the findings each
// gives; damaged compiled databases become one finding, never a crash.
#include <cstring>
#include <filesystem>
#include <functional>

#include "check.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

// Finds a command's code by its place in rt::kCommands, matched by exact name. An unknown name
// records a test failure and yields code 0, so the case still runs and its findings show where it
// went wrong.
uint16_t CodeOf(const char* name) {
  for (int i = 0; i < rt::kCommandCount; ++i)
    if (std::strcmp(rt::kCommands[i].name, name) == 0) return static_cast<uint16_t>(i);
  ADD_FAILURE() << name;
  return 0;
}

// Bit i of indirect_mask marks parameter i as indirect. For example, mask 1 makes only the first
// parameter indirect. The instruction's own indirect flag is set when any parameter is.
rt::Instr In(const char* name, std::initializer_list<uint16_t> params, uint8_t indirect_mask = 0) {
  rt::Instr in;
  in.code = CodeOf(name);
  in.count = static_cast<uint8_t>(params.size());
  int i = 0;
  for (uint16_t v : params) {
    in.p[i].value = v;
    in.p[i].indirect = (indirect_mask >> i) & 1;
    in.indirect |= in.p[i].indirect;
    ++i;
  }
  return in;
}

// Two locations joined north/south, a key at 0, verbs and nouns all used,
// process 0 answering "norte" and "coger llave": nothing to report.
rt::Database Clean() {
  rt::Database db;
  db.locations.resize(2);
  // Each exit pair holds the direction's word code and then the destination. Location 0 goes by
  // word 1 ("norte") to location 1, and location 1 goes by word 2 ("sur") back to 0, so both
  // locations are reachable.
  db.locations[0].exits[0] = {1, 1};
  db.locations[1].exits[0] = {2, 0};
  db.objects.resize(1);
  db.objects[0].noun = 5;
  db.objects[0].location = 0;
  db.verbs = {{"norte", 1}, {"sur", 2}, {"coger", 20}};
  db.nouns = {{"llave", 5}};
  db.messages = {"uno", "dos"};
  // Sixty system messages exist, so any sysmess below 60 is valid; the case with 90 is the one
  // that must be reported.
  db.system_messages.assign(60, "x");
  // Processes 0, 2, 64 and 255 get no "never called" finding here, although nothing calls them.
  // The added process 9 does get one.
  for (int n : {0, 2, 64, 255}) {
    auto p = std::make_unique<rt::Process>();
    // Findings name the process by this file, so expected texts quote "R.XMP" for process 0.
    p->file = n == 0 ? "R.XMP" : std::to_string(n) + ".XMP";
    // One entry whose header is verb 20 and noun 5 ("coger llave"), with its code starting at
    // instruction 0.
    p->entries.push_back({{{20, 5}}, 0});
    // These instructions use object 0 and message 1, so the key and a message count as referenced.
    p->code = {In("get", {0}), In("mes", {1}), In("done", {})};
    db.processes[static_cast<size_t>(n)] = std::move(p);
  }
  return db;
}

TEST(CheckTest, FindingsOfSmallDatabases) {
  struct Case {
    const char* what;
    std::function<void(rt::Database&)> change;
    std::vector<const char*> findings;  // UTF-8; each must be one finding's part
  };
  // Replaces the code of process 0 only; the other processes keep the clean code.
  auto code = [](rt::Database& db, std::vector<rt::Instr> c) { db.processes[0]->code = std::move(c); };
  const std::vector<Case> cases = {
      {"clean", [](rt::Database&) {}, {}},
      {"missing message", [&](rt::Database& db) { code(db, {In("mes", {7}), In("done", {})}); },
       {"R.XMP entrada 0, «mes 7»: el mensaje 7 no existe"}},
      {"indirect message is not judged", [&](rt::Database& db) { code(db, {In("mes", {200}, 1), In("done", {})}); }, {}},
      {"missing location and object",
       [&](rt::Database& db) { code(db, {In("goto", {9}), In("create", {4}), In("place", {0, 253}), In("done", {})}); },
       {"«goto 9»: la localidad 9 no existe", "«create 4»: el objeto 4 no existe"}},
      {"missing system message and process",
       [&](rt::Database& db) { code(db, {In("sysmess", {90}), In("process", {7}), In("done", {})}); },
       {"el mensaje del sistema 90 no existe", "«process 7»: el proceso 7 no existe"}},
      {"process never called",
       [](rt::Database& db) {
         // A process with no code or entries, which only the "never called" rule should notice.
         db.processes[9] = std::make_unique<rt::Process>();
         db.processes[9]->file = "9.XMP";
       },
       {"Proceso 9 (9.XMP): ningún «process» lo llama"}},
      {"exit to 255 and an unreachable location",
       [](rt::Database& db) {
         // The third location has no exit leading to it, giving the unreachable finding. The new
         // exit of location 1 points at 255.
         db.locations.resize(3);
         db.locations[1].exits[1] = {2, 255};
       },
       {"Localidad 1: una salida lleva a la localidad 255, que no existe",
        "Localidad 2: ninguna salida llega a ella"}},
      {"object never created",
       [](rt::Database& db) { db.objects[0].location = rt::kNotCreated; },
       {"Objeto 0: no se crea ni se coloca nunca"}},
      {"created objects are fine",
       [&](rt::Database& db) {
         db.objects[0].location = rt::kNotCreated;
         code(db, {In("create", {0}), In("done", {})});
       },
       {}},
      {"a container, worn and carried are places of objects, not of the player",
       [&](rt::Database& db) {
         // Object 1 placed at 2, isat 0 2 and setexit 0 9 1 produce no finding here. Only "at 2",
         // which asks about the player's location, is reported.
         db.objects.resize(3);
         db.objects[2].attributes = rt::kAttrContainer;
         db.objects[2].location = 0;
         db.objects[1].location = 2;
         code(db, {In("isat", {0, 2}), In("listat", {254}), In("at", {2}), In("setexit", {0, 9, 1}), In("done", {})});
       },
       {"«at 2»: la localidad 2 no existe"}},
      {"unused words; every preposition serves the parser",
       [](rt::Database& db) {
         db.verbs.push_back({"saltar", 30});
         // Four prepositions that nothing in the code compares, and none of them is reported.
         db.preps.push_back({"con", 2});
         db.preps.push_back({"en", 3});
         db.preps.push_back({"de", 4});
         db.preps.push_back({"a", 5});
       },
       {"Verbo «saltar» (30): no se usa"}},
      {"words compared by the order's conditions are used",
       [&](rt::Database& db) {
         db.verbs.push_back({"saltar", 30});
         db.nouns.push_back({"cuerd", 60});
         db.nouns.push_back({"pozo", 61});
         code(db, {In("verb", {30}), In("noun", {60}), In("noun2", {61}), In("done", {})});
       },
       {}},
      {"a word compared through a flag only is still unused",
       [&](rt::Database& db) {
         db.verbs.push_back({"saltar", 30});
         // Mask 1 makes the verb's parameter a flag number. The verb word is then not counted as
         // used.
         code(db, {In("verb", {30}, 1), In("done", {})});  // "verb @30"
       },
       {"Verbo «saltar» (30): no se usa"}},
      {"word compared in a condition is used",
       [&](rt::Database& db) {
         db.preps.push_back({"con", 2});
         // Comparing flag 35 with 2 counts as a use of preposition 2.
         code(db, {In("eq", {35, 2}), In("done", {})});
       },
       {}},
      {"label never jumped to",
       [&](rt::Database& db) {
         // The name list gives label 0 its name "fin", which the finding quotes.
         db.processes[0]->names = {"fin"};
         code(db, {In("label", {0}), In("done", {})});
       },
       {"R.XMP: la etiqueta «fin» no es destino de ningún salto"}},
  };
  // Every case starts from a fresh Clean() database, so no change carries over into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    rt::Database db = Clean();
    c.change(db);
    std::vector<std::string> got = rt::CheckDatabase(db);
    std::string all;
    for (const std::string& f : got) all += pc_utf8(f) + "\n";
    // The count must match exactly, but each expected text only has to appear somewhere in the
    // joined findings.
    EXPECT_EQ(got.size(), c.findings.size()) << all;
    for (const char* want : c.findings) EXPECT_NE(all.find(want), std::string::npos) << want << "\n" << all;
  }
}

TEST(CheckTest, LongListsAreCut) {
  rt::Database db = Clean();
  // Inserting at the front keeps get, mes and done as the last three instructions. Each of the
  // 6000 copies of "mes 9" is a missing-message finding.
  for (int i = 0; i < 6000; ++i) db.processes[0]->code.insert(db.processes[0]->code.begin(), In("mes", {9}));
  std::vector<std::string> got = rt::CheckDatabase(db);
  // The last place holds a count instead of a finding. With a cap of N, N-1 findings are listed
  // and 6000-(N-1) are counted, so "1001" fits a cap of 5000.
  ASSERT_EQ(got.size(), rt::kMaxFindings);
  EXPECT_EQ(pc_utf8(got.back()), "... y 1001 más");
}

class DiagnoseTest : public RuntimeTest {};

// The compiler's own output checks without complaint about missing things;
// damaged files become one finding naming the file.
TEST_F(DiagnoseTest, DamagedDatabasesBecomeOneFinding) {
  // Message 200 does not exist, so even the clean compile gives one finding, located by source
  // file and line.
  AddProcess(3, "mes 200");
  Compile();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* finding;
  };
  // Appends raw bytes to a compiled file, leaving its compiled start as it was.
  auto append = [](const char* f, const std::string& bytes) { WriteRaw(f, ReadRaw(f) + bytes); };
  const std::vector<Case> cases = {
      {"as compiled", [] {}, "3.VXR:2, «mes 200»: el mensaje 200 no existe"},
      {"jump out of its process",
       [&] { append("1.XMP", std::string("\xFF\xFF\x6B\x00\x00\x03zzz\x00\x00\x5D\x00", 13)); },
       "no se puede jugar: 1.XMP: la etiqueta «zzz» no está en el proceso"},
      {"entry without end", [&] { append("2.XMP", std::string("\xFF\xFF\x9B\x00\x00\x05\x00\x09", 8)); },
       "no se puede jugar: 2.XMP dañado: la entrada"},
      {"no R.XMP", [] { fs::remove("R.XMP"); }, "No se encuentra R.XMP"},
  };
  // A copy of the compiled directory, so each case damages a fresh set of files.
  fs::create_directory("keep");
  for (const auto& e : fs::directory_iterator("ADV")) fs::copy_file(e.path(), fs::path("keep") / e.path().filename());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // DiagnoseDirectory is given "" and reads from the current directory, so the test changes into
    // ADV and back around the call.
    fs::current_path("ADV");
    c.damage();
    rt::Database db;
    bool playable = true;
    std::vector<std::string> got = rt::DiagnoseDirectory(&db, "", &playable);
    fs::current_path("..");
    std::string all;
    for (const std::string& f : got) all += pc_utf8(f) + "\n";
    EXPECT_NE(all.find(c.finding), std::string::npos) << all;
    // Only the undamaged compile may stay playable. A damaged one must give exactly one finding.
    EXPECT_EQ(playable, std::string(c.what) == "as compiled");
    if (!playable) {
      EXPECT_EQ(got.size(), 1u);
    }
    // Restores every file from "keep", overwriting, which also brings back a removed R.XMP before
    // the next case.
    for (const auto& e : fs::directory_iterator("keep"))
      fs::copy_file(e.path(), fs::path("ADV") / e.path().filename(), fs::copy_options::overwrite_existing);
  }
}

// The status row after each order of the example: turn, location, the order
// as parsed (codes and words) and the entry of the response table that
// answered it.
TEST_F(DiagnoseTest, StatusRowForOrders) {
  rt::Game& g = Ready();
  rt::Walkthrough walk;
  // Lines end in CR LF. The closing "fin" and "n" end the walkthrough after the four orders the
  // test checks.
  const std::string text = Cp("coger llave\r\nnorte\r\nxyzzy\r\nabrir puerta con llave\r\nfin\r\nn\r\n");
  ASSERT_EQ(rt::ParseWalkthrough(std::vector<uint8_t>(text.begin(), text.end()), "R", &walk), "");
  g.UseWalkthrough(&walk, false);
  g.SetDiagnostics(true);
  // S: the seed of the game's chance, a walkthrough's own.
  EXPECT_EQ(pc_utf8(g.StatusRow()), "T0 L0 S12345 | sin orden");
  // Each order played adds one row to status_log.
  g.Play();
  const std::vector<std::string> want = {
      "T1 L0 S12345 | V 20 coger N 51 llave P - N2 - | R.VXR:153",
      "T2 L0 S12345 | V 1 norte N - P - N2 - | R.VXR:23",
      "T3 L0 S12345 | V - N - P - N2 - | R.VXR:255",  // the catch-all "-* *"
      "T4 L0 S12345 | V 25 abrir N 53 puert P 2 con N2 51 llave | R.VXR:41",
  };
  std::string log;
  for (const std::string& s : g.status_log()) log += pc_utf8(s) + "\n";
  // The log may hold more rows than the four compared, since the closing orders add rows too.
  ASSERT_GE(g.status_log().size(), want.size()) << log;
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(pc_utf8(g.status_log()[i]), want[i]) << log;
}

// showflag puts a flag's value on the status row; the row keeps the four
// flags shown last.
TEST_F(DiagnoseTest, ShowflagOnTheStatusRow) {
  // Five flags are shown and then 101 again, so 100 drops out and 101 moves to the end: F102,
  // F103, F104, F101. Its value 7 is the one set after the showflag.
  AddProcess(200, "let 100 5\nshowflag 100\nshowflag 101\nshowflag 102\nshowflag 103\nshowflag 104\nshowflag 101\nlet 101 7");
  rt::Game& g = Ready();
  g.SetDiagnostics(true);
  // The seed given here is the one the row prints, S7.
  g.SetSeed(7);
  EXPECT_EQ(pc_utf8(g.StatusRow()), "T0 L0 S7 | sin orden");
  g.RunProcess(200);
  EXPECT_EQ(pc_utf8(g.StatusRow()), "T0 L0 S7 | sin orden | F102=0 F103=0 F104=0 F101=7");
}

}  // namespace
