// Any bytes as ADV\TESTER.EXE (its DOS header's extra-memory word) and as a
// FLI animation (its type word): each change reads within the file and
// writes its two bytes only where the file has them, nothing else.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "env_fuzz_project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static env_fuzz::Project project;
  std::string before(reinterpret_cast<const char*>(data), size);
  project.Write("ADV/TESTER.EXE", data, size);
  project.Write("ADV/1.FLI", data, size);
  project.Begin();
  vxr::EditTesterMemory();  // Esc keeps the value shown, which is written back
  pc::rig::TypeText("1");
  pc::rig::PushKeys({"Enter", "s"});
  vxr::BreakFliHeader();
  project.End();
  for (const char* name : {"ADV/TESTER.EXE", "ADV/1.FLI"}) {
    std::string after = project.Read(name);
    size_t at = std::string(name) == "ADV/1.FLI" ? 4 : 12;
    if (after.size() != before.size()) abort();
    for (size_t i = 0; i < size; ++i)
      if ((i < at || i >= at + 2) && after[i] != before[i]) abort();
  }
  return 0;
}
