#include "environment/newproject.h"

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

}  // namespace
