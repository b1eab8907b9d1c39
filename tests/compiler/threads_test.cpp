// A project of many processes compiled by one run on one thread and on
// several: every file byte for byte, which outputs kept their old file, the
// error record, the shell's lines, what is marked compiled and the exit code
// must be the same; and each case's own outcome is checked as well.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "compile_fixture.h"
#include "random_project.h"
#include "driver.h"
#include "pc/dos.h"
#include "workers.h"

namespace fs = std::filesystem;

namespace {

using vxk_test::WordRecord;

using vxk_random::kStages;
using vxk_random::Mode;
using vxk_random::Outcome;

// Filled by Report, which vxk::RunShell is given as its line callback: every line is appended and
// true is always answered. The test that calls RunShell directly clears it before each run.
std::vector<std::string> g_report;
bool Report(std::string_view line) {
  g_report.emplace_back(line);
  return true;
}

// Sources as the environment lists them: macros first. 64.VXR after I.VXR
// writes the same text files; E.VXR is empty; B.VXR's compiled file takes
// more than one output block.
std::vector<std::string> SourceNames() {
  std::vector<std::string> names = {"M1.MAC", "M2.MAC", "R.VXR", "I.VXR"};
  for (int n = 1; n <= 20; ++n) names.push_back(std::to_string(n) + ".VXR");
  names.push_back("E.VXR");
  names.push_back("B.VXR");
  for (int n = 21; n <= 40; ++n) names.push_back(std::to_string(n) + ".VXR");
  names.push_back("64.VXR");
  return names;
}

// The text depends only on n. Worked for n = 10: #tope is 10 % 7 = 3, and there are 3 + 10 % 4 = 5
// entries. Entry 0 uses verbs[(10 + 0) % 3], "tomar", with "*", and calls m1 because 10 is a
// multiple of 5.
std::string Process(int n) {
  std::string s = "; proceso " + std::to_string(n) + "\r\n\\Proc" + std::to_string(n) + "\r\n#tope = " +
                  std::to_string(n % 7) + "\r\n\r\n";
  const char* verbs[] = {"coger", "tomar", "abrir"};
  for (int e = 0; e < 3 + n % 4; ++e) {
    // Odd entries take the noun llave and even ones the wildcard, so both forms of entry are
    // compiled.
    s += std::string("-") + verbs[(n + e) % 3] + (e % 2 ? " llave" : " *") + "\r\n";
    s += "  let " + std::to_string(e) + " tope\r\n";
    // m1 only in the first entry of every fifth process. m2, with an argument, comes where (n + e)
    // % 3 == 1, but never in the same entry as m1.
    if (n % 5 == 0 && e == 0) s += "  macro m1\r\n";
    else if ((n + e) % 3 == 1) s += "  macro m2 " + std::to_string(e) + "\r\n";
    s += "  write {Texto " + std::to_string(n) + "." + std::to_string(e) + "}\r\n";
    s += "  jeq f" + std::to_string(e) + " 5 1\r\n  plus 1 puntos\r\n  label f" + std::to_string(e) + "\r\n";
    // Odd entries end with done and even ones with notdone.
    s += e % 2 ? "  done\r\n" : "  notdone\r\n";
  }
  return s;
}

std::string Big() {
  // 12000 identical lines, so that B's compiled output needs more than one output block.
  std::string s = "\\Grande\r\n-coger *\r\n";
  for (int i = 0; i < 12000; ++i) s += "  let 1 2\r\n";
  return s + "  done\r\n";
}

class ThreadsTest : public TempDirTest {
 protected:
  // The project as compiled once before, so there are old outputs.
  void MakeProject() {
    // Same calls this once per thread count, so the directory is emptied first and every run
    // starts from the same files.
    for (const auto& e : fs::directory_iterator(".")) fs::remove_all(e.path());
    fs::create_directory("ADV");
    fs::copy_file(vxk_test::ShippedTablePath(), "ADV/VXR.CON");
    WriteRaw("ADV/V.DAT", WordRecord("coger", 20) + WordRecord("tomar", 20) + WordRecord("abrir", 21));
    WriteRaw("ADV/N.DAT", WordRecord("llave", 5) + WordRecord("puert", 6));
    WriteRaw("ADV/P.DAT", WordRecord("con", 2));
    WriteRaw("C.DAT", "puntos = 30\r\n");
    WriteRaw("M1.MAC", "let 1 @1\r\nplus 2 3\r\n");
    WriteRaw("M2.MAC", "jzero fin 3\r\nlet 2 puntos\r\nlabel fin\r\n");
    WriteRaw("R.VXR", Process(100));
    WriteRaw("I.VXR", "-* *\r\n  write {Entrada}\r\n  notdone\r\n");
    WriteRaw("64.VXR", "-* *\r\n  write {Sesenta y cuatro}\r\n  write {Otra}\r\n  done\r\n");
    WriteRaw("B.VXR", Big());
    WriteRaw("E.VXR", "");
    for (int n = 1; n <= 40; ++n) WriteRaw(std::to_string(n) + ".VXR", Process(n));
    // One environment compile on one thread leaves the old outputs that the untouched checks
    // compare against.
    ASSERT_EQ(Run(Mode::kEnvironment, 1).code, 0);
    ASSERT_FALSE(fs::exists("ERROR.TMP"));
    // Changes after that compile: a macro and some processes, so that they
    // are compiled anew while the others' outputs stay as they are.
    WriteRaw("E.VXR", "");
    // Changing m1 means M1.MCP and every process that calls m1 must be compiled again.
    WriteRaw("M1.MAC", "let 1 @1\r\nplus 2 4\r\nlet 3 5\r\n");
    // A new entry with the noun puerta, whose first five letters are in N.DAT.
    WriteRaw("5.VXR", Process(5) + "-abrir puerta\r\n  done\r\n");
    // 30.VXR now holds the text of process 31, so it differs from what was compiled.
    WriteRaw("30.VXR", Process(31));
  }

  static Outcome Run(Mode mode, unsigned threads) {
    const std::vector<std::string> names = SourceNames();
    // Shell runs set the DOS archive attribute on every listed source first. Environment runs keep
    // the attributes the first compile left.
    if (mode != Mode::kEnvironment)
      for (const std::string& n : names) pc::dos::SetAttributes(n, pc::dos::kArchive);
    return vxk_random::RunList(names, mode, threads);
  }

  // The case on one thread, then on two and three: the same outcome.
  // Answers the outcome on one thread for the case's own checks.
  Outcome Same(Mode mode, const std::function<void()>& change) {
    Outcome one;
    for (unsigned threads : {1u, 2u, 3u}) {
      MakeProject();
      change();
      Outcome o = Run(mode, threads);
      // The one-thread run is the baseline, and the runs on two and three threads are compared
      // with it.
      if (threads == 1) {
        one = o;
        continue;
      }
      EXPECT_EQ(o.code, one.code) << threads << " threads";
      EXPECT_EQ(o.report, one.report) << threads << " threads";
      EXPECT_EQ(o.changed, one.changed) << threads << " threads";
      EXPECT_EQ(o.untouched, one.untouched) << threads << " threads";
      // Files are matched in both directions, so a file written only on one side fails as well as
      // one that differs.
      EXPECT_EQ(o.files.size(), one.files.size()) << threads << " threads";
      for (const auto& [path, bytes] : one.files) {
        auto it = o.files.find(path);
        if (it == o.files.end()) ADD_FAILURE() << path << " missing with " << threads << " threads";
        else EXPECT_TRUE(it->second == bytes) << path << " differs with " << threads << " threads";
      }
      for (const auto& [path, bytes] : o.files)
        if (!one.files.contains(path)) ADD_FAILURE() << path << " only with " << threads << " threads";
    }
    return one;
  }

  static std::string RecordFile(const Outcome& o) {
    auto it = o.files.find("./ERROR.TMP");
    // ERROR.TMP must be exactly 98 bytes. Byte 0 is the length of the name that follows, so
    // "\x05E.VXR" gives "E.VXR". A missing or odd-sized record gives "", which then fails the
    // comparison with the expected name.
    if (it == o.files.end() || it->second.size() != 98) return "";
    return it->second.substr(1, static_cast<uint8_t>(it->second[0]));
  }
  static uint32_t RecordLine(const Outcome& o) {
    const std::string& r = o.files.at("./ERROR.TMP");
    // Bytes 94 and 95 hold the line, low byte first: 0x10 and 0x01 give 272. at() throws when
    // there is no record.
    return static_cast<uint8_t>(r[94]) | static_cast<uint8_t>(r[95]) << 8;
  }
};

const Mode kModes[] = {Mode::kEnvironment, Mode::kShell, Mode::kShellAll};

TEST_F(ThreadsTest, AllGood) {
  for (Mode mode : kModes) {
    Outcome o = Same(mode, [] {});
    EXPECT_EQ(o.code, 0);
    EXPECT_FALSE(o.files.contains("./ERROR.TMP"));
    EXPECT_TRUE(o.report.empty());
    EXPECT_FALSE(o.files.contains("./E.VXR")) << "an empty source is removed";
    // Unchanged sources keep their outputs' files; changed ones do not.
    EXPECT_TRUE(o.untouched.at("./ADV/2.XMP"));
    // 40.VXR calls m1, so its XMP is rewritten (see the macro test), yet its PAK keeps its old
    // file.
    EXPECT_TRUE(o.untouched.at("./ADV/40.PAK"));
    EXPECT_FALSE(o.untouched.at("./ADV/5.XMP"));
    EXPECT_FALSE(o.untouched.at("./ADV/30.XMP"));
    // 64.VXR's texts supersede those of I.VXR.
    EXPECT_EQ(o.files.at("./ADV/64.IDX").size(), 8u);
    // No temporary ~new file may be left over by any run.
    for (const auto& [path, bytes] : o.files) EXPECT_EQ(path.find("~new"), std::string::npos) << path;
    // The shell clears the marks; the environment does, after a run.
    if (mode != Mode::kEnvironment) {
      // In shell modes a compiled source loses its changed mark.
      for (const auto& [name, changed] : o.changed) EXPECT_FALSE(changed) << name << " is marked compiled";
    }
  }
}

TEST_F(ThreadsTest, MacroCompiledInTheRunIsWhatLaterProcessesCopy) {
  for (Mode mode : kModes) {
    Outcome o = Same(mode, [] {});
    const std::string m1 = o.files.at("./M1.MCP");
    ASSERT_FALSE(o.untouched.at("./M1.MCP"));
    // Every fifth process calls m1: each holds the new bytes.
    for (const char* xmp : {"./ADV/10.XMP", "./ADV/25.XMP", "./ADV/40.XMP"}) {
      // Each of these processes calls m1, and the new M1.MCP bytes must appear inside its XMP.
      EXPECT_NE(o.files.at(xmp).find(m1), std::string::npos) << xmp;
      EXPECT_FALSE(o.untouched.at(xmp)) << xmp;
    }
  }
}

struct ErrorCase {
  const char* what;
  // Each pair is a source and the lines appended to it in the change step.
  std::vector<std::pair<std::string, std::string>> broken;  // source, appended lines
  std::string first;                                           // the source the record names
};

TEST_F(ThreadsTest, TheFirstErrorInListOrderWins) {
  // A verb that V.DAT does not list.
  const std::string bad_verb = "-saltar *\r\n  done\r\n";
  const std::string bad_range = "-coger *\r\n  saveat 9\r\n  done\r\n";
  const std::vector<ErrorCase> cases = {
      {"one error in a middle source", {{"20.VXR", bad_verb}}, "20.VXR"},
      {"two errors, the later source's deeper", {{"25.VXR", bad_verb}, {"12.VXR", bad_range}}, "12.VXR"},
      {"an error in the last source", {{"64.VXR", bad_range}}, "64.VXR"},
      {"errors in the big source and after it", {{"B.VXR", bad_range}, {"21.VXR", bad_verb}}, "B.VXR"},
  };
  const std::vector<std::string> names = SourceNames();
  for (const ErrorCase& c : cases) {
    for (Mode mode : kModes) {
      SCOPED_TRACE(std::string(c.what) + (mode == Mode::kEnvironment ? ", environment" : mode == Mode::kShell ? ", shell" : ", shell --all"));
      Outcome o = Same(mode, [&] {
        for (const auto& [name, lines] : c.broken) WriteRaw(name, ReadRaw(name) + lines);
      });
      // The place of a name in the list order, or names.size() when it is not listed.
      auto at = [&](const std::string& name) { return std::find(names.begin(), names.end(), name) - names.begin(); };
      const auto failing = at(c.first);
      if (mode == Mode::kEnvironment) {
        // The environment exits 0 even on an error; the error is told only through ERROR.TMP.
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(RecordFile(o), c.first);
        const std::string source = o.files.at("./" + c.first);
        // Both bad snippets put the faulty line last but one. With N newlines, the failing line is
        // line N - 1 counted from 1.
        EXPECT_EQ(RecordLine(o), std::count(source.begin(), source.end(), '\n') - 1);
      } else {
        EXPECT_EQ(o.code, 1);
        ASSERT_FALSE(o.report.empty());
        EXPECT_EQ(o.report[0].substr(0, c.first.size() + 1), c.first + ":");
        // --all goes on and reports one line per broken source; the plain shell stops at the
        // first.
        EXPECT_EQ(o.report.size(), mode == Mode::kShellAll ? c.broken.size() : 1u);
        for (long i = 0; i < static_cast<long>(names.size()); ++i) {
          bool broken = std::any_of(c.broken.begin(), c.broken.end(), [&](const auto& b) { return b.first == names[i]; });
          // A changed mark left set means not compiled. --all compiles every unbroken source,
          // while the plain shell compiles only those listed before the failing one.
          bool compiled = mode == Mode::kShellAll ? !broken : i < failing;
          EXPECT_EQ(o.changed.at(names[i]), !compiled) << names[i];
        }
      }
      if (mode != Mode::kShellAll) {
        // Nothing after the failing source is placed: 30.VXR changed, its
        // output did not.
        EXPECT_EQ(o.untouched.at("./ADV/30.XMP"), failing < at("30.VXR")) << "30.VXR changed";
        // E.VXR is at place 24, so only a failure after it removes the empty source.
        EXPECT_EQ(o.files.contains("./E.VXR"), failing < at("E.VXR")) << "the empty source is removed only when reached";
      }
    }
  }
}

TEST_F(ThreadsTest, FailedSourceKeepsItsOutputsAsFarAsWritten) {
  // The bad entry follows B's 12000 lines, so B's first block is already compiled when the error
  // is found.
  Outcome o = Same(Mode::kEnvironment, [] { WriteRaw("B.VXR", ReadRaw("B.VXR") + "-coger *\r\n  saveat 9\r\n  done\r\n"); });
  EXPECT_EQ(RecordFile(o), "B.VXR");
  // The blocks written before the error, not the rest of what was compiled.
  const size_t kept = o.files.at("./ADV/B.XMP").size();
  // Only what was written before the error is kept: more than kBlockBytes - 16 bytes and at most
  // kBlockBytes.
  EXPECT_GT(kept, vxk::kBlockBytes - 16);
  EXPECT_LE(kept, vxk::kBlockBytes);
  EXPECT_FALSE(o.untouched.at("./ADV/B.XMP"));
  EXPECT_TRUE(o.untouched.at("./ADV/30.XMP")) << "a later source is not placed";
}

TEST_F(ThreadsTest, OutputThatCannotBeWrittenStopsTheRunAsOnOneThread) {
  for (Mode mode : kModes) {
    Outcome o = Same(mode, [] {
      // 15.VXR must be compiled again, but its XMP is left with no write permission for anyone, so
      // placing it fails.
      WriteRaw("15.VXR", Process(16));
      fs::permissions("ADV/15.XMP", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    });
    if (mode == Mode::kEnvironment) {
      EXPECT_EQ(o.code, vxk::kExitCannotWrite);
      EXPECT_EQ(RecordFile(o), "15.VXR");
    } else {
      EXPECT_EQ(o.code, 1);
      ASSERT_FALSE(o.report.empty());
      // The message names the output by its DOS path.
      EXPECT_NE(o.report[0].find("ADV\\15.XMP"), std::string::npos) << o.report[0];
    }
    EXPECT_TRUE(o.untouched.at("./ADV/15.XMP"));
    EXPECT_TRUE(o.untouched.at("./ADV/15.PAK")) << "none of the source's outputs change";
    EXPECT_FALSE(o.untouched.at("./ADV/5.XMP")) << "the sources before it are placed";
    // Only --all goes on past the failure and places 30.VXR.
    EXPECT_EQ(o.untouched.at("./ADV/30.XMP"), mode != Mode::kShellAll);
  }
}

TEST_F(ThreadsTest, EmptySourceListedTwiceIsMissedTheSecondTime) {
  for (Mode mode : {Mode::kEnvironment, Mode::kShellAll}) {
    Outcome one, two;
    for (unsigned threads : {1u, 2u}) {
      MakeProject();
      // Both listings in one stretch of processes.
      std::vector<std::string> names = {"1.VXR", "E.VXR", "2.VXR", "E.VXR", "3.VXR"};
      std::string list;
      for (const std::string& n : names) list += n + "\r\n";
      WriteRaw("VXK.TMP", list);
      g_report.clear();
      int code = 0;
      if (mode == Mode::kEnvironment) {
        // The first argument is the count of names in VXK.TMP, five here.
        code = vxk::RunCompiler({"5", "QTW"}, kStages, threads);
        (threads == 1 ? one : two).files["record"] = ReadRaw("ERROR.TMP");
      } else {
        // RunShell takes the switch as the first of its names.
        names.insert(names.begin(), "--all");
        code = vxk::RunShell(names, kStages, &Report, threads);
        (threads == 1 ? one : two).report = g_report;
      }
      (threads == 1 ? one : two).code = code;
    }
    EXPECT_EQ(one, two);
    // The record starts with the name's length byte, 5, followed by the name.
    if (mode == Mode::kEnvironment) EXPECT_EQ(one.files["record"].substr(0, 6), "\x05" "E.VXR");
    else EXPECT_EQ(one.report, std::vector<std::string>{"E.VXR: No se encuentra el fichero E.VXR"});
  }
}

TEST(StretchTest, ConsecutiveProcessSourcesEachNamedOnce) {
  struct Case {
    std::vector<std::string> names;
    size_t begin, end;
  };
  // Each case gives the names, the start, and the place where the stretch of process sources must
  // end.
  const Case cases[] = {
      {{"1.VXR", "2.vxr", "R.VXR", "64.VXR", "ABCDEFGH.VXR", "A_1.VXR"}, 0, 6},
      {{"M.MAC", "1.VXR", "2.VXR", "N.MAC", "3.VXR"}, 1, 3},  // macros stay in order
      {{"M.MAC", "1.VXR"}, 0, 0},
      {{"1.VXR", "2.VXR", "1.vxr", "3.VXR"}, 0, 2},       // the second listing of 1.VXR
      {{"1.VXR", "2.VXR", "1.vxr", "3.VXR"}, 2, 4},       // a stretch from it on
      {{"1.VXR", "ABCDEFGHI.VXR"}, 0, 1},                 // cut to 8.3, it could be another's
      {{"1.VXR", "A B.VXR", "2.VXR"}, 0, 1},
      {{"1.VXR", "X.VXR.BAK", "2.VXR"}, 0, 1},
      {{"1.VXR", "..\\2.VXR"}, 0, 1},
      {{"1.VXR", "ADV\\2.VXR"}, 0, 1},
      {{"1.VXR", ".VXR"}, 0, 1},
      {{"1.VXR", "2.VXRX"}, 0, 1},
      {{"1.VXR", "\x80.VXR"}, 0, 1},
      {{"1.VXR", "2.VXR"}, 2, 2},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& n : c.names) shown += n + " ";
    EXPECT_EQ(vxk::StretchEnd(c.names, c.begin, c.names.size()), c.end) << shown << "from " << c.begin;
  }
  // The end given bounds it.
  const std::vector<std::string> names = {"1.VXR", "2.VXR", "3.VXR"};
  // The third argument caps the result below the list's own end.
  EXPECT_EQ(vxk::StretchEnd(names, 0, 2), 2u);
}

}  // namespace
