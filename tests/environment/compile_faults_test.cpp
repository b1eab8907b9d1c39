// Compilers that die, leave a broken record, cannot write or cannot be
// started, and menu programs that cannot be started: never a success, never
// a source marked compiled, always a message naming the program.
#include <sys/stat.h>

#include <filesystem>
#include <functional>

#include "env_fixture.h"
#include "pc/dos.h"

namespace {

namespace fs = std::filesystem;
namespace rig = pc::rig;

class CompileFaultTest : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    vxr::SetProgramStarter(nullptr);  // the real EXEC, on the stand-ins below
    for (const char* f : {"A.MAC", "L.DEF", "1.VXR"}) WriteRaw(dir_ + "/" + f, "x");
    fs::create_directory(dir_ + "/ADV");
    // Started instead of the built-in editor when a compile goes wrong.
    Script("edvxr", "touch EDITED");
  }
  // A stand-in program in the project directory, where EXEC looks first.
  void Script(const std::string& name, const std::string& body) {
    WriteRaw(dir_ + "/" + name, "#!/bin/sh\n" + body + "\n");
    fs::permissions(dir_ + "/" + name, fs::perms::owner_all);
  }
  static uint8_t Attributes(const std::string& name) {
    uint8_t a = 0xFF;
    pc::dos::GetAttributes(name, &a);
    return a;
  }
  // F9, then the box's row as shown; returns what row 12 held.
  std::string CompileAndReadBox(const std::function<void()>& before = {},
                                const std::function<void()>& after = {}) {
    std::string box;
    RunWith({Keys({"Enter"}),
             [&] {
               if (before) before();
               rig::PushKey("F9");
             },
             [&] {
               box = rig::Row(12);
               rig::PushKey("x");
             },
             [&] {
               if (after) after();
               EXPECT_EQ(rig::CharAt(30, 8), rig::CharAt(30, 9));  // no compile box left
               rig::PushKey("Alt-X");
             }});
    EXPECT_EQ(left_over_, 0u);
    return box;
  }
  // The macros, when their phase had finished, are the only sources compiled.
  void ExpectNothingCompiled(bool macros_done = false) {
    EXPECT_EQ(Attributes("A.MAC"), macros_done ? 0 : 0x20);
    for (const char* f : {"L.DEF", "1.VXR"}) EXPECT_EQ(Attributes(f), 0x20) << f;
    EXPECT_FALSE(fs::exists(dir_ + "/ERROR.TMP"));
    EXPECT_FALSE(fs::exists(dir_ + "/EDITED"));
  }
};

TEST_F(CompileFaultTest, ACompilerThatDoesNotFinishIsNeverASuccess) {
  const char* kRecordOfVxk = "printf 'x%.0s' $(seq 98) > ERROR.TMP";
  struct Case {
    const char* vxk;
    const char* modo2;
    const char* box;
  } cases[] = {
      {"kill -9 $$", "", "VXK.EXE NO TERMINO: INTERRUMPIDO"},
      {": > ERROR.TMP; kill -9 $$", "", "VXK.EXE NO TERMINO: INTERRUMPIDO"},
      {": > ERROR.TMP", "", "VXK.EXE NO TERMINO"},
      {"printf 'short' > ERROR.TMP", "", "VXK.EXE NO TERMINO"},
      {"exit 3", "", "VXK.EXE NO TERMINO (CODIGO 3)"},
      {"exit 0", "kill -9 $$", "MODO2.OVR NO TERMINO: INTERRUMPIDO"},
      {"exit 0", "printf 'x%.0s' $(seq 84) > ERROR.TMP", "MODO2.OVR NO TERMINO"},
      {"exit 0", "exit 1", "MODO2.OVR NO TERMINO (CODIGO 1)"},
      {kRecordOfVxk, "", nullptr},  // a whole record is a source error: the editor opens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vxk + std::string(" / ") + c.modo2);
    for (const char* f : {"A.MAC", "L.DEF", "1.VXR"}) pc::dos::SetAttributes(f, 0x20);
    fs::remove(dir_ + "/EDITED");
    Script("vxk", c.vxk);
    Script("modo2", c.modo2);
    rig::StartHeadless();
    if (c.box == nullptr) {
      RunWith({Keys({"Enter"}), Keys({"F9"}), Keys({"Alt-X"})});
      EXPECT_TRUE(fs::exists(dir_ + "/EDITED"));
      continue;
    }
    std::string row = CompileAndReadBox();
    EXPECT_NE(row.find(std::string(" ") + c.box + " "), std::string::npos) << row;
    ExpectNothingCompiled(*c.modo2 != 0);
  }
}

TEST_F(CompileFaultTest, AReadOnlyProjectOrAdvIsToldAndNothingCounts) {
  Script("vxk", "exit 0");
  std::string row = CompileAndReadBox([&] { chmod(dir_.c_str(), 0555); },
                                      [&] { chmod(dir_.c_str(), 0755); });
  EXPECT_NE(row.find(" NO SE PUEDE CREAR VXK.TMP: DISCO PROTEGIDO "), std::string::npos) << row;
  ExpectNothingCompiled();

  // A compiler that cannot write its outputs in ADV ends with a status.
  Script("vxk", "exit 1");
  rig::StartHeadless();
  std::string adv = dir_ + "/ADV";
  row = CompileAndReadBox([&] { chmod(adv.c_str(), 0555); }, [&] { chmod(adv.c_str(), 0755); });
  EXPECT_NE(row.find(" VXK.EXE NO TERMINO: DISCO PROTEGIDO "), std::string::npos) << row;
  ExpectNothingCompiled();
}

TEST_F(CompileFaultTest, AFullDiskIsNamed) {
  Script("vxk", ": > ERROR.TMP");
  // Measured full only once the run has started, past its own space checks.
  std::string row = CompileAndReadBox([] { vxr::SetFreeSpaceProbe([]() -> uint64_t { return 0; }); });
  EXPECT_NE(row.find(" VXK.EXE NO TERMINO: DISCO LLENO "), std::string::npos) << row;
  ExpectNothingCompiled();
}

vxr::ProgramRun NoneStarts(std::string_view program, std::string_view cmd, std::string_view dir) {
  RecordStart(program, cmd, dir);
  if (program == "VXK.EXE") return {true, 0, 0};
  return {false, 0, program == "KEY.EXE" ? pc::dos::kAccessDenied : pc::dos::kFileNotFound};
}

TEST_F(CompileFaultTest, AMissingDefinitionsCompilerStopsThePhase) {
  vxr::SetProgramStarter(NoneStarts);
  std::string row = CompileAndReadBox();
  EXPECT_NE(row.find(" NO SE ENCUENTRA MODO2.OVR "), std::string::npos) << row;
  ASSERT_EQ(g_started.size(), 2u);  // the processes phase never ran
  EXPECT_EQ(g_started[1].program, "MODO2.OVR");
  EXPECT_EQ(Attributes("A.MAC"), 0);  // the macros did compile
  EXPECT_EQ(Attributes("L.DEF"), 0x20);
  EXPECT_EQ(Attributes("1.VXR"), 0x20);
}

TEST_F(CompileFaultTest, AMenuProgramThatCannotStartIsNamed) {
  for (const char* f : {"A.MAC", "L.DEF", "1.VXR"}) pc::dos::SetAttributes(f, 0);
  vxr::SetProgramStarter(NoneStarts);
  struct Case {
    std::vector<std::string> keys;
    const char* box;
  } cases[] = {
      {{"u", "i"}, "NO SE ENCUENTRA ICON.EXE"},
      {{"u", "k"}, "NO SE PUEDE EJECUTAR KEY.EXE"},
      {{"u", "p"}, "NO SE ENCUENTRA PAUTAS.EXE"},
      {{"u", "g"}, "NO SE ENCUENTRA GRAB.EXE"},
      {{"u", "c", "1", "Enter"}, "NO SE ENCUENTRA GLIFOS.EXE"},
      {{"s", "s"}, "NO SE ENCUENTRA VIDSEL.EXE"},
      {{"t", "n"}, "NO SE ENCUENTRA TESTER.EXE"},
      {{"Alt-L"}, "NO SE ENCUENTRA EDVXR.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    rig::StartHeadless();
    std::string row;
    RunWith({Keys({"Enter"}),
             [&] {
               for (const std::string& k : c.keys) rig::PushKey(k);
             },
             [&] {
               row = rig::Row(12);
               rig::PushKey("x");
             },
             Keys({"Alt-X"})});
    EXPECT_EQ(left_over_, 0u);
    EXPECT_NE(row.find(std::string(" ") + c.box + " "), std::string::npos) << row;
  }
}

// The real EXEC: a program found nowhere.
TEST_F(CompileFaultTest, AnOutsideProgramFoundNowhereIsNamed) {
  std::string row;
  RunWith({Keys({"Enter"}), Keys({"u", "i"}),
           [&] {
             row = rig::Row(12);
             rig::PushKey("x");
           },
           Keys({"Alt-X"})});
  EXPECT_EQ(left_over_, 0u);
  EXPECT_NE(row.find(" NO SE ENCUENTRA ICON.EXE "), std::string::npos) << row;
}

}  // namespace
