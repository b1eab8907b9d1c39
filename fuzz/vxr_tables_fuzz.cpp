// Any bytes as the window table ADV\W.DAT or the function-key texts
// ADV\F.DAT (the first byte chooses): the editors read, draw and close on
// Esc without reading past the file or a field.
#include <cstddef>
#include <cstdint>

#include "env_fuzz_project.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static env_fuzz::Project project;
  if (size < 1) return 0;
  bool windows = (data[0] & 1) == 0;
  project.Write(windows ? "ADV/W.DAT" : "ADV/F.DAT", data + 1, size - 1);
  project.Begin();
  if (windows) vxr::EditWindowTable();
  else vxr::EditFunctionKeys();
  project.End();
  return 0;
}
