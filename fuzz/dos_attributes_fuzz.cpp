// Any bytes as a directory's attribute index (.vxattr): reading attributes,
// listing and changing them never reads past the index, and a change is
// read back as made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "pc/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/vxattr-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
    std::ofstream(dir + "/A.TXT") << "a";
    std::ofstream(dir + "/B.VXR") << "b";
  }
  {
    std::ofstream index(dir + "/.vxattr", std::ios::binary | std::ios::trunc);
    index.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  uint8_t a = 0;
  pc::dos::GetAttributes("A.TXT", &a);
  pc::dos::FindData found;
  for (int e = pc::dos::FindFirst("*.*", 0x16, &found); e == pc::dos::kOk; e = pc::dos::FindNext(&found)) {
  }
  if (pc::dos::SetAttributes("B.VXR", pc::dos::kHidden) == pc::dos::kOk) {
    if (pc::dos::GetAttributes("B.VXR", &a) != pc::dos::kOk || a != pc::dos::kHidden) abort();
  }
  std::filesystem::current_path(home);
  return 0;
}
