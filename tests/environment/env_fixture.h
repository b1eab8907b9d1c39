// Runs the environment on a headless machine in a fresh project directory.
// Each step runs when the environment waits for a key with nothing queued:
// it looks at the screen and pushes the next keys.
#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "environment/actions.h"
#include "environment/config.h"
#include "environment/startup.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "test_dir.h"

struct Started {
  std::string program, command_line, directory;  // directory: the child's, empty for the same
};
inline std::vector<Started> g_started;
inline vxr::ProgramRun RecordStart(std::string_view program, std::string_view command_line,
                                   std::string_view directory) {
  g_started.push_back({std::string(program), std::string(command_line), std::string(directory)});
  return {true, 0, 0};
}

inline uint64_t g_free_before = 50000000, g_free_after = 50000000;
inline int g_free_calls = 0;
inline int64_t g_probe_size = -1;  // VXR.$$$ in the current directory when measured after
// Start-up measures free space for panel B, then before and after the
// compressed-disk probe.
inline uint64_t FakeFreeSpace() {
  ++g_free_calls;
  if (g_free_calls == 3) {
    std::error_code ec;
    auto size = std::filesystem::file_size("VXR.$$$", ec);
    g_probe_size = ec ? -1 : static_cast<int64_t>(size);
  }
  return g_free_calls <= 2 ? g_free_before : g_free_after;
}

class EnvTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    pc::rig::StartHeadless();
    g_started.clear();
    g_free_before = g_free_after = 50000000;
    g_free_calls = 0;
    g_probe_size = -1;
    vxr::SetFreeSpaceProbe(FakeFreeSpace);
    vxr::SetProgramStarter(RecordStart);
  }
  void TearDown() override {
    pc::rig::SetOnWait(nullptr);
    vxr::SetFreeSpaceProbe(nullptr);
    vxr::SetProgramStarter(nullptr);
    TempDirTest::TearDown();
  }

  using Step = std::function<void()>;
  // Runs the environment through the steps; returns its exit code.
  int RunWith(std::vector<Step> steps) {
    auto queue = std::make_shared<std::deque<Step>>(steps.begin(), steps.end());
    pc::rig::SetOnWait([queue] {
      if (queue->empty()) return;  // the rig then fails the wait
      Step step = queue->front();
      queue->pop_front();
      step();
    });
    int code = vxr::RunEnvironment();
    left_over_ = queue->size();
    pc::rig::SetOnWait(nullptr);
    return code;
  }
  static Step Keys(std::initializer_list<std::string_view> names) {
    std::vector<std::string> copy(names.begin(), names.end());
    return [copy] {
      for (const std::string& k : copy) pc::rig::PushKey(k);
    };
  }
  static std::string Text(int column, int row, int length) {
    return pc::rig::Row(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
  }
  void WriteConfig(const vxr::Configuration& c) {
    std::vector<uint8_t> b = vxr::EncodeConfiguration(c);
    WriteRaw(dir_ + "/VXR.CFG", std::string(b.begin(), b.end()));
  }
  std::string ConfigBytes() { return ReadRaw(dir_ + "/VXR.CFG"); }
  static std::string Font(char fill, size_t size = 4112) {
    std::string f(size, fill);
    return f;
  }
  size_t left_over_ = 0;
};
