// The program as the environment starts it: "<letter> QTW" in the project
// directory, the verdict in ERROR.TMP, outputs replaced whole or not at all.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

class Modo2Test : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("ADV");
    WriteRaw("V.DEF", "V 1 NORTE\r\nN 50 LUZ\r\n");
    WriteRaw("L.DEF", "/0\r\nAqu\xA1.\r\n");
  }
  static int Run(const std::string& args) {
    std::string cmd = "'" KIT_BIN_DIR "/modo2' " + args + " > out.txt 2>&1";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

TEST_F(Modo2Test, SuccessLeavesNoErrorFile) {
  WriteRaw("ERROR.TMP", "stale verdict");
  ASSERT_EQ(Run("v QTW"), 0);
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_EQ(ReadRaw("ADV/V.DAT"), std::string("\x05norte\x01", 7));
  EXPECT_EQ(ReadRaw("ADV/N.DAT"), std::string("\x03luz\0\0\x32", 7));
  EXPECT_EQ(ReadRaw("ADV/P.DAT"), "");
  EXPECT_EQ(ReadRaw("out.txt"), "") << "started by the environment, it prints nothing";
}

// A compile that changes one word list rewrites that one only.
TEST_F(Modo2Test, UnchangedOutputsAreLeftAlone) {
  ASSERT_EQ(Run("v QTW"), 0);
  fs::last_write_time("ADV/N.DAT", fs::file_time_type(std::chrono::hours(24 * 365)));
  fs::file_time_type old_time = fs::last_write_time("ADV/N.DAT");
  WriteRaw("V.DEF", "V 2 SUR\r\nN 50 LUZ\r\n");
  ASSERT_EQ(Run("v QTW"), 0);
  EXPECT_EQ(ReadRaw("ADV/V.DAT"), std::string("\x03sur\0\0\x02", 7));
  EXPECT_EQ(fs::last_write_time("ADV/N.DAT"), old_time);
  EXPECT_EQ(ReadRaw("ADV/N.DAT"), std::string("\x03luz\0\0\x32", 7));
}

// OG.DAT holds the articles; an O.DEF that no longer has any takes it away,
// and a failed compile leaves it as it was.
TEST_F(Modo2Test, TheArticlesFileComesAndGoesWithTheArticles) {
  WriteRaw("O.DEF", "/0 LA LUZ 0 1 A\r\nuna luz\r\n");
  ASSERT_EQ(Run("o QTW"), 0);
  EXPECT_EQ(ReadRaw("ADV/OG.DAT"), std::string("\x02\xFF", 2));
  WriteRaw("O.DEF", "/0 LA LUZ 0 1 X\r\nuna luz\r\n");
  ASSERT_EQ(Run("o QTW"), 0);
  EXPECT_TRUE(fs::exists("ERROR.TMP"));
  EXPECT_TRUE(fs::exists("ADV/OG.DAT"));
  WriteRaw("O.DEF", "/0 LUZ 0 1 A\r\nuna luz\r\n");
  ASSERT_EQ(Run("o"), 0);
  EXPECT_FALSE(fs::exists("ADV/OG.DAT"));
  EXPECT_EQ(ReadRaw("out.txt"), "O.DEF compilado: ADV\\O.DAT ADV\\O.IDX ADV\\O.PAK\r\n");
}

TEST_F(Modo2Test, AnErrorIsOneRecordAndTheOutputsStayAsTheyWere) {
  ASSERT_EQ(Run("l QTW"), 0);
  std::string before = ReadRaw("ADV/L.DAT");
  ASSERT_EQ(before.size(), 1282u);
  WriteRaw("L.DEF", "/0\r\nAqu\xA1.\r\n>OESTE 0\r\n");
  ASSERT_EQ(Run("L QTW"), 0);
  std::string record = ReadRaw("ERROR.TMP");
  ASSERT_EQ(record.size(), 85u);
  std::string message = "La direcci\xA2n no es un verbo de V.DEF: OESTE";
  EXPECT_EQ(record.substr(0, 1 + message.size()), static_cast<char>(message.size()) + message);
  EXPECT_EQ(record.substr(81), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(ReadRaw("ADV/L.DAT"), before);
}

// A file that cannot be replaced stops the compile before any output of
// that definitions file changes.
TEST_F(Modo2Test, AFailedWriteChangesNoOutput) {
  ASSERT_EQ(Run("v QTW"), 0);
  std::string verbs = ReadRaw("ADV/V.DAT");
  WriteRaw("V.DEF", "V 2 SUR\r\nN 50 LUZ\r\n");
  fs::remove("ADV/N.DAT");
  fs::create_directory("ADV/N.DAT");
  ASSERT_EQ(Run("v QTW"), 0);
  std::string record = ReadRaw("ERROR.TMP");
  ASSERT_EQ(record.size(), 85u);
  EXPECT_EQ(record.substr(1, static_cast<uint8_t>(record[0])), "No se puede escribir ADV\\N.DAT");
  EXPECT_EQ(ReadRaw("ADV/V.DAT"), verbs);
}

// A file far larger than any definitions file is refused unread.
TEST_F(Modo2Test, AHugeSourceIsRefused) {
  fs::resize_file("V.DEF", (size_t{16} << 20) + 1);
  ASSERT_EQ(Run("v QTW"), 0);
  std::string record = ReadRaw("ERROR.TMP");
  ASSERT_EQ(record.size(), 85u);
  EXPECT_EQ(record.substr(1, static_cast<uint8_t>(record[0])), "Fichero demasiado grande (m\xA0s de 16 MB): V.DEF");
}

// With no way to deliver the verdict the run must not look like a success.
TEST_F(Modo2Test, AnUnwritableVerdictIsAFailure) {
  WriteRaw("M.DEF", "/1\r\nHola\r\n");
  fs::create_directory("ERROR.TMP");
  EXPECT_EQ(Run("m QTW"), 1);
  EXPECT_NE(ReadRaw("out.txt").find("No se puede crear ERROR.TMP"), std::string::npos) << ReadRaw("out.txt");
}

TEST_F(Modo2Test, FromAShellTheVerdictIsPrinted) {
  EXPECT_EQ(Run("v"), 0);
  EXPECT_EQ(ReadRaw("out.txt"), "V.DEF compilado: ADV\\V.DAT ADV\\N.DAT ADV\\P.DAT\r\n");
  WriteRaw("M.DEF", "/1\r\nHola\r\n");
  EXPECT_EQ(Run("m"), 1);
  EXPECT_EQ(ReadRaw("out.txt"), "M.DEF: error en línea 1 : Entrada fuera de orden: se esperaba /0\r\n");
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_EQ(Run(""), 2);
  EXPECT_NE(ReadRaw("out.txt").find("Uso: MODO2"), std::string::npos);
}

}  // namespace

namespace {

// F9 in a fresh copy of the example compiles its definitions in directory
// order (L, M, O, S, V: objects before the words they name); the files are
// those the build made, byte for byte.
TEST_F(Modo2Test, TheExampleAsF9CompilesItIsWhatTheBuildShips) {
  const fs::path example = fs::path(KIT_BIN_DIR) / "EXAMPLE";
  for (const char* def : {"L.DEF", "M.DEF", "O.DEF", "S.DEF", "V.DEF"})
    fs::copy_file(example / def, def, fs::copy_options::overwrite_existing);
  for (const char* letter : {"l", "m", "o", "s", "v"}) {
    ASSERT_EQ(Run(std::string(letter) + " QTW"), 0);
    ASSERT_FALSE(fs::exists("ERROR.TMP")) << letter << ": " << ReadRaw("ERROR.TMP");
  }
  int compared = 0;
  for (const auto& e : fs::directory_iterator(example / "ADV")) {
    std::string name = e.path().filename().string();
    std::string ext = e.path().extension().string();
    if (ext != ".DAT" && ext != ".IDX" && ext != ".PAK") continue;  // the example's media
    EXPECT_EQ(ReadRaw("ADV/" + name), ReadRaw(e.path().string())) << name;
    ++compared;
  }
  EXPECT_EQ(compared, 12);  // with RECIPIEN.DAT: the example names its chest @COFRE
}

}  // namespace
