#include "runtime_fixture.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "pc/cp850.h"

namespace fs = std::filesystem;

namespace {
const fs::path kKit = KIT_BIN_DIR;
}

void RuntimeTest::SetUp() {
  TempDirTest::SetUp();
  fs::copy(kKit / "EXAMPLE", ".", fs::copy_options::recursive);
  fs::copy_file(kKit / "ADV" / "VXR.CON", "ADV/VXR.CON", fs::copy_options::overwrite_existing);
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
    if (n.size() > 4 && n.substr(n.size() - 4) == ".MAC") macros.push_back(n);
    if (n.size() > 4 && n.substr(n.size() - 4) == ".VXR") processes.push_back(n);
  }
  for (const auto* list : {&macros, &processes}) {
    std::string names;
    for (const std::string& n : *list) names += n + "\r\n";
    WriteRaw("VXK.TMP", names);
    std::string cmd = "'" + (kKit / "vxk").string() + "' " + std::to_string(list->size()) + " QTW > vxk.out 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (fs::exists("ERROR.TMP")) {
      std::string r = ReadRaw("ERROR.TMP");
      FAIL() << "vxk: " << pc::cp850::ToUtf8(r.substr(1, static_cast<uint8_t>(r[0]))) << ": "
             << pc::cp850::ToUtf8(r.substr(14, static_cast<uint8_t>(r[13])));
    }
  }
}

std::string RuntimeTest::Load() {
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
