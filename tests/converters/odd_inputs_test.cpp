// Every command-line tool given an input that is not a file (a FIFO with no
// writer, a device that never ends) or that is empty or one byte long: it
// ends at once with its own message, and an older output stays as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/rig.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;

struct Tool {
  const char* program;
  std::vector<std::string> args;
  const char* input;    // Linux name the tool reads
  const char* output;   // Linux name it would write, or null
  const char* refusal;  // what it says of an input that is not a file
  bool exit_zero = false;  // the player ends with 0 on every way out
};

const Tool kTools[] = {
    {"tesela", {"F"}, "F.PCX", "F.TWK", "Error: Fichero no se encuentra."},
    {"velado", {"F"}, "F.PCX", nullptr, "No se encuentra fichero."},
    {"fuenconv", {"F.FNT", "O.FNT"}, "F.FNT", "O.FNT", "F.FNT: no es un fichero"},
    {"ruidos", {"F"}, "F.VOC", "F.SFX", "Fichero no se encuentra."},
    {"melotra", {"F"}, "F.DAT", "F.SND", "No se pudo abrir fichero."},
    {"sonara", {"F"}, "ADV/F.SBM", nullptr, "Fichero no se encuentra.", true},
    {"play", {"F"}, "ADV/F.SND", nullptr, "no se encuentra ADV\\F.SND"},
};

class OddInputTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("ADV");
    setenv("KIT_AUDIO", "none", 1);
  }
  // Runs the tool to its end; what it wrote, on the screen or its output.
  static std::string Run(const Tool& t, int* code) {
    pc::rig::Rig rig;
    EXPECT_TRUE(rig.Launch(t.program, t.args, ""));
    // A reader that waits or reads for ever is killed here and fails.
    *code = rig.ExitCode();
    if (!rig.Ended()) rig.Kill();
    return rig.Output() + rig.ScreenText();
  }
};

TEST_F(OddInputTest, NoToolWaitsOnAPipeOrReadsADeviceForEver) {
  for (const Tool& t : kTools) {
    for (bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(t.program) + (fifo ? " FIFO" : " /dev/zero"));
      fs::remove(t.input);
      if (fifo) ASSERT_EQ(mkfifo(t.input, 0666), 0);
      else fs::create_symlink("/dev/zero", t.input);
      if (t.output != nullptr) WriteRaw(t.output, "older");
      int code = 0;
      std::string said = Run(t, &code);
      EXPECT_NE(code, -1);
      if (!t.exit_zero) {
        EXPECT_NE(code, 0);
      }
      EXPECT_NE(said.find(t.refusal), std::string::npos) << said;
      if (t.output != nullptr) {
        EXPECT_EQ(ReadRaw(t.output), "older");
      }
    }
  }
}

TEST_F(OddInputTest, EmptyAndOneByteInputsConvertNothing) {
  // velado marks what bytes there are (one byte becomes "V") and refuses an
  // empty file; the others keep their older output.
  struct Case {
    const char* program;
    std::vector<std::string> args;
    const char* input;
    const char* output;
    const char* empty_says;
    const char* one_byte_says;
  } cases[] = {
      {"tesela", {"F"}, "F.PCX", "F.TWK", "Error:", "Error:"},
      {"velado", {"F"}, "F.PCX", nullptr, "Fichero vac\u00EDo: no ha sido modificado.",
       "OK. Fichero F.PCX ha sido modificado."},
      {"fuenconv", {"F.FNT", "O.FNT"}, "F.FNT", "O.FNT", "Runtime error 100", "Runtime error 100"},
      {"ruidos", {"F"}, "F.VOC", "F.SFX", "Error : Fichero VOC demasiado corto.",
       "Error : Fichero VOC demasiado corto."},
      {"melotra", {"F"}, "F.DAT", "F.SND", "No es un fichero DAT de Melody Maker.",
       "No es un fichero DAT de Melody Maker."},
  };
  for (const Case& c : cases) {
    for (const std::string& input : {std::string(), std::string("\x0A")}) {
      SCOPED_TRACE(std::string(c.program) + " " + std::to_string(input.size()) + " bytes");
      WriteRaw(c.input, input);
      if (c.output != nullptr) WriteRaw(c.output, "older");
      int code = 0;
      std::string said = Run({c.program, c.args, c.input, c.output, "", false}, &code);
      const char* expected = input.empty() ? c.empty_says : c.one_byte_says;
      EXPECT_NE(said.find(expected), std::string::npos) << said;
      if (c.output != nullptr) {
        EXPECT_NE(code, 0);
        EXPECT_EQ(ReadRaw(c.output), "older");
      }
    }
  }
  EXPECT_EQ(ReadRaw("F.PCX"), "V");
}

}  // namespace
