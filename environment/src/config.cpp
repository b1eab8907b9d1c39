/*
 * Keeps the single run state, made on the first call to Run(), and moves its Configuration to and
 * from the configuration file. Fields are written in a fixed order (tester arguments, run count,
 * character set name, editor program, built-in editor flag) and read back in that same order. A
 * missing, unreadable or too-short file gives a default Configuration; a failed save ends the run
 * with fatal error 1.
 */
#include "environment/config.h"

#include "environment/startup.h"
#include "pc/dos.h"

namespace vxr {

RunState& Run() {
  static RunState state;
  return state;
}

std::vector<uint8_t> EncodeConfiguration(const Configuration& config) {
  pc::ByteWriter w;
  config.tester_arguments.Write(w);
  w.U8(config.run_count);
  config.character_set_name.Write(w);
  config.editor_program.Write(w);
  w.U8(config.use_built_in_editor);
  return std::move(w.bytes());
}

Configuration DecodeConfiguration(const std::vector<uint8_t>& bytes) {
  Configuration config;
  if (bytes.size() < kConfigBytes) return config;
  // The reader is limited to kConfigBytes, so any bytes after that are ignored.
  pc::ByteReader r(bytes.data(), kConfigBytes);
  config.tester_arguments.Read(r);
  config.run_count = r.U8();
  config.character_set_name.Read(r);
  config.editor_program.Read(r);
  config.use_built_in_editor = r.U8();
  return config;
}

void LoadConfiguration() {
  std::vector<uint8_t> bytes;
  if (pc::dos::ReadFile(kConfigFile, &bytes) != pc::dos::kOk) bytes.clear();
  Run().config = DecodeConfiguration(bytes);
}

void SaveConfiguration() {
  if (pc::dos::ReplaceFile(kConfigFile, EncodeConfiguration(Run().config)) != pc::dos::kOk)
    FatalError(1);
}

}  // namespace vxr
