#include "environment/newproject.h"

#include <set>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "test_dir.h"

namespace {

class NewProjectTest : public TempDirTest {
 protected:
  void MakeKit() {
    std::filesystem::create_directories(dir_ + "/kit/ADV");
    std::filesystem::create_directories(dir_ + "/kit/EXAMPLE/ADV");
    WriteRaw(dir_ + "/kit/NORMAL.FNT", std::string(4112, '\x11'));
    WriteRaw(dir_ + "/kit/ADV/VXR.CON", "con");
    WriteRaw(dir_ + "/kit/SBLASTER.DRV", "bank");
    WriteRaw(dir_ + "/kit/EXAMPLE/R.VXR", "r");
    WriteRaw(dir_ + "/kit/EXAMPLE/ADV/W.DAT", "w");
  }
};

TEST_F(NewProjectTest, LaysOutAdvDataAndExample) {
  MakeKit();
  vxr::NewProjectReport r = vxr::NewProject("ejemplo", dir_ + "/kit");
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/ejemplo/ADV"));
  EXPECT_EQ(ReadRaw(dir_ + "/ejemplo/NORMAL.FNT").size(), 4112u);
  EXPECT_EQ(ReadRaw(dir_ + "/ejemplo/ADV/VXR.CON"), "con");
  EXPECT_EQ(ReadRaw(dir_ + "/ejemplo/ADV/SBLASTER.DRV"), "bank");
  EXPECT_EQ(ReadRaw(dir_ + "/ejemplo/R.VXR"), "r");
  EXPECT_EQ(ReadRaw(dir_ + "/ejemplo/ADV/W.DAT"), "w");
  EXPECT_EQ(r.copied, (std::vector<std::string>{"NORMAL.FNT", "ADV\\VXR.CON",
                                                "ADV\\SBLASTER.DRV", "R.VXR", "ADV\\W.DAT"}));
}

TEST_F(NewProjectTest, NeverOverwritesTheAuthorsFiles) {
  MakeKit();
  std::filesystem::create_directories(dir_ + "/ejemplo");
  WriteRaw(dir_ + "/ejemplo/R.VXR", "mine");
  vxr::NewProjectReport r = vxr::NewProject("ejemplo", dir_ + "/kit");
  EXPECT_EQ(r.error, 0);
  EXPECT_EQ(ReadRaw(dir_ + "/ejemplo/R.VXR"), "mine");
}

TEST_F(NewProjectTest, EmptyKitStillGivesADirectoryWithAdv) {
  vxr::NewProjectReport r = vxr::NewProject("vacio", dir_ + "/nothing-here");
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/vacio/ADV"));
  EXPECT_TRUE(r.copied.empty());
}

// The directory is a Linux name typed in a shell: made as typed, never cut
// to 8.3 behind the author's back.
TEST_F(NewProjectTest, ALongLinuxNameIsKeptAsTyped) {
  MakeKit();
  vxr::NewProjectReport r = vxr::NewProject("mi-aventura.larga", dir_ + "/kit");
  EXPECT_EQ(r.error, 0);
  EXPECT_TRUE(std::filesystem::is_directory(dir_ + "/mi-aventura.larga/ADV"));
  EXPECT_EQ(ReadRaw(dir_ + "/mi-aventura.larga/R.VXR"), "r");
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/mi-avent.lar"));
}

// Every path under a directory, relative to it.
std::set<std::string> Tree(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    names.insert(std::filesystem::relative(e.path(), dir).string());
  return names;
}

// A full disk part way through: the layout says which file and why, and
// leaves nothing half made, a new project not at all, an existing one as it
// was. The disk fills where a file grows past the limit (EFBIG, as ENOSPC).
TEST_F(NewProjectTest, AFullDiskNamesTheFileAndLeavesNothingHalfMade) {
  MakeKit();
  WriteRaw(dir_ + "/kit/EXAMPLE/GRANDE.DAT", std::string(6000, 'g'));
  struct Case {
    const char* name;
    bool existing;       // the directory holds the author's R.VXR already
    rlim_t file_limit;
    const char* failed;  // the file named
  } cases[] = {
      {"new, the first file", false, 1000, "NORMAL.FNT"},
      {"new, a late file", false, 5000, "GRANDE.DAT"},
      {"existing, the first file", true, 1000, "NORMAL.FNT"},
      {"existing, a late file", true, 5000, "GRANDE.DAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(dir_ + "/p");
    if (c.existing) {
      std::filesystem::create_directories(dir_ + "/p");
      WriteRaw(dir_ + "/p/R.VXR", "mine");
    }
    const std::set<std::string> parent_before = Tree(dir_ + "/kit"), before = Tree(dir_);
    int pipe_fd[2];
    ASSERT_EQ(pipe(pipe_fd), 0);
    pid_t pid = fork();
    if (pid == 0) {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{c.file_limit, c.file_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
      vxr::NewProjectReport r = vxr::NewProject("p", dir_ + "/kit");
      std::string said = std::to_string(r.error) + "|" + r.failed + "|" + r.cause + "|" +
                         std::to_string(r.copied.size());
      (void)!write(pipe_fd[1], said.data(), said.size());
      _exit(0);
    }
    close(pipe_fd[1]);
    std::string said;
    char buf[256];
    for (ssize_t n; (n = read(pipe_fd[0], buf, sizeof buf)) > 0;) said.append(buf, static_cast<size_t>(n));
    close(pipe_fd[0]);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(said, std::string("101|") + c.failed + "|disco lleno|0");
    EXPECT_EQ(Tree(dir_), before);  // nothing new beside it either
    EXPECT_EQ(Tree(dir_ + "/kit"), parent_before);
    if (c.existing) {
      EXPECT_EQ(ReadRaw(dir_ + "/p/R.VXR"), "mine");
    }
  }
}

}  // namespace
