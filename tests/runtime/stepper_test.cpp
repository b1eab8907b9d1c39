// The step-by-step mode (WTQ) on the rig: the panel over rows 16-25, its
// keys, stop and trace.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "pc/rig.h"
#include "runtime_fixture.h"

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
  EXPECT_EQ(rig.Row(16).substr(0, 33), " Paso a paso: 255.XMP entrada 0 b") << rig.Dump();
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
  EXPECT_EQ(rig.Row(16).substr(0, 22), " Paso a paso: 200.XMP ") << rig.Dump();
  EXPECT_EQ(Instr(rig), " let 103 9") << rig.Dump();
  Press(rig, "Enter");
  Press(rig, "Enter");  // its done; back in 255
  EXPECT_EQ(Instr(rig), " process 200") << rig.Dump();
  EXPECT_EQ(rig.Row(16).substr(0, 22), " Paso a paso: 255.XMP ") << rig.Dump();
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
  EXPECT_EQ(rig.Row(16).substr(0, 31), " Paso a paso: 200.XMP entrada 0") << rig.Dump();
  Press(rig, "e");
  EXPECT_EQ(Instr(rig), " let 104 2") << rig.Dump();
  EXPECT_EQ(rig.Row(16).substr(0, 31), " Paso a paso: 200.XMP entrada 1") << rig.Dump();
  rig.Kill();
}

}  // namespace
