// Any bytes as a process's title file (7.PN): the process list shows a
// title of at most ten characters and closes on Esc.
#include <cstddef>
#include <cstdint>

#include "env_fuzz_project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static env_fuzz::Project project;
  project.Write("7.VXR", data, 0);
  project.Write("7.PN", data, size);
  project.Begin();
  vxr::ChooseFromList("VXR");
  project.End();
  return 0;
}
