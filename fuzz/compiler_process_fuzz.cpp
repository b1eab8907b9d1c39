// Any bytes as process and macro sources with the kit's command table. The
// input is split at its first NUL: the part before it is compiled as the
// macro M.MAC, the rest as the process 1.VXR (which may call it, or the
// compiled macro GRAN.MCP that is larger than the output buffer). A first
// error ends a compilation as it ends a run; nothing may crash or hang. The
// same bytes are then read again for their traps, as the driver does after
// a compile, once as compiled and once as failed at a line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler_fuzz_project.h"
#include "pc/dos.h"
#include "traps.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vxk_fuzz::Project* project = [] {
    auto* p = new vxk_fuzz::Project;
    p->UseTable(vxk_fuzz::KitTable());
    return p;
  }();
  std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t nul = text.find('\0');
  if (nul != std::string_view::npos) {
    project->Compile("M.MAC", text.substr(0, nul));
    text.remove_prefix(nul + 1);
  }
  project->ctx.locals.Clear();
  project->Compile("1.VXR", text);
  project->Enter();
  if (pc::dos::ReplaceFile("T.VXR", text.data(), text.size()) == pc::dos::kOk) {
    vxk::TextCounts counts;
    counts.messages = size % 7;
    counts.system_messages = 43;
    vxk::FindTraps(project->ctx, "T.VXR", counts, 0);
    vxk::FindTraps(project->ctx, "T.VXR", counts, static_cast<uint16_t>(size % 50 + 1));
  }
  project->Leave();
  return 0;
}
