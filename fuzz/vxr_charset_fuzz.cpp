// Any bytes as a character set (X.FNT): the loader takes only a set of the
// exact size, and anything else falls back to NORMAL.FNT without reading
// past the file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "env_fuzz_project.h"
#include "environment/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static env_fuzz::Project project;
  static bool normal = false;
  if (!normal) {
    std::string font(4112, '\x55');
    project.Write("NORMAL.FNT", reinterpret_cast<const uint8_t*>(font.data()), font.size());
    normal = true;
  }
  project.Write("X.FNT", data, size);
  project.Begin();
  vxr::LoadCharacterSet("X");
  project.End();
  return 0;
}
