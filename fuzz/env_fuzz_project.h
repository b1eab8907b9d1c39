// A scratch project for the environment's fuzz targets: a directory of its
// own (made current only while an input runs, so the fuzzer's own relative
// paths keep working), a headless machine, and Esc and Enter in turn for
// every key the environment waits for, so each input ends.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "environment/actions.h"
#include "pc/rig.h"

namespace env_fuzz {

class Project {
 public:
  Project() {
    char tmpl[] = "/tmp/vxr-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir_ = tmpl;
    std::filesystem::create_directory(dir_ + "/ADV");
    vxr::SetProgramStarter([](std::string_view, std::string_view, std::string_view) {
      return vxr::ProgramRun{true, 0, 0};
    });
  }
  // One input's run: a fresh machine; Esc leaves a field or list, Enter a
  // table.
  void Begin() {
    home_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
    waits_ = 0;
    pc::rig::StartHeadless([this] {
      // An action that asks for keys without end is a hang, not a run.
      if (++waits_ > 200) abort();
      pc::rig::PushKey(waits_ % 2 ? "Esc" : "Enter");
    });
  }
  void End() {
    pc::rig::SetOnWait(nullptr);
    std::filesystem::current_path(home_);
  }
  void Write(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(dir_ + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::filesystem::path home_;
  int waits_ = 0;
};

}  // namespace env_fuzz
