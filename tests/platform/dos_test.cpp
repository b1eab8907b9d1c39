#include "pc/dos.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "pc/textfile.h"
#include "pc/host_file.h"
#include "test_dir.h"

namespace fs = std::filesystem;
using namespace pc::dos;

namespace {

class DosTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("adv");
    WriteRaw("adv/w.dat", "window");
    WriteRaw("C.DAT", "consts");
    fs::create_directory("Sub");
    WriteRaw("Sub/MiX.Txt", "mixed");
  }
  uint8_t Attr(const char* name) {
    uint8_t a = 0xFF;
    EXPECT_EQ(GetAttributes(name, &a), kOk) << name;
    return a;
  }
};

TEST_F(DosTest, ResolvesEveryComponentWithoutCase) {
  struct Case {
    const char* dos;
    int err;
    const char* linux_path;
  } cases[] = {
      {"ADV\\W.DAT", kOk, "adv/w.dat"},
      {"adv/w.dat", kOk, "adv/w.dat"},
      {"C:ADV\\W.DAT", kOk, "adv/w.dat"},
      {"c.dat", kOk, "C.DAT"},
      {"SUB\\mix.TXT", kOk, "Sub/MiX.Txt"},
      {".\\ADV\\W.DAT", kOk, "./adv/w.dat"},
      {"ADV\\..\\C.DAT", kOk, "adv/../C.DAT"},
      {"ADV\\NONE.DAT", kFileNotFound, ""},
      {"NODIR\\W.DAT", kPathNotFound, ""},
      {"C.DAT\\W.DAT", kPathNotFound, ""},  // a file used as a directory
      {"", kFileNotFound, ""},
      {"BAD|NAME.DAT", kFileNotFound, ""},
      {"BAD|DIR\\X.DAT", kPathNotFound, ""},
      {"A.B.C", kFileNotFound, ""},
      // Blanks padding a name or its part before the extension are no part of it.
      {"C.DAT      ", kOk, "C.DAT"},
      {"C     .DAT", kOk, "C.DAT"},
      {"ADV\\W  .DAT  ", kOk, "adv/w.dat"},
      {"ADV   \\W.DAT", kOk, "adv/w.dat"},
      {"C.D AT", kFileNotFound, ""},
      {"      ", kFileNotFound, ""},
  };
  // The same answers from the disk and from a run's listing cache.
  for (bool cached : {false, true}) {
    CacheDirectoryListings(cached);
    for (const auto& c : cases) {
      std::string path;
      EXPECT_EQ(Resolve(c.dos, true, &path), c.err) << c.dos << (cached ? ", cached" : "");
      if (c.err == kOk) {
        EXPECT_EQ(path, c.linux_path) << c.dos << (cached ? ", cached" : "");
      }
    }
  }
  CacheDirectoryListings(false);
}

TEST_F(DosTest, CachedListingsFollowTheProgramsOwnChanges) {
  CacheDirectoryListings(true);
  std::string path;
  ASSERT_EQ(Resolve("ADV\\W.DAT", true, &path), kOk);  // the listing is read
  File f;
  ASSERT_EQ(Create("ADV\\NEW.DAT", &f), kOk);
  f.Close();
  EXPECT_EQ(Resolve("adv\\new.dat", true, &path), kOk);
  EXPECT_EQ(path, "adv/NEW.DAT");
  ASSERT_EQ(Rename("ADV\\NEW.DAT", "ADV\\OTRO.DAT"), kOk);
  EXPECT_EQ(Resolve("ADV\\NEW.DAT", true, &path), kFileNotFound);
  EXPECT_EQ(Resolve("ADV\\OTRO.DAT", true, &path), kOk);
  ASSERT_EQ(Delete("ADV\\OTRO.DAT"), kOk);
  EXPECT_EQ(Resolve("ADV\\OTRO.DAT", true, &path), kFileNotFound);
  ASSERT_EQ(MakeDirectory("ADV\\DIR"), kOk);
  EXPECT_EQ(Resolve("ADV\\DIR\\X.DAT", false, &path), kOk);
  EXPECT_EQ(path, "adv/DIR/X.DAT");
  StagedFile staged;
  ASSERT_EQ(staged.Create("ADV\\STAGED.DAT"), kOk);
  ASSERT_EQ(staged.file().Write("s", 1), kOk);
  ASSERT_EQ(staged.Commit(StagedFile::Sync::kLater), kOk);
  EXPECT_EQ(Resolve("ADV\\STAGED.DAT", true, &path), kOk);
  // Another program's file is not seen while the listing is kept: the
  // reason the cache is only for a run that alone changes the project.
  WriteRaw("adv/outside.dat", "x");
  EXPECT_EQ(Resolve("ADV\\OUTSIDE.DAT", true, &path), kFileNotFound);
  CacheDirectoryListings(false);
  EXPECT_EQ(Resolve("ADV\\OUTSIDE.DAT", true, &path), kOk);
}

TEST_F(DosTest, OpenedSizeComesWithTheOpen) {
  File f;
  ASSERT_EQ(Open("C.DAT", Access::kRead, &f), kOk);
  EXPECT_EQ(f.OpenedSize(), 6);
  f.Close();
  EXPECT_EQ(f.OpenedSize(), -1);
}

TEST_F(DosTest, StagedFileClosedNowCommittedLater) {
  WriteRaw("OUT.DAT", "old");
  StagedFile staged;
  ASSERT_EQ(staged.Create("OUT.DAT"), kOk);
  ASSERT_EQ(staged.file().Write("new bytes", 9), kOk);
  ASSERT_EQ(staged.CloseData(), kOk);
  EXPECT_EQ(ReadRaw("OUT.DAT"), "old");
  File back;
  ASSERT_EQ(staged.OpenStaged(&back), kOk);
  char buf[16] = {};
  ASSERT_EQ(back.ReadExact(buf, 9), kOk);
  EXPECT_EQ(std::string(buf, 9), "new bytes");
  EXPECT_EQ(FlushDisk(), kOk);
  ASSERT_EQ(staged.Commit(StagedFile::Sync::kLater), kOk);
  EXPECT_EQ(ReadRaw("OUT.DAT"), "new bytes");
  for (const auto& e : fs::directory_iterator(".")) EXPECT_EQ(e.path().string().find(".~"), std::string::npos);
}

TEST_F(DosTest, NamesLongerThanEightThreeAreCutAsDosCutThem) {
  File f;
  ASSERT_EQ(Create("LONGFILENAME.TEXT", &f), kOk);
  f.Close();
  EXPECT_TRUE(fs::exists("LONGFILE.TEX"));
  EXPECT_TRUE(FileExists("longfilenameXYZ.texas"));
  // A long Linux name is invisible to DOS, not cut to fit, unless it is
  // given exactly (Linux paths such as TEMP's).
  WriteRaw("averyverylongname.dat", "x");
  EXPECT_FALSE(FileExists("AVERYVER.DAT"));
  EXPECT_FALSE(FileExists("AVERYVERYLONGNAME.DAT"));
  EXPECT_TRUE(FileExists("averyverylongname.dat"));
  EXPECT_TRUE(FileExists(dir_ + "\\averyverylongname.dat"));
  EXPECT_TRUE(FileExists("C:" + dir_ + "/ADV\\W.DAT"));
  EXPECT_EQ(CanonicalName("adv\\longfilename.text"), "ADV\\LONGFILE.TEX");
  EXPECT_EQ(CanonicalName("a<b.txt"), "");
}

// Names already in DOS form and names that need the full rules (cut, a
// drive, padding, a second dot, empty parts) give the DOS form alike.
TEST_F(DosTest, CanonicalNamesOfEveryShape) {
  const struct {
    const char* given;
    const char* canonical;
  } cases[] = {
      {"adv\\1.xmp", "ADV\\1.XMP"},       {"M-1_a.Mcp", "M-1_A.MCP"},
      {"12345678.123", "12345678.123"},   {"123456789.XMP", "12345678.XMP"},
      {"A.XMPX", "A.XMP"},                {"A.", "A"},
      {"A..B", ""},                       {"A.B.C", ""},
      {".XMP", ""},                       {"\\ADV\\X", "\\ADV\\X"},
      {"ADV\\\\X", "ADV\\X"},           {"ADV\\", "ADV"},
      {"C:adv\\x", "ADV\\X"},             {"adv/x.dat", "ADV\\X.DAT"},
      {"ABC .XM", "ABC.XM"},              {"\xa4" "and.dat", "\xa5" "AND.DAT"},
      {"A*B", ""},                        {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(CanonicalName(c.given), c.canonical) << c.given;
}

TEST_F(DosTest, NewFilesTakeTheNameAsGiven) {
  File f;
  ASSERT_EQ(Create("ADV\\NewOne.Dat", &f), kOk);
  ASSERT_EQ(f.Write("abc"), kOk);
  f.Close();
  EXPECT_EQ(ReadRaw("adv/NewOne.Dat"), "abc");
  // Creating an existing file under another case truncates that file.
  ASSERT_EQ(Create("adv\\W.DAT", &f), kOk);
  f.Close();
  EXPECT_EQ(ReadRaw("adv/w.dat"), "");
  EXPECT_FALSE(fs::exists("adv/W.DAT"));
  ASSERT_EQ(Create("PADDED  .TXT    ", &f), kOk);
  f.Close();
  EXPECT_TRUE(fs::exists("PADDED.TXT"));
}

TEST_F(DosTest, Cp850NamesMapToUtf8OnLinux) {
  File f;
  ASSERT_EQ(Create("A\xA4O.TXT", &f), kOk);  // AñO
  f.Close();
  EXPECT_TRUE(fs::exists("A\xC3\xB1O.TXT"));
  EXPECT_TRUE(FileExists("a\xA5o.txt"));  // aÑo finds it: DOS folds ñ to Ñ
  FindData fd;
  ASSERT_EQ(FindFirst("*.TXT", 0, &fd), kOk);
  EXPECT_EQ(fd.name, "A\xA5O.TXT");
}

TEST_F(DosTest, HandlesReadWriteSeekSize) {
  File f;
  ASSERT_EQ(Create("DATA.BIN", &f), kOk);
  ASSERT_EQ(f.Write("0123456789"), kOk);
  ASSERT_EQ(f.Seek(4), kOk);
  char buf[4] = {};
  ASSERT_EQ(f.ReadExact(buf, 3), kOk);
  EXPECT_EQ(std::string(buf, 3), "456");
  EXPECT_EQ(f.Position(), 7);
  ASSERT_EQ(f.Seek(5), kOk);
  ASSERT_EQ(f.Truncate(), kOk);
  int64_t size = 0;
  ASSERT_EQ(f.Size(&size), kOk);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(f.ReadExact(buf, 1), kDiskReadError);  // at the end: a short read
  f.Close();

  ASSERT_EQ(Open("data.bin", Access::kRead, &f), kOk);
  EXPECT_EQ(f.Write("x"), kAccessDenied);
  size_t got = 0;
  ASSERT_EQ(f.Read(buf, 4, &got), kOk);
  EXPECT_EQ(got, 4u);
  f.Close();
  EXPECT_EQ(f.Read(buf, 1, &got), kFileNotOpen);
}

TEST_F(DosTest, ErrorsAreTheOnesDosGave) {
  File f;
  EXPECT_EQ(Open("MISSING.DAT", Access::kRead, &f), kFileNotFound);
  EXPECT_EQ(Open("NODIR\\X.DAT", Access::kRead, &f), kPathNotFound);
  EXPECT_EQ(Open("ADV", Access::kRead, &f), kAccessDenied);
  EXPECT_EQ(Create("NODIR\\X.DAT", &f), kPathNotFound);
  EXPECT_EQ(Create("ADV", &f), kAccessDenied);
  EXPECT_EQ(Delete("MISSING.DAT"), kFileNotFound);
  EXPECT_EQ(Delete("ADV"), kAccessDenied);
  EXPECT_EQ(Open("..", Access::kRead, &f), kAccessDenied);  // a directory
  EXPECT_EQ(Create("ADV\\..", &f), kAccessDenied);
  EXPECT_EQ(Rename("C.DAT", "ADV\\W.DAT"), kAccessDenied);  // target exists
  EXPECT_EQ(Rename("MISSING", "OTHER"), kFileNotFound);

  // Read-only: no write, no create over it, no delete; reading is fine.
  ASSERT_EQ(SetAttributes("C.DAT", kReadOnly), kOk);
  EXPECT_EQ(Attr("C.DAT") & kReadOnly, kReadOnly);
  EXPECT_EQ(Open("C.DAT", Access::kWrite, &f), kAccessDenied);
  EXPECT_EQ(Open("C.DAT", Access::kUpdate, &f), kAccessDenied);
  EXPECT_EQ(Create("C.DAT", &f), kAccessDenied);
  EXPECT_EQ(Delete("C.DAT"), kAccessDenied);
  EXPECT_EQ(Open("C.DAT", Access::kRead, &f), kOk);
  f.Close();
  ASSERT_EQ(SetAttributes("C.DAT", 0), kOk);
  EXPECT_EQ(Delete("c.dat"), kOk);
  EXPECT_FALSE(fs::exists("C.DAT"));
}

TEST_F(DosTest, ReadOnlyDirectoryRefusesNewFiles) {
  fs::permissions("adv", fs::perms::owner_read | fs::perms::owner_exec);
  File f;
  EXPECT_EQ(Create("ADV\\NEW.DAT", &f), kAccessDenied);
  EXPECT_EQ(Delete("ADV\\W.DAT"), kAccessDenied);
  EXPECT_EQ(ReplaceFile("ADV\\W.DAT", "zz", 2), kAccessDenied);
  EXPECT_EQ(Open("ADV\\W.DAT", Access::kRead, &f), kOk);
  fs::permissions("adv", fs::perms::owner_all);
}

TEST_F(DosTest, ArchiveBitFollowsEveryWrite) {
  // New files and files never cleared carry the bit.
  EXPECT_EQ(Attr("C.DAT"), kArchive);
  ASSERT_EQ(SetAttributes("C.DAT", 0), kOk);
  EXPECT_EQ(Attr("C.DAT"), 0);

  // A shell appending to the file sets it again, as any DOS write did.
  ASSERT_EQ(std::system("echo x >> C.DAT"), 0);
  EXPECT_EQ(Attr("C.DAT"), kArchive);
  ASSERT_EQ(SetAttributes("C.DAT", 0), kOk);

  // So does a write through the kit, and a rewrite that keeps the size.
  File f;
  ASSERT_EQ(Open("C.DAT", Access::kUpdate, &f), kOk);
  ASSERT_EQ(f.Write("C"), kOk);
  f.Close();
  EXPECT_EQ(Attr("C.DAT") & kArchive, kArchive);

  // Hidden and system bits are kept with it; the index itself is not a file.
  ASSERT_EQ(SetAttributes("ADV\\W.DAT", kHidden | kSystem), kOk);
  EXPECT_EQ(Attr("adv\\w.dat"), kHidden | kSystem);  // archive cleared by the set
  FindData fd;
  EXPECT_EQ(FindFirst("ADV\\*.*", 0, &fd), kNoMoreFiles);
  ASSERT_EQ(FindFirst("ADV\\*.*", kHidden | kSystem, &fd), kOk);
  EXPECT_EQ(fd.name, "W.DAT");
  EXPECT_EQ(FindNext(&fd), kNoMoreFiles);

  // Rename keeps the attributes with the file.
  ASSERT_EQ(SetAttributes("ADV\\W.DAT", kHidden), kOk);
  ASSERT_EQ(Rename("ADV\\W.DAT", "ADV\\V.DAT"), kOk);
  EXPECT_EQ(Attr("ADV\\V.DAT"), kHidden);
  // A new file under the old name starts fresh.
  ASSERT_EQ(Create("ADV\\W.DAT", &f), kOk);
  f.Close();
  EXPECT_EQ(Attr("ADV\\W.DAT"), kArchive);
}

TEST_F(DosTest, FindFirstMatchesWildcardsInAStableOrder) {
  for (const char* n : {"12.VXR", "3.vxr", "r.VXR", "I.VXR", "notes.txt", "x.vxrr"})
    WriteRaw(n, "");
  WriteRaw("longname123.vxr", "");  // invisible to DOS
  fs::create_directory("DIR.VXR");
  struct Case {
    const char* pattern;
    uint8_t mask;
    std::vector<std::string> names;
  } cases[] = {
      {"*.VXR", 0, {"12.VXR", "3.VXR", "I.VXR", "R.VXR"}},
      {"*.VXR", kDirectory, {"12.VXR", "3.VXR", "DIR.VXR", "I.VXR", "R.VXR"}},
      {"?.VXR", 0, {"3.VXR", "I.VXR", "R.VXR"}},
      {"*.T*", 0, {"NOTES.TXT"}},
      {"N*", 0, {}},  // no extension in the pattern: only names without one
      {"*.*", 0, {"12.VXR", "3.VXR", "C.DAT", "I.VXR", "NOTES.TXT", "R.VXR", "X.VXR"}},
      {"SUB\\*.TXT", 0, {"MIX.TXT"}},
      {"*.MAC", 0, {}},
  };
  // "x.vxrr" is cut to X.VXR by DOS rules? No: Linux names DOS could not
  // have made are not seen at all.
  cases[5].names.erase(std::find(cases[5].names.begin(), cases[5].names.end(), "X.VXR"));
  for (const auto& c : cases) {
    FindData fd;
    std::vector<std::string> got;
    for (int err = FindFirst(c.pattern, c.mask, &fd); err == kOk; err = FindNext(&fd))
      got.push_back(fd.name);
    EXPECT_EQ(got, c.names) << c.pattern;
  }
  FindData fd;
  EXPECT_EQ(FindFirst("NODIR\\*.*", 0, &fd), kPathNotFound);
  EXPECT_EQ(FindFirst("*.MAC", 0, &fd), kNoMoreFiles);
}

TEST_F(DosTest, ChangeDirectoryUpAndDown) {
  std::string top = fs::current_path();
  ASSERT_EQ(ChangeDirectory("ADV"), kOk);
  EXPECT_TRUE(FileExists("W.DAT"));
  ASSERT_EQ(ChangeDirectory(".."), kOk);
  EXPECT_EQ(fs::current_path().string(), top);
  ASSERT_EQ(ChangeDirectory("adv\\..\\SUB"), kOk);
  EXPECT_TRUE(FileExists("MIX.TXT"));
  ASSERT_EQ(ChangeDirectory("..\\"), kOk);
  EXPECT_EQ(ChangeDirectory("NODIR"), kPathNotFound);
  EXPECT_EQ(ChangeDirectory("C.DAT"), kPathNotFound);
  EXPECT_EQ(fs::current_path().string(), top);
}

TEST_F(DosTest, FileVanishingBetweenFindAndOpenIsFileNotFound) {
  FindData fd;
  ASSERT_EQ(FindFirst("C.DAT", 0, &fd), kOk);
  EXPECT_EQ(fd.size, 6u);
  fs::remove("C.DAT");
  File f;
  EXPECT_EQ(Open(fd.name, Access::kRead, &f), kFileNotFound);
}

TEST_F(DosTest, ReplaceFileNeverLeavesAHalfWrittenFile) {
  ASSERT_EQ(SetAttributes("C.DAT", 0), kOk);
  ASSERT_EQ(ReplaceFile("c.dat", "new!", 4), kOk);
  EXPECT_EQ(ReadRaw("C.DAT"), "new!");
  EXPECT_EQ(Attr("C.DAT"), kArchive);
  std::vector<uint8_t> bytes;
  ASSERT_EQ(ReadFile("C.DAT", &bytes), kOk);
  EXPECT_EQ(bytes.size(), 4u);
  EXPECT_EQ(ReadFile("NONE", &bytes), kFileNotFound);
  EXPECT_EQ(fs::exists("C.DAT.~new"), false);
}

TEST_F(DosTest, StagedFileReplacesOnlyWhenComplete) {
  WriteRaw("Out.Twk", "old");
  {
    StagedFile out;
    ASSERT_EQ(out.Create("OUT.TWK"), kOk);
    ASSERT_EQ(out.file().Write("half"), kOk);
    out.Abandon();
  }
  EXPECT_EQ(ReadRaw("Out.Twk"), "old");
  {
    StagedFile out;
    ASSERT_EQ(out.Create("OUT.TWK"), kOk);
    ASSERT_EQ(out.file().Write("new"), kOk);
  }  // dropped without Commit: abandoned
  EXPECT_EQ(ReadRaw("Out.Twk"), "old");
  StagedFile out;
  ASSERT_EQ(out.Create("out.twk"), kOk);
  ASSERT_EQ(out.file().Write("whole"), kOk);
  ASSERT_EQ(out.Commit(), kOk);
  EXPECT_EQ(ReadRaw("Out.Twk"), "whole");  // the name on disk is kept
  EXPECT_FALSE(fs::exists("out.twk"));
  size_t entries = std::distance(fs::directory_iterator("."), fs::directory_iterator());
  EXPECT_EQ(entries, 4u);  // adv, C.DAT, Sub, Out.Twk: no scratch file left

  ASSERT_EQ(SetAttributes("OUT.TWK", kReadOnly), kOk);
  EXPECT_EQ(out.Create("OUT.TWK"), kAccessDenied);
  EXPECT_EQ(out.Create("NODIR\\OUT.TWK"), kPathNotFound);
  EXPECT_EQ(out.Create("ADV"), kAccessDenied);
}

// Scratch files a killed run left beside the target: the old fixed names, and
// names with this process's pid as a dead run that had it would leave them.
TEST_F(DosTest, StagedFileIsNotBlockedByScratchOfDeadRuns) {
  struct Case {
    int stale;
    bool own_pid;
  };
  for (Case c : {Case{0, false}, Case{1, false}, Case{150, false}, Case{1, true}, Case{150, true}}) {
    SCOPED_TRACE(std::to_string(c.stale) + (c.own_pid ? " with our pid" : ""));
    fs::remove_all("stale");
    fs::create_directory("stale");
    WriteRaw("stale/T.DAT", "old");
    std::set<std::string> left;
    for (int i = 0; i < c.stale; ++i) {
      std::string name = "T.DAT.~new";
      if (i > 0) name += c.own_pid ? "-" + std::to_string(getpid()) + "-" + std::to_string(i)
                                   : std::to_string(i);
      WriteRaw("stale/" + name, "dead");
      left.insert(name);
    }
    ASSERT_EQ(ReplaceFile("STALE\\T.DAT", "new", 3), kOk);
    EXPECT_EQ(ReadRaw("stale/T.DAT"), "new");
    for (const auto& e : fs::directory_iterator("stale")) {
      std::string name = e.path().filename().string();
      if (name != "T.DAT") {
        EXPECT_TRUE(left.contains(name)) << name << " is a new scratch";
      }
    }
  }
}

// Scratch files beside their targets in ADV, while another run holds two
// of its own there and after that run was killed: only a run that is gone
// loses its scratch; a name without a pid waits until no run holds any.
TEST_F(DosTest, StaleScratchOfRunsThatAreGoneIsRemovedLiveScratchKept) {
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  WriteRaw("adv/M.DAT.~new", "taken");  // so the other run's M.DAT gets its pid
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  pid_t other = fork();
  if (other == 0) {
    StagedFile l, m;
    char c = l.Create("ADV\\L.DAT") == kOk && m.Create("ADV\\M.DAT") == kOk ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    (void)!read(go[0], &c, 1);  // held until killed
    _exit(0);
  }
  ASSERT_GT(other, 0);
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  const std::string mine = std::to_string(getpid()), theirs = std::to_string(other);
  StagedFile own;
  ASSERT_EQ(own.Create("ADV\\O.DAT"), kOk);  // this run's live scratch
  fs::create_directory("adv/X.DAT.~new");
  struct Case {
    std::string name;
    bool made;          // written here (else made by a run)
    bool while_other;   // still there while the other run lives
    bool after_kill;    // still there once it was killed
  } cases[] = {
      {"w.dat", false, true, true},
      {"A.DAT.~new", true, true, false},                         // no owner
      {"B.DAT.~new-" + std::to_string(dead) + "-1", true, false, false},  // dead pid
      {"C.DAT.~new-" + mine + "-3", true, false, false},         // our pid, not held
      {"D.DAT.~new-" + theirs + "-2", true, true, false},        // a live pid
      {"L.DAT.~new", false, true, false},                        // the other run's
      {"M.DAT.~new-" + theirs + "-1", false, true, false},       // the other run's
      {"O.DAT.~new", false, true, true},                         // ours, live
      {"X.DAT.~new", false, true, true},                         // a directory
      {"E.DAT.~new-12x-1", true, true, true},                    // not a scratch name
  };
  for (const Case& k : cases)
    if (k.made) WriteRaw("adv/" + k.name, "left");
  fs::remove("adv/M.DAT.~new");
  size_t removed = 0;
  ASSERT_EQ(RemoveStaleScratch("ADV", &removed), kOk);
  for (const Case& k : cases) EXPECT_EQ(fs::exists("adv/" + k.name), k.while_other) << k.name;
  EXPECT_EQ(removed, 2u);
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
  own.Abandon();
  ASSERT_EQ(RemoveStaleScratch("ADV", &removed), kOk);
  for (const Case& k : cases)
    EXPECT_EQ(fs::exists("adv/" + k.name), k.after_kill && k.name != "O.DAT.~new") << k.name;
  EXPECT_EQ(removed, 4u);
  ASSERT_EQ(own.Create("ADV\\O.DAT"), kOk);
  ASSERT_EQ(own.file().Write("new"), kOk);
  ASSERT_EQ(own.Commit(), kOk);
  EXPECT_EQ(ReadRaw("adv/O.DAT"), "new");
}

TEST_F(DosTest, StagedFilesOfOneTargetInOneRunKeepTheirOwnScratch) {
  WriteRaw("T.DAT.~new", "dead");  // sends both to the names with the pid
  StagedFile first, second;
  ASSERT_EQ(first.Create("T.DAT"), kOk);
  ASSERT_EQ(first.file().Write("first"), kOk);
  ASSERT_EQ(first.CloseData(), kOk);
  ASSERT_EQ(second.Create("T.DAT"), kOk);
  ASSERT_EQ(second.file().Write("second"), kOk);
  ASSERT_EQ(second.Commit(), kOk);
  EXPECT_EQ(ReadRaw("T.DAT"), "second");
  ASSERT_EQ(first.Commit(), kOk);
  EXPECT_EQ(ReadRaw("T.DAT"), "first");
}

std::string PathOfFd(int fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).filename().string();
}

struct SyncSeen {
  bool directory;
  std::string what;    // the synced file's name, or the directory's
  std::string target;  // the target's bytes at that moment
};
std::vector<SyncSeen> g_syncs;

TEST_F(DosTest, StagedFileSyncsTheDataBeforeTheRenameAndTheNameAfter) {
  WriteRaw("Out.Twk", "old");
  g_syncs.clear();
  SetSyncWatcher([](int fd, bool directory) {
    g_syncs.push_back({directory, PathOfFd(fd), ReadRaw("Out.Twk")});
  });
  StagedFile out;
  ASSERT_EQ(out.Create("OUT.TWK"), kOk);
  ASSERT_EQ(out.file().Write("new"), kOk);
  ASSERT_EQ(out.Commit(), kOk);
  ASSERT_EQ(ReplaceFile("C.DAT", "c", 1), kOk);
  SetSyncWatcher(nullptr);
  ASSERT_EQ(g_syncs.size(), 4u);
  EXPECT_FALSE(g_syncs[0].directory);
  EXPECT_EQ(g_syncs[0].what, "Out.Twk.~new");
  EXPECT_EQ(g_syncs[0].target, "old");  // not renamed yet
  EXPECT_TRUE(g_syncs[1].directory);
  EXPECT_EQ(g_syncs[1].what, fs::path(dir_).filename().string());
  EXPECT_EQ(g_syncs[1].target, "new");
  EXPECT_EQ(g_syncs[2].what, "C.DAT.~new");
  EXPECT_TRUE(g_syncs[3].directory);
}

TEST_F(DosTest, OnlyRegularFilesOpen) {
  ASSERT_EQ(mkfifo("PIPE.DAT", 0666), 0);
  ASSERT_EQ(symlink("/dev/zero", "ZERO.DAT"), 0);
  for (const char* name : {"PIPE.DAT", "ZERO.DAT", "ADV"}) {
    SCOPED_TRACE(name);
    File f;
    EXPECT_EQ(Open(name, Access::kRead, &f), kAccessDenied);
    EXPECT_EQ(Open(name, Access::kUpdate, &f), kAccessDenied);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(ReadFile(name, &bytes), kAccessDenied);
    EXPECT_EQ(Create(name, &f), kAccessDenied);
    StagedFile out;
    EXPECT_EQ(out.Create(name), kAccessDenied);
  }
}

TEST_F(DosTest, ReadFileRefusesWhatNoFormatNeeds) {
  {
    std::ofstream big("BIG.DAT");
  }
  fs::resize_file("BIG.DAT", uint64_t{10} << 30);  // sparse: nothing is written
  std::vector<uint8_t> bytes;
  EXPECT_EQ(ReadFile("BIG.DAT", &bytes), kNotEnoughMemory);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(ReadFile("C.DAT", &bytes, 6), kOk);
  EXPECT_EQ(ReadFile("C.DAT", &bytes, 5), kNotEnoughMemory);
}

// Sizes about the block a read asks for: every byte comes back, once, and
// a handle at its end reads again from a Seek.
TEST_F(DosTest, ReadsReturnEveryByteAtAnySize) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{200003}}) {
    SCOPED_TRACE(size);
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
    WriteRaw("SIZED.DAT", bytes);
    std::vector<uint8_t> read;
    ASSERT_EQ(ReadFile("SIZED.DAT", &read), kOk);
    EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
    File f;
    ASSERT_EQ(Open("SIZED.DAT", Access::kRead, &f), kOk);
    std::string blocks;
    std::vector<char> buf(65536);
    for (size_t got = 1; got > 0;) {
      ASSERT_EQ(f.Read(buf.data(), buf.size(), &got), kOk);
      blocks.append(buf.data(), got);
    }
    EXPECT_EQ(blocks, bytes);
    size_t got = 9;
    EXPECT_EQ(f.Read(buf.data(), buf.size(), &got), kOk);
    EXPECT_EQ(got, 0u);
    ASSERT_EQ(f.Seek(0), kOk);
    EXPECT_EQ(f.Read(buf.data(), 1, &got), kOk);
    EXPECT_EQ(got, std::min<size_t>(size, 1));
  }
}

// A file that grew after the open is read to its new end.
TEST_F(DosTest, ReadsSeeBytesAddedAfterTheOpen) {
  File f;
  ASSERT_EQ(Open("C.DAT", Access::kRead, &f), kOk);
  ASSERT_EQ(f.OpenedSize(), 6);
  WriteRaw("C.DAT", "consts and more");
  char buf[64];
  size_t got = 0;
  ASSERT_EQ(f.Read(buf, 4, &got), kOk);
  ASSERT_EQ(f.Read(buf + 4, sizeof buf - 4, &got), kOk);
  EXPECT_EQ(std::string(buf, 4 + got), "consts and more");
}

// A replacement keeps the old file's permissions, whether they come from
// a look at the disk or from the open handle of the old file.
TEST_F(DosTest, StagedReplacementKeepsThePermissions) {
  struct Case {
    const char* name;
    int mode;  // -1: no old file
    bool handle;
  };
  const Case cases[] = {
      {"NEW.DAT", -1, false}, {"OWN.DAT", 0600, false}, {"OWN2.DAT", 0600, true},
      {"ALL.DAT", 0644, true}, {"EXEC.DAT", 0750, true},
  };
  mode_t mask = umask(022);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool cached : {false, true}) {
      CacheDirectoryListings(cached);
      fs::remove(c.name);
      if (c.mode >= 0) {
        WriteRaw(c.name, "old");
        ASSERT_EQ(chmod(c.name, static_cast<mode_t>(c.mode)), 0);
      }
      File old;
      if (c.handle) {
        ASSERT_EQ(Open(c.name, Access::kRead, &old), kOk);
      }
      StagedFile staged;
      ASSERT_EQ(staged.Create(c.name, c.handle ? &old : nullptr), kOk);
      ASSERT_EQ(staged.file().Write("new", 3), kOk);
      ASSERT_EQ(staged.CloseData(), kOk);
      ASSERT_EQ(staged.Commit(StagedFile::Sync::kLater), kOk);
      struct stat st {};
      ASSERT_EQ(stat(c.name, &st), 0);
      EXPECT_EQ(static_cast<int>(st.st_mode & 07777), c.mode >= 0 ? c.mode : 0644);
      EXPECT_EQ(ReadRaw(c.name), "new");
    }
  }
  CacheDirectoryListings(false);
  // A read-only old file is refused, seen either way.
  WriteRaw("RO.DAT", "old");
  ASSERT_EQ(chmod("RO.DAT", 0444), 0);
  File old;
  ASSERT_EQ(Open("RO.DAT", Access::kRead, &old), kOk);
  for (const File* existing : {static_cast<const File*>(nullptr), static_cast<const File*>(&old)}) {
    StagedFile staged;
    EXPECT_EQ(staged.Create("RO.DAT", existing), kAccessDenied);
  }
  umask(mask);
  EXPECT_EQ(ReadRaw("RO.DAT"), "old");
}

// Runs `body` in a child whose files may grow to `file_limit` bytes, with its
// standard output and error caught; the child's exit code is returned.
int InChild(rlim_t file_limit, void (*body)(), std::string* out, std::string* err) {
  int o[2], e[2];
  if (pipe(o) != 0 || pipe(e) != 0) return -1;
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(o[1], STDOUT_FILENO);
    dup2(e[1], STDERR_FILENO);
    // A write past the limit then fails with EFBIG, as on a full disk.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{file_limit, file_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
    body();
    _exit(0);
  }
  close(o[1]);
  close(e[1]);
  auto drain = [](int fd, std::string* to) {
    char buf[256];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0) to->append(buf, static_cast<size_t>(n));
    close(fd);
  };
  drain(o[0], out);
  drain(e[0], err);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(DosTest, RunErrorNamesTheFileAndTheCauseOnStandardError) {
  WriteRaw("LOCKED.DAT", "x");
  fs::permissions("LOCKED.DAT", fs::perms::owner_read);
  struct Case {
    void (*body)();
    int code;
    const char* second_line;
  } cases[] = {
      {[] {
         File f;
         Check(Create("LLENO.DAT", &f));
         Check(f.Write(std::string(4096, 'x')));
       },
       101, "LLENO.DAT: disco lleno\n"},
      {[] {
         File f;
         Check(Open("locked.dat", Access::kUpdate, &f));
       },
       5, "locked.dat: acceso denegado\n"},
      {[] {
         File f;
         Check(Open("C.DAT", Access::kRead, &f));
         char buf[10];
         Check(f.ReadExact(buf, sizeof buf));
       },
       100, "C.DAT: fichero incompleto\n"},
  };
  for (const Case& c : cases) {
    std::string out, err;
    EXPECT_EQ(InChild(100, c.body, &out, &err), c.code);
    EXPECT_TRUE(out.starts_with("Runtime error " + std::to_string(c.code) + " at ")) << out;
    EXPECT_EQ(err, c.second_line);
  }
}

TEST_F(DosTest, AFullDiskLeavesEveryOlderFileWhole) {
  std::string out, err;
  int code = InChild(
      100,
      [] {
        StagedFile staged;
        if (staged.Create("C.DAT") != kOk) _exit(90);
        int write = staged.file().Write(std::string(4096, 'n'));
        staged.Abandon();
        int replace = ReplaceFile("ADV\\W.DAT", std::string(4096, 'w').data(), 4096);
        _exit(write == kDiskWriteError && replace == kDiskWriteError ? 0 : 91);
      },
      &out, &err);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadRaw("C.DAT"), "consts");
  EXPECT_EQ(ReadRaw("adv/w.dat"), "window");
  for (const char* d : {".", "adv"})
    for (const auto& e : fs::directory_iterator(d))
      EXPECT_EQ(e.path().string().find("~new"), std::string::npos) << e.path();
}

TEST_F(DosTest, AFailedAttributeSaveLeavesTheOldIndexAndNoScratch) {
  ASSERT_EQ(SetAttributes("C.DAT", kHidden), kOk);
  std::string index = ReadRaw(".vxattr");
  ASSERT_FALSE(index.empty());
  std::string out, err;
  int code = InChild(8, [] { _exit(SetAttributes("C.DAT", kSystem)); }, &out, &err);
  EXPECT_NE(code, 0);
  EXPECT_EQ(ReadRaw(".vxattr"), index);
  EXPECT_FALSE(fs::exists(".vxattr.new"));
}

TEST_F(DosTest, TextLinesEndAtCrLfOrLfAndStopAtCtrlZ) {
  WriteRaw("T.TXT", "one\r\ntwo\nthree\r\n\r\nfour\x1A" "after\n");
  File f;
  ASSERT_EQ(Open("T.TXT", Access::kRead, &f), kOk);
  TextReader r(&f);
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(&line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "", "four"}));
}

TEST(DosHelpers, DefaultExtensionAndOutputNames) {
  struct Case {
    const char* in;
    const char* def;
    const char* out;
  } cases[] = {
      {"FOTO", "FOTO.PCX", "FOTO.TWK"},
      {"FOTO.PCX", "FOTO.PCX", "FOTO.TWK"},
      {"foto.", "foto.", "foto.TWK"},
      {"A.B.C", "A.B.C", "A.TWK"},
      {"DIR\\FOTO", "DIR\\FOTO.PCX", "DIR\\FOTO.TWK"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WithDefaultExtension(c.in, "PCX"), c.def) << c.in;
    EXPECT_EQ(OutputName(c.in, "TWK"), c.out) << c.in;
  }
}

TEST(DosHelpers, CommandWordsSplitAsDosDid) {
  const char* argv[] = {"prog", "3", "QTW", "  two  words ", "\t", "ni\xC3\xB1o"};
  EXPECT_EQ(CommandWords(6, argv),
            (std::vector<std::string>{"3", "QTW", "two", "words", "ni\xA4o"}));
  EXPECT_EQ(CommandTail(3, argv), " 3 QTW");
  const char* none[] = {"prog"};
  EXPECT_TRUE(CommandWords(1, none).empty());
}

TEST(DosHelpers, TempAndComspecHaveLinuxStandIns) {
  unsetenv("TEMP");
  unsetenv("TMPDIR");
  EXPECT_EQ(GetEnv("TEMP"), "/tmp");
  setenv("TEMP", "", 1);
  EXPECT_EQ(GetEnv("temp"), "");  // set but empty stays empty, as on DOS
  setenv("TEMP", "/var/tmp", 1);
  EXPECT_EQ(GetEnv("TEMP"), "/var/tmp");
  unsetenv("COMSPEC");
  setenv("SHELL", "/bin/bash", 1);
  EXPECT_EQ(GetEnv("COMSPEC"), "/bin/bash");
  EXPECT_EQ(GetEnv("HOME"), "");  // the kit reads no other variable
  EXPECT_GT(FreeSpace(), 0u);
}

TEST(DosHelpers, RunErrorReportsAndExitsWithTheNumber) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // The child must not inherit this process's unwritten output.
  std::fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    File f;
    Check(Open("/nonexistent-dir/x", Access::kRead, &f));
    _exit(0);
  }
  close(fds[1]);
  char buf[128] = {};
  ssize_t n = read(fds[0], buf, sizeof buf - 1);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  std::string out(buf, n > 0 ? n : 0);
  EXPECT_TRUE(out.starts_with("Runtime error 3 at ")) << out;
  EXPECT_TRUE(out.ends_with(".\n")) << out;
  EXPECT_EQ(out.size(), std::string("Runtime error 3 at XXXX:YYYY.\n").size()) << out;
}

}  // namespace

namespace {

class HostFileTest : public TempDirTest {};

// A published page's index.html keeps its Linux name, new or replaced; a
// failed replacement leaves neither an empty file nor a scratch behind.
TEST_F(HostFileTest, ReplacesUnderTheNameAsGiven) {
  const std::string page = dir_ + "/sitio/index.html";
  fs::create_directory("sitio");
  ASSERT_EQ(ReplaceHostFile(page, "uno", 3), kOk);
  EXPECT_EQ(ReadRaw(page), "uno");
  EXPECT_FALSE(fs::exists("sitio/INDEX.HTM"));
  ASSERT_EQ(ReplaceHostFile(page, "dos!", 4), kOk);
  EXPECT_EQ(ReadRaw(page), "dos!");
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator("sitio")) names.insert(e.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"index.html"}));

  if (geteuid() != 0) {
    fs::create_directory("cerrado");
    fs::permissions("cerrado", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(ReplaceHostFile(dir_ + "/cerrado/index.html", "x", 1), kAccessDenied);
    EXPECT_TRUE(fs::is_empty("cerrado"));
  }
  // A directory in the way is no file to replace.
  fs::create_directory("sitio/otra.html");
  EXPECT_NE(ReplaceHostFile(dir_ + "/sitio/otra.html", "x", 1), kOk);
  EXPECT_TRUE(fs::is_directory("sitio/otra.html"));
}

}  // namespace
