// The step-by-step mode (WTQ) on the rig: the panel over rows 16-25, its
// keys, stop and trace.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "pc/rig.h"
#include "runtime_fixture.h"
#include "stepkeys.h"

namespace fs = std::filesystem;

namespace {

class StepperOnRig : public RuntimeTest {
 protected:
  void Start(pc::rig::Rig& rig) {
    Compile();
    ASSERT_TRUE(rig.Launch("tester", {"WTQ"}, (fs::current_path() / "ADV").string()));
    ASSERT_TRUE(rig.WaitIdle());
  }
  static std::string Instr(pc::rig::Rig& rig) { return rig.Row(17).substr(0, rig.Row(17).find_last_not_of(' ') + 1); }
  void Press(pc::rig::Rig& rig, const char* key) {
    rig.Key(key);
    ASSERT_TRUE(rig.WaitIdle());
  }
};

TEST_F(StepperOnRig, StepStepOverRunToStop) {
  AddProcess(255, "let 100 5\nprocess 200\nprocess 200\nlet 101 7\nlet 104 @100\nstop\nwrite {hola mundo}\nlet 102 1");
  AddProcess(200, "let 103 9");
  pc::rig::Rig rig;
  Start(rig);
  EXPECT_EQ(rig.Row(16).substr(0, 33), " Paso a paso: 255.VXR:2 nivel 1 s") << rig.Dump();
  EXPECT_EQ(Instr(rig), " let 100 5") << rig.Dump();
  EXPECT_EQ(rig.AttrAt(1, 17), 0x1F);
  EXPECT_NE(rig.Row(25).find("C hasta STOP"), std::string::npos);
  Press(rig, "Enter");
  EXPECT_EQ(Instr(rig), " process 200") << rig.Dump();
  // The flags panel opens on the page of the flag that changed, marked.
  EXPECT_EQ(rig.Row(22).substr(0, 16), "100=5   101=0   ") << rig.Dump();
  EXPECT_EQ(rig.AttrAt(1, 22), 0x1E);
  EXPECT_EQ(rig.AttrAt(9, 22), 0x1F);
  Press(rig, "Enter");  // into the process
  EXPECT_EQ(rig.Row(16).substr(0, 22), " Paso a paso: 200.VXR:") << rig.Dump();
  EXPECT_EQ(Instr(rig), " let 103 9") << rig.Dump();
  Press(rig, "Enter");
  Press(rig, "Enter");  // its done; back in 255
  EXPECT_EQ(Instr(rig), " process 200") << rig.Dump();
  EXPECT_EQ(rig.Row(16).substr(0, 22), " Paso a paso: 255.VXR:") << rig.Dump();
  Press(rig, "p");  // over the second call
  EXPECT_EQ(Instr(rig), " let 101 7") << rig.Dump();
  Press(rig, "Enter");
  EXPECT_EQ(Instr(rig), " let 104 @100(=5)") << rig.Dump();
  Press(rig, "c");  // runs to stop, which halts
  EXPECT_EQ(Instr(rig), " stop") << rig.Dump();
  Press(rig, "PgDn");
  EXPECT_EQ(rig.Row(20).substr(0, 8), "120=0   ") << rig.Dump();
  Press(rig, "Enter");
  EXPECT_EQ(Instr(rig), " write") << rig.Dump();
  EXPECT_EQ(rig.Row(18).substr(0, 14), " {hola mundo} ") << rig.Dump();
  Press(rig, "c");  // no further stop: the game plays and the panel is gone
  EXPECT_NE(rig.Row(16).substr(0, 13), " Paso a paso:") << rig.Dump();
  rig.Kill();
}

// trace 0 lets the game run; trace 1 halts at the next instruction.
TEST_F(StepperOnRig, TraceTurnsSteppingOffAndOn) {
  AddProcess(255, "trace 0\nlet 100 1\nlet 101 2\ntrace 1\nlet 102 3");
  pc::rig::Rig rig;
  Start(rig);
  EXPECT_EQ(Instr(rig), " trace 0") << rig.Dump();
  Press(rig, "Enter");
  EXPECT_EQ(Instr(rig), " let 102 3") << rig.Dump();
  EXPECT_EQ(rig.Row(22).substr(0, 24), "100=1   101=2   102=0   ") << rig.Dump();
  rig.Kill();
}

// A long write text keeps to its two rows of the panel.
TEST_F(StepperOnRig, LongWriteTextIsBounded) {
  std::string text;
  for (int i = 0; i < 25; ++i) text += std::string(79, 'x') + "\n";
  AddProcess(255, "write {" + text + "}");
  pc::rig::Rig rig;
  Start(rig);
  EXPECT_EQ(Instr(rig), " write") << rig.Dump();
  EXPECT_EQ(rig.Row(18).substr(0, 40), " {" + std::string(38, 'x')) << rig.Dump();
  EXPECT_EQ(rig.Row(19).substr(75, 5), "...} ") << rig.Dump();
  EXPECT_EQ(rig.Row(20).substr(0, 8), "  0=0   ") << rig.Dump();
  rig.Kill();
}

}  // namespace

namespace {

// E runs on to the first instruction of the next entry tried, in any process.
TEST_F(StepperOnRig, RunToTheNextEntry) {
  AddProcess(255, "let 100 1\nlet 101 1\nprocess 200");
  AddProcess(200, "-* *\nlet 103 1\nnotdone\n-* *\nlet 104 2\ndone");
  pc::rig::Rig rig;
  Start(rig);
  EXPECT_EQ(Instr(rig), " let 100 1") << rig.Dump();
  Press(rig, "e");
  EXPECT_EQ(Instr(rig), " let 103 1") << rig.Dump();
  EXPECT_EQ(rig.Row(16).substr(0, 31), " Paso a paso: 200.VXR:2 nivel 2") << rig.Dump();
  Press(rig, "e");
  EXPECT_EQ(Instr(rig), " let 104 2") << rig.Dump();
  EXPECT_EQ(rig.Row(16).substr(0, 31), " Paso a paso: 200.VXR:5 nivel 2") << rig.Dump();
  rig.Kill();
}

}  // namespace

namespace {

// O shows where each object is; the ones moved since the last halt are
// marked. The example's objects: 0 LAMPARA at 2, 1 LLAVE at 0, 2 MONEDA in
// the chest 5, 3 ABRIGO at 4, 4 NOTA at 1, 5 cofre at 3.
TEST_F(StepperOnRig, ObjectsPanelAfterPlaceAndGet) {
  AddProcess(255, "place 4 2\nget 1\nlet 100 1\nplace 3 253\ndestroy 0\nlet 100 2");
  pc::rig::Rig rig;
  Start(rig);
  Press(rig, "o");
  EXPECT_NE(rig.Row(16).find("objetos 0-5 de 6"), std::string::npos) << rig.Dump();
  struct Cell {
    int obj;
    const char* text;
  };
  auto expect_cells = [&](std::initializer_list<Cell> cells, int changed) {
    for (const Cell& c : cells) {
      const int row = 20 + c.obj / 3, col = 1 + (c.obj % 3) * 26;
      EXPECT_EQ(rig.Row(row).substr(col, 26), (c.text + std::string(26, ' ')).substr(0, 26)) << rig.Dump();
      EXPECT_EQ(rig.AttrAt(col + 1, row), c.obj == changed ? 0x1E : 0x1F) << c.obj << "\n" << rig.Dump();
    }
  };
  expect_cells({{0, "  0 lampa localidad 2"}, {1, "  1 llave localidad 0"}, {2, "  2 moned dentro de 5"},
                {3, "  3 abrig localidad 4"}, {4, "  4 nota  localidad 1"}, {5, "  5 cofre localidad 3"}},
               -1);
  Press(rig, "Enter");
  expect_cells({{4, "  4 nota  localidad 2"}}, 4);
  Press(rig, "Enter");
  expect_cells({{1, "  1 llave llevado"}, {4, "  4 nota  localidad 2"}}, 1);
  Press(rig, "Enter");
  Press(rig, "Enter");
  expect_cells({{0, "  0 lampa localidad 2"}, {3, "  3 abrig puesto"}}, 3);
  Press(rig, "Enter");
  expect_cells({{0, "  0 lampa no creado"}, {3, "  3 abrig puesto"}}, 0);
  // F goes back to the flags, on the page of the last change.
  Press(rig, "f");
  EXPECT_EQ(rig.Row(22).substr(0, 8), "100=1   ") << rig.Dump();
  rig.Kill();
}

// S shows the stacks, then (AvPág) the queues and the sets; four full
// stacks keep to their rows, top value first.
TEST_F(StepperOnRig, StacksQueuesAndSetsPanel) {
  std::string body;
  for (int s = 1; s <= 4; ++s)
    for (int i = 0; i < 32; ++i) body += "push " + std::to_string(s) + " " + std::to_string(200 + s * 10 + i % 10) + "\n";
  body += "enqueue 2 7\nenqueue 2 8\naddset 3 250\naddset 3 4\nstop\nlet 100 1";
  AddProcess(255, body);
  pc::rig::Rig rig;
  Start(rig);
  Press(rig, "c");
  ASSERT_EQ(Instr(rig), " stop") << rig.Dump();
  Press(rig, "s");
  EXPECT_NE(rig.Row(16).find("pilas"), std::string::npos) << rig.Dump();
  for (int s = 1; s <= 4; ++s) {
    const std::string row = rig.Row(19 + s);
    std::string want = " Pila " + std::to_string(s) + " (32):";
    for (int i = 31; want.size() + 4 + 4 <= 80; --i) want += " " + std::to_string(200 + s * 10 + i % 10);
    want += " ...";
    EXPECT_EQ(row, want + std::string(80 - want.size(), ' ')) << rig.Dump();
  }
  Press(rig, "PgDn");
  EXPECT_EQ(rig.Row(20).substr(0, 14), " Cola 1 (0):  ") << rig.Dump();
  EXPECT_EQ(rig.Row(21).substr(0, 17), " Cola 2 (2): 7 8 ") << rig.Dump();
  Press(rig, "PgDn");
  EXPECT_EQ(rig.Row(22).substr(0, 25), " Conjunto 3 (2): 4 250   ") << rig.Dump();
  rig.Kill();
}

// showflag adds the flag to the order row of the panel; trace 0 turns
// stepping off so that even stop does not halt, until trace 1.
TEST_F(StepperOnRig, ShowflagTraceAndStop) {
  AddProcess(255, "let 100 5\nshowflag 100\ntrace 0\nlet 100 6\nstop\nlet 101 2\ntrace 1\nlet 102 3");
  pc::rig::Rig rig;
  Start(rig);
  Press(rig, "Enter");
  Press(rig, "Enter");
  EXPECT_EQ(Instr(rig), " trace 0") << rig.Dump();
  EXPECT_NE(rig.Row(24).find("| F100=5"), std::string::npos) << rig.Dump();
  Press(rig, "Enter");
  EXPECT_EQ(Instr(rig), " let 102 3") << rig.Dump();
  EXPECT_NE(rig.Row(24).find("| F100=6"), std::string::npos) << rig.Dump();
  rig.Kill();
}

// In the diagnostics mode, trace 1 starts stepping.
TEST_F(StepperOnRig, TraceOneStartsSteppingInDiagnostics) {
  AddProcess(255, "let 100 1\ntrace 1\nlet 101 2");
  Compile();
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("tester", {"QTW"}, (fs::current_path() / "ADV").string()));
  ASSERT_TRUE(rig.WaitIdle());
  ASSERT_NE(rig.Row(1).find("Diagn"), std::string::npos) << rig.Dump();
  Press(rig, "Enter");  // play
  EXPECT_EQ(Instr(rig), " let 101 2") << rig.Dump();
  Press(rig, "PgDn");
  Press(rig, "PgDn");
  EXPECT_EQ(rig.Row(22).substr(0, 16), "100=1   101=0   ") << rig.Dump();
  rig.Kill();
}

// Every key of the panel is explained on the runtime's help page, which F1
// shows over the panel; Esc brings the panel back.
TEST_F(StepperOnRig, EveryKeyIsOnTheHelpPage) {
  const std::vector<std::string> page = rt::RuntimeHelpLines();
  for (const rt::StepKey& k : rt::StepperKeys()) {
    const std::string label = rt::Cp(k.label);
    bool found = false;
    for (const std::string& line : page) {
      const size_t at = line.find(label);
      // The key's name leads its line or is listed with others ("RePág, AvPág").
      if (at != std::string::npos && (at == 0 || line[at - 1] == ' ' || line[at - 1] == ',') &&
          (at + label.size() == line.size() || line[at + label.size()] == ' ' || line[at + label.size()] == ','))
        found = true;
    }
    EXPECT_TRUE(found) << k.label;
    // The key does what the table says.
    const uint16_t bios = k.ch ? k.ch : static_cast<uint16_t>(k.scan << 8);
    EXPECT_EQ(rt::StepActionOf(bios), k.action) << k.label;
  }
  EXPECT_EQ(rt::StepActionOf('I'), rt::StepAction::kNone) << "PgUp's scan code as a letter";

  AddProcess(255, "let 100 5\nlet 101 6");
  pc::rig::Rig rig;
  Start(rig);
  Press(rig, "F1");
  EXPECT_EQ(rig.Row(1).substr(0, 19), " Ayuda del probador") << rig.Dump();
  EXPECT_NE(rig.ScreenText().find(pc_utf8(page[1])), std::string::npos) << rig.Dump();
  Press(rig, "Esc");
  EXPECT_EQ(Instr(rig), " let 100 5") << rig.Dump();
  Press(rig, "Enter");
  EXPECT_EQ(Instr(rig), " let 101 6") << rig.Dump();
  rig.Kill();
}

}  // namespace
