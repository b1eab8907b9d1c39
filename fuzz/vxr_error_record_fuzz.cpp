// Any bytes as the ERROR.TMP a compiler leaves (the first byte chooses VXK
// or MODO2.OVR): the driver never reads past the record, and a record
// shorter than its layout never lets the failing source count as compiled.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "env_fuzz_project.h"
#include "pc/dos.h"

namespace {

std::vector<uint8_t> g_record;
bool g_vxk = true;

vxr::ProgramRun LeaveRecord(std::string_view program, std::string_view, std::string_view) {
  if ((program == "VXK.EXE") == g_vxk && (program == "VXK.EXE" || program == "MODO2.OVR"))
    pc::dos::ReplaceFile("ERROR.TMP", g_record);
  return {true, 0, 0};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static env_fuzz::Project project;
  if (size < 1) return 0;
  g_vxk = (data[0] & 1) == 0;
  g_record.assign(data + 1, data + size);
  const char* source = g_vxk ? "A.MAC" : "L.DEF";
  project.Write(source, data, 0);
  project.Begin();
  pc::dos::SetAttributes(source, pc::dos::kArchive);
  vxr::SetProgramStarter(LeaveRecord);
  vxr::CompileProject(pc::dos::kArchive, false);
  uint8_t attributes = 0;
  pc::dos::GetAttributes(source, &attributes);
  size_t whole = g_vxk ? 98 : 85;
  if (g_record.size() < whole && (attributes & pc::dos::kArchive) == 0) abort();
  if (pc::dos::FileExists("ERROR.TMP")) abort();  // always taken away
  project.End();
  return 0;
}
