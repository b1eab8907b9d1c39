// Whatever thread compiles a source, and whenever it finishes, a run leaves
// what a run on one thread leaves. Each schedule is forced, not hoped for:
// the threads are told who compiles which source of a stretch.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "random_project.h"
#include "test_dir.h"

namespace {

using vxk::Turn;
using vxk_random::Mode;

struct Schedule {
  const char* what;
  unsigned threads;
  std::function<Turn(size_t)> turns;
};

const std::vector<Schedule>& Schedules() {
  static const std::vector<Schedule> schedules = {
      {"left to timing, 2 threads", 2, {}},
      {"left to timing, 4 threads", 4, {}},
      {"every source on another thread", 2, [](size_t) { return Turn::kWorker; }},
      {"every source on other threads, 3", 3, [](size_t) { return Turn::kWorker; }},
      {"every source on the run's thread", 2, [](size_t) { return Turn::kInPlace; }},
      {"each hand-over late, the next compiled aside", 2,
       [](size_t i) { return i % 2 ? Turn::kRunAside : Turn::kWorkerLate; }},
      {"the same, shifted by one", 3, [](size_t i) { return i % 2 ? Turn::kWorkerLate : Turn::kRunAside; }},
      {"in place and on other threads by turns", 2,
       [](size_t i) { return i % 3 == 0 ? Turn::kInPlace : Turn::kWorker; }},
  };
  return schedules;
}

const char* Name(Mode mode) {
  return mode == Mode::kEnvironment ? "environment" : mode == Mode::kShell ? "shell" : "shell --all";
}

class ScheduleTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    table_ = ReadRaw(vxk_test::ShippedTablePath());
    ASSERT_FALSE(table_.empty()) << "the build makes " << vxk_test::ShippedTablePath();
  }
  std::string table_;
};

// A macro after a stretch of processes reads the local constants of the
// last process compiled before it, here one whose name is spelt with
// accents in a UTF-8 source; an empty macro stands between them.
TEST_F(ScheduleTest, MacroAfterAStretchSeesTheLastProcessConstants) {
  vxk_random::Project p;
  p.files["C.DAT"] = "puntos = 30\r\n";
  auto process = [](int n) {
    return "\\P" + std::to_string(n) + "\r\n#otra = " + std::to_string(n) + "\r\n-coger *\r\n  let 1 otra\r\n  done\r\n";
  };
  p.files["74.VXR"] = process(74);
  p.files["126.VXR"] = process(126);
  p.files["149.VXR"] = "\\P149\r\n#\xC3\x91" "aFl\xC3\xA1p\xC3\xA1HIal\xC3\xA9Sme=129\r\n-coger *\r\n  done\r\n";
  p.files["EMPTY.MAC"] = "";
  p.files["Z6NN.MAC"] = "plus 1 2\r\nlet 3 \xC3\xB1" "aflapahialesme\r\n";
  p.list = {"74.VXR", "126.VXR", "149.VXR", "EMPTY.MAC", "Z6NN.MAC"};
  const vxk_random::Outcome one = vxk_random::Compile(p, table_, Mode::kEnvironment, 1);
  ASSERT_EQ(one.code, 0);
  ASSERT_FALSE(one.files.contains("./ERROR.TMP")) << one.files.at("./ERROR.TMP").substr(1);
  // Each process leaves its line map, compared below with the rest.
  EXPECT_TRUE(one.files.contains("./ADV/149.LIN"));
  // let 3 129: the constant's value is in the macro.
  EXPECT_NE(one.files.at("./Z6NN.MCP").find(std::string("\x9B\x00\x00\x03\x00\x81", 6)), std::string::npos);
  for (Mode mode : {Mode::kEnvironment, Mode::kShell, Mode::kShellAll}) {
    const vxk_random::Outcome reference = vxk_random::Compile(p, table_, mode, 1);
    for (const Schedule& s : Schedules()) {
      for (int again = 0; again < 2; ++again) {
        const vxk_random::Outcome o = vxk_random::Compile(p, table_, mode, s.threads, s.turns);
        EXPECT_EQ(vxk_random::Difference(reference, o), "") << Name(mode) << ", " << s.what;
      }
    }
  }
}

// Random projects in every mode and schedule, and in a schedule of their
// own drawn source by source.
TEST_F(ScheduleTest, RandomProjectsCompileAsOnOneThread) {
  int failed_runs = 0, compiled_runs = 0;
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    vxk_random::Choices c(seed);
    const vxk_random::Project p = vxk_random::Generate(c, 12);
    std::vector<Turn> drawn;
    for (size_t i = 0; i < p.list.size(); ++i) drawn.push_back(static_cast<Turn>(c.Pick(5)));
    std::vector<Schedule> schedules = Schedules();
    schedules.push_back({"drawn for the project", 2 + c.Pick(3), [drawn](size_t i) { return drawn[i]; }});
    for (Mode mode : {Mode::kEnvironment, Mode::kShell, Mode::kShellAll}) {
      const vxk_random::Outcome reference = vxk_random::Compile(p, table_, mode, 1);
      const bool failed = reference.files.contains("./ERROR.TMP") || !reference.report.empty();
      (failed ? failed_runs : compiled_runs)++;
      for (const Schedule& s : schedules) {
        const vxk_random::Outcome o = vxk_random::Compile(p, table_, mode, s.threads, s.turns);
        EXPECT_EQ(vxk_random::Difference(reference, o), "") << "seed " << seed << ", " << Name(mode) << ", " << s.what;
      }
    }
  }
  // The projects meet both ends of a run: some compile whole, some stop at
  // an error.
  EXPECT_GT(failed_runs, 5);
  EXPECT_GT(compiled_runs, 5);
}

}  // namespace
