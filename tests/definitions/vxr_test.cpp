// The definitions compiler as an author meets it: a project made by
// `vxr --new`, the file opened from vxr's Definiciones keys in the editor,
// F9, and ADV holding the change, or the editor back at the faulty line.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "pc/dos.h"
#include "pc/rig.h"
#include "test_dir.h"

namespace {

namespace fs = std::filesystem;

class DefinitionsUnderVxr : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    pc::rig::Rig maker;
    ASSERT_TRUE(maker.Launch("vxr", {"--new", "juego"}, dir_));
    ASSERT_EQ(maker.ExitCode(), 0) << maker.Output();
    project_ = dir_ + "/juego";
  }
  bool Shows(std::string_view text) { return vxr_.ScreenText().find(text) != std::string::npos; }
  bool Step(std::initializer_list<std::string_view> keys) {
    vxr_.Keys(keys);
    return vxr_.WaitIdle(30);
  }
  // 1-based number of the first line of a project file that starts with `start`.
  int LineOf(const std::string& file, const std::string& start) {
    std::string text = ReadRaw(project_ + "/" + file);
    int line = 1;
    for (size_t at = 0; at < text.size(); ++line) {
      if (text.compare(at, start.size(), start) == 0) return line;
      size_t end = text.find('\n', at);
      if (end == std::string::npos) break;
      at = end + 1;
    }
    return 0;
  }
  // In the editor on line 1: down to `line`, type `text` at its start, F9.
  void EditAndCompile(int line, std::string_view text) {
    for (int i = 1; i < line; ++i) vxr_.Key("Down");
    vxr_.Text(text);
    ASSERT_TRUE(Step({"F9"}));
  }
  static uint8_t Attributes(const std::string& name) {
    uint8_t a = 0xFF;
    pc::dos::GetAttributes(name, &a);
    return a;
  }
  pc::rig::Rig vxr_;
  std::string project_;
};

TEST_F(DefinitionsUnderVxr, ALocationChangedInTheEditorReachesLDat) {
  ASSERT_TRUE(vxr_.Launch("vxr", {}, project_) && vxr_.WaitIdle());
  ASSERT_TRUE(Step({"Enter"}));
  ASSERT_TRUE(Step({"F9"}));  // everything of the new project compiles
  ASSERT_TRUE(Shows("COMPILADOS")) << vxr_.Dump();
  ASSERT_TRUE(Step({"Enter"}));
  std::string before = ReadRaw(project_ + "/ADV/L.DAT");
  int first = LineOf("L.DEF", "/0") + 1;
  ASSERT_GT(first, 1);
  ASSERT_TRUE(Step({"Alt-L"}));
  ASSERT_TRUE(Shows("[LOCALIDADES")) << vxr_.Dump();
  EditAndCompile(first, "Bajo la lluvia. ");
  ASSERT_TRUE(Shows("COMPILADOS")) << vxr_.Dump();
  ASSERT_TRUE(Step({"Enter"}));
  std::string after = ReadRaw(project_ + "/ADV/L.DAT");
  ASSERT_EQ(after.size(), before.size());
  std::string old_text = before.substr(19, static_cast<uint8_t>(before[17]));
  EXPECT_EQ(after.substr(19, 16 + old_text.size()), "Bajo la lluvia. " + old_text);
  EXPECT_EQ(Attributes("juego\\L.DEF"), 0);
  vxr_.Key("Alt-X");
  EXPECT_EQ(vxr_.ExitCode(), 0);
}

TEST_F(DefinitionsUnderVxr, AnObjectsErrorReopensTheEditorAtItsLine) {
  ASSERT_TRUE(vxr_.Launch("vxr", {}, project_) && vxr_.WaitIdle());
  ASSERT_TRUE(Step({"Enter"}));
  ASSERT_TRUE(Step({"F9"}));
  ASSERT_TRUE(Shows("COMPILADOS")) << vxr_.Dump();
  ASSERT_TRUE(Step({"Enter"}));
  std::string objects = ReadRaw(project_ + "/ADV/O.DAT");
  int line = LineOf("O.DEF", "/0");
  ASSERT_GT(line, 0);
  ASSERT_TRUE(Step({"Alt-O"}));
  EditAndCompile(line, "X");
  // Back in the editor on the faulty line, the message shown.
  std::string at = " " + std::to_string(line) + ":1 ";
  EXPECT_EQ(vxr_.Row(23).substr(5, at.size()), at) << vxr_.Dump();
  EXPECT_EQ(vxr_.Row(4 + line - 1).substr(2, 3), "X/0") << vxr_.Dump();
  EXPECT_TRUE(Shows("Texto antes de la primera entrada")) << vxr_.Dump();
  ASSERT_TRUE(Step({"Esc"}));
  EXPECT_EQ(Attributes("juego\\O.DEF"), 0x20) << "still marked as changed";
  EXPECT_EQ(ReadRaw(project_ + "/ADV/O.DAT"), objects);
  EXPECT_FALSE(fs::exists(project_ + "/ERROR.TMP"));
  vxr_.Key("Alt-X");
  EXPECT_EQ(vxr_.ExitCode(), 0);
}

}  // namespace
