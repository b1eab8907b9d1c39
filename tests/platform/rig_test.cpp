// Whole programs on the rig, and EXEC of a kit program from a machine.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "test_dir.h"

namespace {

using pc::rig::Rig;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(RigChild, DrivesAProgramThroughKeysTimeMouseAndExec) {
  Rig rig;
  ASSERT_TRUE(rig.Launch("rigprobe", {"echo"}, ""));
  ASSERT_TRUE(rig.WaitIdle()) << rig.Dump();
  EXPECT_EQ(Trim(rig.Row(1)), "LISTO") << rig.Dump();
  EXPECT_EQ(rig.AttrAt(1, 1), 0x1F);
  EXPECT_FALSE(rig.CursorVisible());
  EXPECT_EQ(rig.CursorRow(), 2);  // after the empty line written to standard output

  rig.Key("F5");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(Trim(rig.Row(2)), "KEY 3F00") << rig.Dump();

  // The child sees this screen, draws on it and puts a key back that this
  // program reads after it ends.
  rig.Key("c");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(Trim(rig.Row(3)), "HIJO VIO L") << rig.Dump();
  EXPECT_EQ(Trim(rig.Row(4)), "VOLVIO 3") << rig.Dump();
  EXPECT_EQ(Trim(rig.Row(2)), "KEY 1900") << rig.Dump();

  // A hooked timer handler runs only as the test moves the clock.
  rig.Key("t");
  ASSERT_TRUE(rig.WaitIdle());
  rig.AdvanceTicks(9);
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("\xC3\xB1");  // ñ
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(Trim(rig.Row(5)), "TICKS 9 KEY 27A4") << rig.Dump();

  rig.MouseMove(80, 16);
  rig.MouseButtons(1);
  rig.Key("m");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(Trim(rig.Row(6)), "MOUSE 80 16 1") << rig.Dump();

  uint32_t before = rig.Ticks();
  rig.Key("b");  // a beep completes at once in virtual time
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.SoundCount(), 1);
  EXPECT_EQ(rig.Ticks() - before, 7u);

  // Keys beyond the BIOS buffer wait in the rig.
  for (int i = 0; i < 30; ++i) rig.Key("x");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(Trim(rig.Row(2)), "KEY 2D78");

  rig.Key("Esc");
  EXPECT_EQ(rig.ExitCode(), 7);
  EXPECT_TRUE(rig.Ended());
}

TEST(RigChild, RunTimeErrorOfAnAttachedProgramShowsOnTheMachine) {
  Rig rig;
  ASSERT_TRUE(rig.Launch("rigprobe", {"fail"}, "/"));
  EXPECT_EQ(rig.ExitCode(), 2);
  EXPECT_TRUE(rig.Row(1).starts_with("Runtime error 2 at ")) << rig.Dump();
  EXPECT_EQ(rig.Output(), "");  // nothing on Linux's standard output
}

TEST(RigChild, UnknownProgramDoesNotStart) {
  Rig rig;
  EXPECT_FALSE(rig.Launch("nosuchprogram", {}, ""));
}

class ExecTest : public TempDirTest {
 protected:
  void TearDown() override {
    pc::StopMachine();
    TempDirTest::TearDown();
  }
};

TEST_F(ExecTest, KitChildAttachesToTheMachineAndHandsAKeyBack) {
  pc::rig::StartHeadless();
  pc::TextMemory()[0] = 'Q';
  auto r = pc::exec::Run("RIGPROBE.EXE", "child");
  ASSERT_EQ(r.how, pc::exec::Ending::kExited);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(Trim(pc::rig::Row(3)), "HIJO VIO Q");
  EXPECT_EQ(pc::ReadKey(), 0x1900);
}

TEST_F(ExecTest, InProcessRigAnswersAChildWaitingForKeys) {
  int waits = 0;
  pc::rig::StartHeadless([&] {
    ++waits;
    if (pc::rig::Row(1).starts_with("LISTO")) pc::rig::PushKeys({"F1", "Esc"});
  });
  auto r = pc::exec::Run("rigprobe", "echo");
  EXPECT_EQ(r.exit_code, 7);
  EXPECT_EQ(Trim(pc::rig::Row(2)), "KEY 011B");
  EXPECT_GE(waits, 1);
  // A child that waits with nothing to come fails the test instead of hanging.
  pc::rig::SetOnWait(nullptr);
  EXPECT_THROW(pc::exec::Run("rigprobe", "echo"), std::runtime_error);
}

TEST_F(ExecTest, FindsProgramsInTheCurrentDirectoryFirst) {
  WriteRaw("tester", "#!/bin/sh\nexit 42\n");
  chmod("tester", 0755);
  WriteRaw("noexec.exe", "data");
  bool kit = true;
  EXPECT_NE(pc::exec::FindProgram("TESTER.EXE", &kit), "");
  EXPECT_FALSE(kit);
  auto r = pc::exec::Run("TESTER.EXE", " QTW");
  EXPECT_EQ(r.how, pc::exec::Ending::kExited);
  EXPECT_EQ(r.exit_code, 42);
  EXPECT_NE(pc::exec::FindProgram("RIGPROBE.EXE", &kit), "");
  EXPECT_TRUE(kit);
  EXPECT_EQ(pc::exec::Run("NOEXEC.EXE", "").error, 2);
  EXPECT_EQ(pc::exec::Run("MISSING.EXE", "").how, pc::exec::Ending::kNotStarted);
}

TEST_F(ExecTest, CommandTailIsSplitIntoWordsWithoutAShell) {
  WriteRaw("show", "#!/bin/sh\nprintf '%s|' \"$@\" > args.txt\necho visible\nexit $#\n");
  chmod("show", 0755);
  auto r = pc::exec::Run("SHOW", " uno  $(dos) ;tres", {.output_to_nul = true, .directory = ""});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(ReadRaw("args.txt"), "uno|$(dos)|;tres|");
  mkdir("adv", 0755);
  r = pc::exec::Run("SHOW", "a", {.output_to_nul = true, .directory = "ADV"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(ReadRaw("adv/args.txt"), "a|");
  // The program is looked for in the child's directory first: ADV's tester.
  WriteRaw("adv/tester", "#!/bin/sh\nexit 9\n");
  chmod("adv/tester", 0755);
  EXPECT_EQ(pc::exec::Run("TESTER.EXE", "", {.output_to_nul = false, .directory = "ADV"}).exit_code, 9);
  EXPECT_EQ(pc::exec::Run("TESTER.EXE", "", {.output_to_nul = false, .directory = "NOADV"}).error, 3);
}

TEST_F(ExecTest, ChildThatCrashesEndsBySignal) {
  WriteRaw("crash", "#!/bin/sh\nkill -SEGV $$\n");
  chmod("crash", 0755);
  auto r = pc::exec::Run("CRASH.EXE", "");
  EXPECT_EQ(r.how, pc::exec::Ending::kSignalled);
  EXPECT_EQ(r.signal, SIGSEGV);
}

TEST_F(ExecTest, CommandInterpreterRunsOnPurpose) {
  auto r = pc::exec::RunCommand("exit 5");
  EXPECT_EQ(r.how, pc::exec::Ending::kExited);
  EXPECT_EQ(r.exit_code, 5);
}

}  // namespace
