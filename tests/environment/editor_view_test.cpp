// An outside editor sees a code page 850 source in UTF-8; what it changed
// goes back in code page 850, or stays in the copy when it cannot.
#include <cstdlib>
#include <functional>

#include "env_fixture.h"
#include "pc/dos.h"

namespace {

namespace rig = pc::rig;

// The stand-in editor: records its command line and rewrites the file it
// was given (the last word) as told.
std::function<std::string(const std::string&)> g_edit;
std::string g_seen;  // what the editor found in its file
vxr::ProgramRun FakeEditor(std::string_view program, std::string_view cmd, std::string_view dir) {
  RecordStart(program, cmd, dir);
  // The name follows the last space: "+2 1.VX8" gives "1.VX8"; with no space rfind gives npos,
  // npos + 1 wraps to 0, and the whole command line is the name.
  std::string name(cmd.substr(cmd.rfind(' ') + 1));
  std::vector<uint8_t> bytes;
  pc::dos::ReadFile(name, &bytes);
  g_seen.assign(bytes.begin(), bytes.end());
  // With no edit set, the editor leaves the file as it found it.
  if (g_edit) {
    std::string out = g_edit(g_seen);
    pc::dos::ReplaceFile(name, out.data(), out.size());
  }
  return {true, 0, 0};
}

// Replaces only the first match and returns s unchanged when from is absent.
std::string Replace(std::string s, const std::string& from, const std::string& to) {
  size_t at = s.find(from);
  if (at != std::string::npos) s.replace(at, from.size(), to);
  return s;
}

class EditorViewTest : public EnvTest {
 protected:
  void SetUp() override {
    EnvTest::SetUp();
    vxr::SetProgramStarter(FakeEditor);
    g_edit = nullptr;
    g_seen.clear();
    // The setting is cleared so one case's value cannot reach the next.
    unsetenv("VXKIT_EDITOR_UTF8");
  }
  void TearDown() override {
    unsetenv("VXKIT_EDITOR_UTF8");
    EnvTest::TearDown();
  }
};

const std::string kCp850 = "; el n\xA3mero del ca\xA4\xA2n\r\n  message 3\r\n";  // número, cañón
// The same text as kCp850 in UTF-8: what the editor should be shown.
const std::string kUtf8 = "; el n\xC3\xBAmero del ca\xC3\xB1\xC3\xB3n\r\n  message 3\r\n";

TEST_F(EditorViewTest, RoundTripsThroughUtf8OnlyWhenChangedAndRepresentable) {
  const struct {
    const char* what;
    std::function<std::string(const std::string&)> edit;
    std::string source_after;
    bool copy_kept;
    std::string box;  // a message box row shown, empty: none
  } cases[] = {
      {"unchanged", nullptr, kCp850, false, ""},
      {"one accented word changed",
       [](const std::string& s) { return Replace(s, "n\xC3\xBAmero", "\xC3\xBAltimo"); },
       Replace(kCp850, "n\xA3mero", "\xA3ltimo"), false, ""},
      {"a character without a CP850 form",
       [](const std::string& s) { return Replace(s, "message", "\xE2\x82\xAC message"); },  // €
       kCp850, true, "SIN FORMA EN CP850: EL TEXTO QUEDA EN 1.VX8"},
  };
  for (const auto& c : cases) {
    SetUp();
    WriteRaw(dir_ + "/1.VXR", kCp850);
    g_edit = c.edit;
    std::string box_row;
    // Whenever the environment waits for a key, row 12 is saved and "x" dismisses the box; box_row
    // stays empty if no box was shown.
    rig::SetOnWait([&] {
      box_row = rig::Row(12);
      rig::PushKey("x");
    });
    vxr::StartExternalEditor("vi", "1.VXR", 2);
    rig::SetOnWait(nullptr);
    ASSERT_EQ(g_started.size(), 1u) << c.what;
    EXPECT_EQ(g_started[0].command_line, "+2 1.VX8") << c.what;
    EXPECT_EQ(g_seen, kUtf8) << c.what;
    EXPECT_EQ(ReadRaw(dir_ + "/1.VXR"), c.source_after) << c.what;
    // The copy stays only when the edit cannot go back to code page 850.
    EXPECT_EQ(std::filesystem::exists(dir_ + "/1.VX8"), c.copy_kept) << c.what;
    if (c.box.empty()) EXPECT_EQ(box_row, "") << c.what;
    else EXPECT_NE(box_row.find(c.box), std::string::npos) << c.what << ": " << box_row;
  }
  // The kept copy is the author's text: the next edit starts from it.
  g_edit = [](const std::string& s) { return Replace(s, "\xE2\x82\xAC ", ""); };
  g_started.clear();
  vxr::StartExternalEditor("vi", "1.VXR", 0);
  EXPECT_EQ(g_started[0].command_line, "1.VX8");
  EXPECT_NE(g_seen.find("\xE2\x82\xAC"), std::string::npos);
  EXPECT_EQ(ReadRaw(dir_ + "/1.VXR"), kCp850);
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/1.VX8"));
}

// ASCII-only text, text already in UTF-8, or VXKIT_EDITOR_UTF8 set to "no": the editor gets the
// source itself and no .MA8 copy is made.
TEST_F(EditorViewTest, SourcesTheEditorCanReadAlreadyAndTheSettingGoStraight) {
  const struct {
    const char* what;
    std::string source;
    const char* setting;
  } cases[] = {
      {"ASCII only", "  message 3\r\n", nullptr},
      {"already UTF-8", kUtf8, nullptr},
      {"turned off", kCp850, "no"},
  };
  for (const auto& c : cases) {
    SetUp();
    WriteRaw(dir_ + "/2.MAC", c.source);
    if (c.setting != nullptr) setenv("VXKIT_EDITOR_UTF8", c.setting, 1);
    vxr::StartExternalEditor("nano", "2.MAC", 0);
    ASSERT_EQ(g_started.size(), 1u) << c.what;
    EXPECT_EQ(g_started[0].command_line, "2.MAC") << c.what;
    EXPECT_EQ(g_seen, c.source) << c.what;
    EXPECT_FALSE(std::filesystem::exists(dir_ + "/2.MA8")) << c.what;
  }
}

}  // namespace
