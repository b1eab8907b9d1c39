// VXR.CFG and the run state the environment's parts share.
//
// VXR.CFG, in the project directory, exactly 191 bytes, no header:
//   offset  size  field
//        0    51  TesterArguments   length byte 0-50, 50 characters
//       51     1  RunCount          completed runs, wraps 255 -> 0
//       52     9  CharacterSetName  length byte 0-8, 8 characters
//       61   129  EditorProgram     length byte 0-128, 128 characters
//      190     1  UseBuiltInEditor  1 = EDVXR, 0 = EditorProgram
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bytes.h"

namespace vxr {

constexpr size_t kConfigBytes = 191;
constexpr const char* kConfigFile = "VXR.CFG";

struct Configuration {
  pc::PString<50> tester_arguments;
  uint8_t run_count = 0;
  pc::PString<8> character_set_name{"NORMAL"};
  pc::PString<128> editor_program{"EDVXR.EXE"};
  uint8_t use_built_in_editor = 1;
};

std::vector<uint8_t> EncodeConfiguration(const Configuration& config);
// A file shorter than 191 bytes gives the defaults, as a missing one does.
Configuration DecodeConfiguration(const std::vector<uint8_t>& bytes);

struct RunState {
  Configuration config;
  std::string last_edited;  // at most 12 characters
  bool compile_failed = false;
  std::string temp_prefix;  // at most 128 characters, ends in '\' or is empty
};
RunState& Run();

void LoadConfiguration();
// Fatal error 1 when the file cannot be written.
void SaveConfiguration();

}  // namespace vxr
