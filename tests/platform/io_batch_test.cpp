// Files in few system calls: the same answers through the io_uring, through
// the ring for opens and closes only (the bytes by plain calls, as on
// tmpfs), and through the plain calls; bytes and inodes checked on disk.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "test_dir.h"

namespace fs = std::filesystem;
using namespace pc::dos;

namespace {

enum class Way { kRing, kRingNames, kPlain };
void PrintTo(Way w, std::ostream* os) {
  *os << (w == Way::kRing ? "everything on the ring" : w == Way::kRingNames ? "opens and closes on the ring" : "plain calls");
}

// Fixture parameterized over the three ways; every test runs once per Way, and `Ring()` reads the
// current parameter through the static `GetParam()`.
class IoBatchTest : public TempDirTest, public ::testing::WithParamInterface<Way> {
 protected:
  // The ring is switched before anything else runs, so every call a test makes goes the chosen
  // way.
  void SetUp() override {
    TempDirTest::SetUp();
    // The first argument turns the ring on for both ring ways; the second is true only for
    // `kRing`, so `kRingNames` keeps the ring for opens and closes while the bytes go by plain
    // calls.
    UseIoRing(Ring(), GetParam() == Way::kRing);
    // A kernel that refuses io_uring turns both ring ways into skips rather than failures; the
    // plain way never skips.
    if (Ring() && !IoRingInUse()) GTEST_SKIP() << "the kernel gives this process no io_uring";
    // Checks the switch took effect both ways: the ring is in use for the ring ways and off for
    // `kPlain`.
    ASSERT_EQ(IoRingInUse(), Ring());
    // The compiler's runs: the listing tells regular files from the rest.
    CacheDirectoryListings(true);
  }
  // Undoes `SetUp` in reverse order, leaving the listing cache off and the ring on for the next
  // test.
  void TearDown() override {
    CacheDirectoryListings(false);
    UseIoRing(true);
    TempDirTest::TearDown();
  }
  // True for both `kRing` and `kRingNames`, so the submission-count checks apply to both.
  static bool Ring() { return GetParam() != Way::kPlain; }
  // A failed `stat` is reported but still returns the zeroed struct, so the caller's checks go on
  // and fail on its fields.
  static struct stat StatOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
  }
};

TEST_P(IoBatchTest, OutputsAreComparedAndReplacedInOneBatch) {
  fs::create_directory("adv");
  fs::create_directory("dir.dat");
  ASSERT_EQ(mkfifo("fifo.dat", 0644), 0);
  struct Case {
    const char* name;    // DOS name given
    const char* linux;   // file on disk
    const char* old;     // its bytes; nullptr: absent
    std::string bytes;   // new bytes
    mode_t mode;         // of the old file
    bool unchanged;
    int error;
  } cases[] = {
      {"NEW.DAT", "NEW.DAT", nullptr, "abc", 0, false, kOk},
      {"SAME.DAT", "SAME.DAT", "abc", "abc", 0644, true, kOk},
      {"ADV\\SAME2.DAT", "adv/same2.dat", "abcdef", "abcdef", 0644, true, kOk},
      {"LONGER.DAT", "LONGER.DAT", "abcd", "abc", 0644, false, kOk},
      {"SHORTER.DAT", "SHORTER.DAT", "ab", "abc", 0644, false, kOk},
      {"OTHER.DAT", "OTHER.DAT", "abd", "abc", 0644, false, kOk},
      {"EMPTIED.DAT", "EMPTIED.DAT", "x", "", 0644, false, kOk},
      {"EMPTY.DAT", "EMPTY.DAT", "", "", 0644, true, kOk},
      {"MIX.DAT", "mix.dat", "old", "new", 0644, false, kOk},
      {"PRIVATE.DAT", "PRIVATE.DAT", "a", "b", 0600, false, kOk},
      {"RO.DAT", "RO.DAT", "abc", "xyz", 0444, false, kAccessDenied},
      {"ROSAME.DAT", "ROSAME.DAT", "abc", "abc", 0444, true, kOk},
      {"NODIR\\X.DAT", "NODIR/X.DAT", nullptr, "abc", 0, false, kPathNotFound},
      {"FIFO.DAT", "fifo.dat", nullptr, "abc", 0, false, kAccessDenied},
      {"DIR.DAT", "dir.dat", nullptr, "abc", 0, false, kAccessDenied},
  };
  // For an absent file `stat` fails and leaves `st` zeroed; those zero entries are only read for
  // cases that had an old file.
  std::vector<ino_t> inodes;
  std::vector<struct timespec> times;
  for (const Case& c : cases) {
    if (c.old != nullptr) {
      WriteRaw(c.linux, c.old);
      // Runs only for cases with old bytes, so the 0 mode of absent files is never applied.
      fs::permissions(c.linux, static_cast<fs::perms>(c.mode));
    }
    struct stat st {};
    stat(c.linux, &st);
    inodes.push_back(st.st_ino);
    times.push_back(st.st_mtim);
  }
  std::vector<NewContents> files(std::size(cases));
  for (size_t i = 0; i < files.size(); ++i) {
    files[i].name = cases[i].name;
    // `bytes` points into the case table's strings, so `cases` must outlive `files`; an empty
    // string still gives a valid pointer with size 0.
    files[i].bytes = reinterpret_cast<const uint8_t*>(cases[i].bytes.data());
    files[i].size = cases[i].bytes.size();
  }
  const uint64_t before = IoRingSubmissions();
  // Fills `unchanged`, `error` and `staged` on each entry; the checks below expect that nothing on
  // disk is replaced yet.
  StageChanged(files);
  std::vector<StagedFile*> staged;
  for (size_t i = 0; i < files.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(files[i].unchanged, c.unchanged);
    EXPECT_EQ(files[i].error, c.error);
    // A staged handle exists exactly when the file differs and staging did not fail; unchanged or
    // refused entries get none.
    EXPECT_EQ(files[i].staged != nullptr, !c.unchanged && c.error == kOk);
    if (files[i].staged) staged.push_back(files[i].staged.get());
    // Nothing is replaced before the commit.
    if (c.old != nullptr) {
      EXPECT_EQ(ReadRaw(c.linux), c.old);
    }
  }
  // Prefilled with -1 so a slot `CommitAll` never writes fails the `kOk` check.
  std::vector<int> errors(staged.size(), -1);
  CommitAll(staged, errors);
  for (int e : errors) EXPECT_EQ(e, kOk);
  // The compares, the replacements and the renames: a submission each.
  if (Ring()) EXPECT_LE(IoRingSubmissions() - before, 3u);
  else EXPECT_EQ(IoRingSubmissions(), before);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // A refused name keeps its old bytes, or, when none existed, no regular file appears. The fifo
    // and the directory still exist, which is why `is_regular_file` is tested, not `exists`.
    if (c.error != kOk) {
      if (c.old != nullptr) EXPECT_EQ(ReadRaw(c.linux), c.old);
      else if (fs::is_regular_file(c.linux)) ADD_FAILURE() << "made";
      continue;
    }
    EXPECT_EQ(ReadRaw(c.linux), c.bytes);
    struct stat st = StatOf(c.linux);
    // Equal bytes mean no write at all: same inode, same modification time. ROSAME.DAT shows this
    // succeeds even at mode 0444.
    if (c.unchanged) {
      EXPECT_EQ(st.st_ino, inodes[i]);
      EXPECT_EQ(st.st_mtim.tv_sec, times[i].tv_sec);
      EXPECT_EQ(st.st_mtim.tv_nsec, times[i].tv_nsec);
    } else if (c.old != nullptr) {
      // A new inode shows the file was replaced by rename. PRIVATE.DAT must come back as 0600 and
      // LONGER.DAT as 0644.
      EXPECT_NE(st.st_ino, inodes[i]) << "replaced, not written over";
      EXPECT_EQ(st.st_mode & 0777, c.mode) << "the old file's permissions";
    }
  }
  // "MIX.DAT" matched the existing mix.dat, so the new bytes went there and no upper-case twin was
  // made.
  EXPECT_FALSE(fs::exists("MIX.DAT")) << "the name on disk is kept";
  // No path containing ".~" may survive a commit.
  for (const auto& e : fs::recursive_directory_iterator("."))
    EXPECT_EQ(e.path().string().find(".~"), std::string::npos) << e.path();
}

// A name no file has is written under itself at once, whole; every other
// file goes through a scratch file and its commit as before.
TEST_P(IoBatchTest, ANewFileIsWrittenInPlaceWhenAllowed) {
  fs::create_directory("ro");
  struct Case {
    const char* name;
    const char* linux;
    const char* old;  // nullptr: absent
    std::string bytes;
    bool may_create;
    bool created, staged, unchanged;
    int error;
  } cases[] = {
      {"NEW.DAT", "NEW.DAT", nullptr, "abc", true, true, false, false, kOk},
      {"EMPTY.DAT", "EMPTY.DAT", nullptr, "", true, true, false, false, kOk},
      {"STAGED.DAT", "STAGED.DAT", nullptr, "abc", false, false, true, false, kOk},
      {"OLD.DAT", "OLD.DAT", "old", "new", true, false, true, false, kOk},
      {"SAME.DAT", "SAME.DAT", "abc", "abc", true, false, false, true, kOk},
      {"NODIR\\X.DAT", "NODIR/X.DAT", nullptr, "abc", true, false, false, false, kPathNotFound},
      {"RO\\X.DAT", "ro/X.DAT", nullptr, "abc", true, false, false, false, kAccessDenied},
  };
  for (const Case& c : cases)
    if (c.old != nullptr) WriteRaw(c.linux, c.old);
  // Owner read and search only, so creating RO\X.DAT fails with `kAccessDenied`.
  fs::permissions("ro", fs::perms::owner_read | fs::perms::owner_exec);
  std::vector<NewContents> files(std::size(cases));
  for (size_t i = 0; i < files.size(); ++i) {
    files[i].name = cases[i].name;
    files[i].bytes = reinterpret_cast<const uint8_t*>(cases[i].bytes.data());
    files[i].size = cases[i].bytes.size();
    files[i].may_create = cases[i].may_create;
  }
  StageChanged(files);
  // Write permission comes back before the checks, so the directory can be cleaned up later.
  fs::permissions("ro", fs::perms::owner_all);
  for (size_t i = 0; i < files.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // With `may_create`, an absent name is created directly (NEW.DAT, EMPTY.DAT). An existing file
    // (OLD.DAT) or `may_create` false (STAGED.DAT) is staged instead.
    EXPECT_EQ(files[i].created, c.created);
    EXPECT_EQ(files[i].staged != nullptr, c.staged);
    EXPECT_EQ(files[i].unchanged, c.unchanged);
    EXPECT_EQ(files[i].error, c.error);
    // Before any commit: only a created file has its new bytes already.
    if (c.created) EXPECT_EQ(ReadRaw(c.linux), c.bytes);
    else if (c.old != nullptr) EXPECT_EQ(ReadRaw(c.linux), c.old);
    else EXPECT_FALSE(fs::exists(c.linux));
  }
  // The created files never had another name: only the staged ones have
  // scratch files beside them.
  size_t scratch = 0;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.path().string().find(".~") != std::string::npos) ++scratch;
  // The two staged entries, STAGED.DAT and OLD.DAT, each have one ".~" scratch file. The created
  // ones and SAME.DAT have none.
  EXPECT_EQ(scratch, 2u);
  // The run's listing knows the new file: it is found, and taken back.
  EXPECT_TRUE(FileExists("NEW.DAT"));
  EXPECT_EQ(Delete("NEW.DAT"), kOk);
  EXPECT_FALSE(fs::exists("NEW.DAT"));
}

// Descriptors whose close waits for the ring's next submission are closed
// by it: however many files a run compares, reads and makes, only a few are
// open at any time.
TEST_P(IoBatchTest, NoDescriptorOutlivesTheNextBatch) {
  // The directory iterator holds a descriptor of its own while counting; the `before` baseline
  // absorbs it.
  auto open_descriptors = [] {
    return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator{});
  };
  const std::string bytes(100, 'x');
  // Before the run's listing is read.
  for (int i = 0; i < 200; ++i) WriteRaw("OLD" + std::to_string(i) + ".DAT", bytes);
  const auto before = open_descriptors();
  long most = 0;
  // Two hundred rounds, each with one unchanged compare, one creation and one open-and-read, so
  // descriptors that were never closed would pile up far past the bound.
  for (int i = 0; i < 200; ++i) {
    const std::string old_name = "OLD" + std::to_string(i) + ".DAT", new_name = "NEW" + std::to_string(i) + ".DAT";
    NewContents files[2];
    files[0].name = old_name;
    files[1].name = new_name;
    files[1].may_create = true;
    for (NewContents& f : files) {
      f.bytes = reinterpret_cast<const uint8_t*>(bytes.data());
      f.size = bytes.size();
    }
    StageChanged(files);
    ASSERT_TRUE(files[0].unchanged);
    ASSERT_TRUE(files[1].created);
    char buf[16];
    size_t got = 0;
    int read_error = -1;
    File rest;
    // A 16-byte buffer on a 100-byte file leaves `rest` open; it is closed at once.
    ASSERT_EQ(OpenAndRead(old_name, buf, sizeof buf, &got, &read_error, &rest), kOk);
    rest.Close();
    most = std::max<long>(most, open_descriptors() - before);
  }
  // The peak over all rounds stays within four descriptors above the baseline.
  EXPECT_LE(most, 4);
  // The last creation is checked whole, so the bounded count did not come from files being cut
  // short.
  EXPECT_EQ(ReadRaw("NEW199.DAT"), bytes);
}

// A new file whose bytes do not all fit leaves nothing under its name.
TEST_P(IoBatchTest, ANewFileThatCannotBeWrittenWholeIsRemoved) {
  struct rlimit old_limit {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  // Ignoring SIGXFSZ turns a write past the size limit into a failed write instead of killing the
  // test process.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  std::string big(64 * 1024, 'x');
  // Every limit is below 65536 bytes, so the file can never be written whole: 0 fails at the first
  // byte, 65535 only at the last.
  const size_t limits[] = {0, 4096, big.size() - 1};
  for (size_t limit : limits) {
    SCOPED_TRACE(limit);
    NewContents f;
    f.name = "BIG.DAT";
    f.bytes = reinterpret_cast<const uint8_t*>(big.data());
    f.size = big.size();
    f.may_create = true;
    // Copying the old limit keeps `rlim_max`; only the soft limit is lowered.
    struct rlimit small = old_limit;
    small.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    StageChanged(std::span(&f, 1));
    // The limit is restored before the checks, which may write.
    setrlimit(RLIMIT_FSIZE, &old_limit);
    EXPECT_EQ(f.error, kDiskWriteError);
    EXPECT_FALSE(f.created);
    EXPECT_FALSE(f.staged);
    EXPECT_FALSE(fs::exists("BIG.DAT"));
    // The listing cache must not keep a name whose file was removed.
    EXPECT_FALSE(FileExists("BIG.DAT"));
  }
  signal(SIGXFSZ, old_handler);
  for (const auto& e : fs::directory_iterator(".")) EXPECT_EQ(e.path().string().find(".~"), std::string::npos);
}

TEST_P(IoBatchTest, AnOutputHeldByAnEarlierStagingGetsItsOwnScratch) {
  WriteRaw("TWICE.DAT", "old");
  std::string first = "one", second = "two";
  NewContents a, b;
  a.name = b.name = "TWICE.DAT";
  a.bytes = reinterpret_cast<const uint8_t*>(first.data());
  a.size = first.size();
  b.bytes = reinterpret_cast<const uint8_t*>(second.data());
  b.size = second.size();
  StageChanged(std::span(&a, 1));
  // The second staging comes while the first still holds its scratch, so B needs a scratch file of
  // its own.
  StageChanged(std::span(&b, 1));
  ASSERT_TRUE(a.staged && b.staged);
  // Dropping A's handle without committing it must remove A's scratch and leave B's alone.
  a.staged.reset();  // superseded: its scratch goes
  StagedFile* files[] = {b.staged.get()};
  int errors[1] = {-1};
  CommitAll(files, errors);
  EXPECT_EQ(errors[0], kOk);
  EXPECT_EQ(ReadRaw("TWICE.DAT"), "two");
  for (const auto& e : fs::directory_iterator(".")) EXPECT_EQ(e.path().string().find(".~"), std::string::npos);
}

TEST_P(IoBatchTest, AFileIsOpenedAndReadInOneGo) {
  fs::create_directory("dir.dat");
  ASSERT_EQ(mkfifo("fifo.dat", 0644), 0);
  // A symlink to a device is not a regular file, so it is refused like the fifo and the directory.
  fs::create_symlink("/dev/zero", "zero.dat");
  // Read size: 8 bytes.
  constexpr size_t n = 8;
  struct Case {
    const char* name;
    const char* linux;
    const char* bytes;  // nullptr: not a regular file of ours
    int error;
  } cases[] = {
      {"SHORT.DAT", "short.dat", "abcde", kOk},
      {"EXACT.DAT", "EXACT.DAT", "abcdefgh", kOk},
      {"LONG.DAT", "LONG.DAT", "abcdefghijklmnopqrst", kOk},
      {"EMPTY.DAT", "EMPTY.DAT", "", kOk},
      {"MISSING.DAT", "MISSING.DAT", nullptr, kFileNotFound},
      {"NODIR\\X.DAT", "NODIR/X.DAT", nullptr, kPathNotFound},
      {"FIFO.DAT", "fifo.dat", nullptr, kAccessDenied},
      {"DIR.DAT", "dir.dat", nullptr, kAccessDenied},
      {"ZERO.DAT", "zero.dat", nullptr, kAccessDenied},
  };
  for (const Case& c : cases)
    if (c.bytes != nullptr) WriteRaw(c.linux, c.bytes);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One byte beyond `n`, zeroed, so the bytes of a short read are compared against a clean
    // buffer.
    char buf[n + 1] = {};
    // 99 is a sentinel: any correct `got` is at most 8.
    size_t got = 99;
    int read_error = -1;
    File rest;
    const uint64_t before = IoRingSubmissions();
    EXPECT_EQ(OpenAndRead(c.name, buf, n, &got, &read_error, &rest), c.error);
    if (c.error != kOk) {
      EXPECT_FALSE(rest.is_open());
      continue;
    }
    if (Ring()) {
      // Open and first read together take a single ring submission.
      EXPECT_EQ(IoRingSubmissions() - before, 1u);
    }
    EXPECT_EQ(read_error, kOk);
    const std::string all = c.bytes;
    // SHORT gives 5, EXACT and LONG give 8, EMPTY gives 0.
    ASSERT_EQ(got, std::min(all.size(), n));
    EXPECT_EQ(std::string(buf, got), all.substr(0, got));
    // The handle stays open whenever the buffer filled, even for EXACT.DAT, where nothing follows.
    EXPECT_EQ(rest.is_open(), all.size() >= n) << "a handle only for what may follow";
    if (!rest.is_open()) continue;
    // 64 bytes hold the 12 left in LONG.DAT. EXACT.DAT reads 0, matching `substr(8)`, which is
    // empty.
    std::string more(64, '\0');
    size_t more_got = 0;
    EXPECT_EQ(rest.Read(more.data(), more.size(), &more_got), kOk);
    EXPECT_EQ(more.substr(0, more_got), all.substr(n));
  }
}

// The name generator gives each way a readable suffix such as IoRingNames instead of an index.
INSTANTIATE_TEST_SUITE_P(Ways, IoBatchTest, ::testing::Values(Way::kRing, Way::kRingNames, Way::kPlain),
                         [](const ::testing::TestParamInfo<Way>& i) {
                           return i.param == Way::kRing ? "IoRing" : i.param == Way::kRingNames ? "IoRingNames" : "PlainCalls";
                         });

}  // namespace
