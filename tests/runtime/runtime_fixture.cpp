/*
 * Builds each runtime test's project in the temporary directory from the kit's example, stripping
 * the example's media lines unless the test asks for them. Tests can write extra process sources,
 * which are compiled with the kit's vxk, macros first and then processes. Load must follow
 * Compile; it moves the working directory into ADV and loads db_. Ready chains both and builds a
 * headless Game over db_. StartAndAskForHelp drives a rig past the title page and gives the order
 * "ayuda".
 */
#include "runtime_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "pc/cp850.h"
#include "pc/dos.h"

namespace fs = std::filesystem;

namespace {
const fs::path kKit = KIT_BIN_DIR;
}

namespace {

// Drops the lines that call the example's media: its media commands and the
// calls of its picture and window processes.
void DropMediaLines(const fs::path& source) {
  std::ifstream in(source, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kept;
  // Lines are cut after each '\n' and kept with it, so CR LF endings survive unchanged; a last
  // line without a newline is still checked.
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    // Only the text before ';' is looked at, and only its first two words. So "process 4" is
    // dropped, while "process 40" and a media word inside a comment are kept.
    std::string code = line.substr(0, line.find(';'));
    std::istringstream words(code);
    std::string first, second;
    words >> first >> second;
    bool media = first == "font" || first == "music" || first == "sound" ||
                 (first == "process" && (second == "4" || second == "5"));
    if (!media) kept += line;
  }
  // The input is closed before the same file is truncated and rewritten.
  in.close();
  std::ofstream(source, std::ios::binary | std::ios::trunc) << kept;
}

}  // namespace

void RuntimeTest::SetUp() {
  TempDirTest::SetUp();
  fs::copy(kKit / "EXAMPLE", ".", fs::copy_options::recursive);
  fs::copy_file(kKit / "ADV" / "VXR.CON", "ADV/VXR.CON", fs::copy_options::overwrite_existing);
  // With ExampleMedia the sources stay exactly as they ship.
  if (ExampleMedia()) return;
  for (const auto& e : fs::directory_iterator(".")) {
    std::string ext = e.path().extension().string();
    if (ext == ".VXR" || ext == ".MAC") DropMediaLines(e.path());
  }
}

void RuntimeTest::AddProcess(int n, const std::string& body) {
  std::string text = body;
  if (text.empty() || (text[0] != '-' && text[0] != '\\')) text = "-* *\n" + text + "\ndone\n";
  std::string dos;
  for (char c : text) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  WriteRaw(std::to_string(n) + ".VXR", rt::Cp(dos));
}

void RuntimeTest::Compile() {
  std::vector<std::string> macros, processes;
  for (const auto& e : fs::directory_iterator(".")) {
    std::string n = e.path().filename().string();
    // The suffix test is case-sensitive, so lowercase .mac or .vxr names are not compiled.
    if (n.size() > 4 && n.substr(n.size() - 4) == ".MAC") macros.push_back(n);
    if (n.size() > 4 && n.substr(n.size() - 4) == ".VXR") processes.push_back(n);
  }
  for (const auto* list : {&macros, &processes}) {
    std::string names;
    for (const std::string& n : *list) names += n + "\r\n";
    WriteRaw("VXK.TMP", names);
    std::string cmd = "'" + (kKit / "vxk").string() + "' " + std::to_string(list->size()) + " QTW > vxk.out 2>&1";
    int status = std::system(cmd.c_str());
    // A failing ASSERT only returns from Compile, so callers that must stop use
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (fs::exists("ERROR.TMP")) {
      std::string r = ReadRaw("ERROR.TMP");
      // ERROR.TMP holds two length-prefixed fields: the length in byte 0 for the text from byte 1,
      // and the length in byte 13 for the text from byte 14.
      FAIL() << "vxk: " << pc::cp850::ToUtf8(r.substr(1, static_cast<uint8_t>(r[0]))) << ": "
             << pc::cp850::ToUtf8(r.substr(14, static_cast<uint8_t>(r[13])));
    }
  }
  // As the environment does after a compile: every source counts as
  // compiled (the definitions as the example's ADV ships them).
  for (const auto& e : fs::directory_iterator(".")) {
    std::string ext = e.path().extension().string();
    if (ext == ".VXR" || ext == ".MAC" || ext == ".DEF") {
      ASSERT_EQ(pc::dos::SetAttributes(e.path().filename().string(), 0), pc::dos::kOk);
    }
  }
}

std::string RuntimeTest::Load() {
  // The working directory stays in ADV afterwards. This is why Ready hands the Game ".." as the
  // project.
  fs::current_path("ADV");
  return rt::LoadDatabase(&db_, "");
}

rt::Game& RuntimeTest::Ready() {
  Compile();
  EXPECT_EQ(pc::cp850::ToUtf8(Load()), "");
  game_ = std::make_unique<rt::Game>(&db_, "..");
  game_->SetHeadless(true);
  game_->Reset();
  return *game_;
}

bool RuntimeTest::StartAndAskForHelp(pc::rig::Rig& rig) {
  if (!rig.Launch("tester", {}, (fs::current_path() / "ADV").string()) || !rig.WaitIdle()) return false;
  rig.Key("Enter");
  if (!rig.WaitIdle()) return false;
  rig.Text("ayuda");
  rig.Key("Enter");
  return rig.WaitIdle();
}
