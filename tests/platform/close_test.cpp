// Closing the window: a request the program answers at its command keys,
// handed on to the program that started it, and the end at once when it is
// asked twice or nobody looks at it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../platform/src/machine_state.h"
#include "pc/machine.h"
#include "pc/rig.h"

namespace {

using pc::rig::Rig;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST(CloseRequest, RulesOfTheMachineField) {
  using namespace pc::internal;
  MachineMap map = MakeMachine(true);
  ASSERT_NE(map.state, nullptr);
  MachineState* m = map.state;
  const uint64_t t = 100000;
  EXPECT_FALSE(CloseOverdue(m, t + kCloseAnswerMs * 10));  // nothing asked
  uint32_t events = m->event_seq.load();
  EXPECT_TRUE(RequestClose(m, t, true));
  EXPECT_NE(m->event_seq.load(), events);  // a waiting program wakes
  EXPECT_EQ(m->close_state.load(), kClosePending);
  struct {
    uint64_t now;
    bool overdue;
  } const times[] = {{t - 5, false}, {t, false}, {t + kCloseAnswerMs - 1, false}, {t + kCloseAnswerMs, true}};
  for (const auto& c : times) EXPECT_EQ(CloseOverdue(m, c.now), c.overdue) << c.now - t;
  // A second request while the first is pending or answered ends the run.
  EXPECT_FALSE(RequestClose(m, t + 1, true));
  m->close_state.store(kCloseAnswering);
  EXPECT_FALSE(CloseOverdue(m, t + kCloseAnswerMs * 10));  // the program answers
  EXPECT_FALSE(RequestClose(m, t + 2, true));
  ForceClose(m);
  EXPECT_EQ(m->close_state.load(), kCloseForced);
  EXPECT_FALSE(RequestClose(m, t + 3, true));
  FreeMachine(&map);
}

class CloseProbe : public ::testing::Test {
 protected:
  bool Start(const char* mode = "close") { return rig_.Launch("rigprobe", {mode}, "") && rig_.WaitIdle(); }
  void Idle() { ASSERT_TRUE(rig_.WaitIdle()) << rig_.Dump(); }
  std::string Row(int n) { return Trim(rig_.Row(n)); }
  Rig rig_;
};

TEST_F(CloseProbe, NothingUnsavedEndsByTheProgramsOwnWayOut) {
  ASSERT_TRUE(Start());
  rig_.Close();
  EXPECT_EQ(rig_.ExitCode(), 5);  // its quit path, not the forced end (0)
}

TEST_F(CloseProbe, ProgramThatReadsNoCloseKeyEndsAtItsKeyWait) {
  ASSERT_TRUE(Start("echo"));
  rig_.Close();
  EXPECT_EQ(rig_.ExitCode(), 0);
}

// With work typed, the request is a question; "no" keeps everything and a
// later close asks again; a second close while asked ends at once.
TEST_F(CloseProbe, UnsavedWorkIsAskedAbout) {
  struct Case {
    const char* name;
    std::vector<std::string> steps;  // "close" or a key
    int exit_code;
  } const cases[] = {
      {"yes", {"close", "s"}, 6},
      {"no, then yes", {"close", "n", "close", "s"}, 6},
      {"closed twice", {"close", "close"}, 0},
      {"no, then closed twice", {"close", "n", "close", "close"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    ASSERT_TRUE(rig.Launch("rigprobe", {"close"}, ""));
    rig.Key("a");
    ASSERT_TRUE(rig.WaitIdle());
    ASSERT_EQ(Trim(rig.Row(3)), "CAMBIOS");
    for (const std::string& step : c.steps) {
      ASSERT_FALSE(rig.Ended()) << "before " << step << "\n" << rig.Dump();
      if (step == "close") {
        rig.Close();
      } else {
        rig.Key(step);
      }
      ASSERT_TRUE(rig.WaitIdle());
      if (!rig.Ended() && step == "close") {
        EXPECT_EQ(Trim(rig.Row(2)), "SALIR? (S/N)") << rig.Dump();
      }
      if (!rig.Ended() && step == "n") {
        EXPECT_EQ(Trim(rig.Row(3)), "CAMBIOS");
      }
    }
    EXPECT_EQ(rig.ExitCode(), c.exit_code);
  }
}

// Keys typed before the close are read before it, keys typed after it after.
TEST_F(CloseProbe, CloseTakesItsPlaceAmongTypedKeys) {
  ASSERT_TRUE(Start());
  rig_.Key("a");
  rig_.Close();
  rig_.Key("s");
  EXPECT_EQ(rig_.ExitCode(), 6) << rig_.Dump();  // "a" made work, "s" answered the question
}

TEST_F(CloseProbe, RequestMadeInABoxWaitsForTheCommandKeys) {
  ASSERT_TRUE(Start());
  rig_.Keys({"a", "b"});
  Idle();
  ASSERT_EQ(Row(3), "CAJA");
  rig_.Close();
  Idle();
  EXPECT_FALSE(rig_.Ended());
  EXPECT_EQ(Row(3), "CAJA");
  EXPECT_EQ(Row(2), "");
  rig_.Key("Enter");  // the box closes; back at its keys the program asks
  Idle();
  EXPECT_EQ(Row(2), "SALIR? (S/N)");
  rig_.Key("s");
  EXPECT_EQ(rig_.ExitCode(), 6);
}

// The program started with EXEC answers first; when it ends, the one that
// started it closes in turn. A child that says no keeps both.
TEST_F(CloseProbe, ChildAnswersAndHandsTheRequestOn) {
  struct Case {
    const char* name;
    const char* start;                // the parent's key that starts the child
    std::vector<std::string> before;  // keys for the child before the close
    std::vector<std::string> answer;  // keys after it
  } const cases[] = {
      {"child with nothing unsaved", "x", {}, {}},
      {"child asks, yes", "x", {"a"}, {"s"}},
      {"child that reads no close key", "e", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    ASSERT_TRUE(rig.Launch("rigprobe", {"close"}, ""));
    rig.Key(c.start);
    for (const std::string& k : c.before) rig.Key(k);
    ASSERT_TRUE(rig.WaitIdle());
    ASSERT_EQ(Trim(rig.Row(4)), "");  // the child runs
    rig.Close();
    for (const std::string& k : c.answer) {
      ASSERT_TRUE(rig.WaitIdle());
      ASSERT_EQ(Trim(rig.Row(2)), "SALIR? (S/N)") << rig.Dump();
      rig.Key(k);
    }
    EXPECT_EQ(rig.ExitCode(), 5) << rig.Dump();
  }

  ASSERT_TRUE(Start());
  rig_.Keys({"x", "a"});
  Idle();
  rig_.Close();
  Idle();
  ASSERT_EQ(Row(2), "SALIR? (S/N)");
  rig_.Key("n");
  Idle();
  EXPECT_FALSE(rig_.Ended());
  EXPECT_EQ(Row(4), "");  // still the child
  EXPECT_EQ(Row(3), "CAMBIOS");
}

}  // namespace
