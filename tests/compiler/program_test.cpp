// The `vxk` program itself, as the environment starts it: real command table
// and compile stages, exit code 0 whatever happens.
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

class ProgramTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("ADV");
    fs::copy_file(std::string(KIT_BIN_DIR) + "/ADV/VXR.CON", "ADV/VXR.CON");
    WriteRaw("ADV/V.DAT", std::string("\x05" "coger\x0A\x05" "mirar\x0B", 14));
    WriteRaw("ADV/N.DAT", std::string("\x05" "llave\x1E", 7));
    WriteRaw("ADV/P.DAT", "");
    WriteRaw("C.DAT", "Objetos=12 ; comentario\r\n");
  }
  // Runs vxk with the words; returns its exit code, standard output in *out.
  int Vxk(const std::string& words, std::string* out = nullptr) {
    std::string cmd = "'" + std::string(KIT_BIN_DIR) + "/vxk' " + words + " > vxk.out 2>&1";
    int status = std::system(cmd.c_str());
    if (out != nullptr) *out = ReadRaw("vxk.out");
    fs::remove("vxk.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(ProgramTest, ThreeProcessesWithAnErrorInTheSecond) {
  WriteRaw("VXK.TMP", "1.VXR\r\n2.VXR\r\n3.VXR\r\n");
  WriteRaw("1.VXR", "-coger llave\r\n  write {Hola}\r\n  notdone\r\n\r\n");
  WriteRaw("2.VXR", "-mirar *\r\n  notdone\r\n-saltar *\r\n  done\r\n\r\n");
  WriteRaw("3.VXR", "-mirar *\r\n  done\r\n\r\n");
  WriteRaw("ADV/3.XMP", "viejo");
  EXPECT_EQ(Vxk("3 QTW"), 0);
  std::string xmp = ReadRaw("ADV/1.XMP");
  ASSERT_EQ(xmp.size(), 9u);
  EXPECT_EQ(xmp.substr(0, 7), std::string("\x0A\x1E\x14\x01\x00\x00\x00", 7));
  EXPECT_EQ(ReadRaw("ADV/1.PAK").size(), 6u);
  EXPECT_EQ(ReadRaw("ADV/3.XMP"), "viejo");
  std::string rec = ReadRaw("ERROR.TMP");
  ASSERT_EQ(rec.size(), 98u);
  EXPECT_EQ(rec.substr(0, 6), "\x05" "2.VXR");
  EXPECT_EQ(rec.substr(13, 18), "\x11" "Verbo desconocido");
  EXPECT_EQ(rec.substr(94), std::string("\x03\0\0\0", 4));
}

TEST_F(ProgramTest, RefusalAndEmptyRunsEndWithCodeZero) {
  std::string out;
  EXPECT_EQ(Vxk("1 qtw", &out), 0);
  EXPECT_EQ(out.substr(0, 21), "VX Compiler Pro, por ");
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_EQ(Vxk("nada QTW", &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_EQ(Vxk("2 QTW"), 0) << "no VXK.TMP";
  EXPECT_TRUE(fs::exists("ERROR.TMP"));
}

}  // namespace
