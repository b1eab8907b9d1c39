// Any bytes as a picture for VELADO: only its first three bytes (or as many
// as it has) change, its size never does, and an empty file is left alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "grf_mark.h"
#include "pc/out.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/velado-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
    pc::SetOutSink([](std::string_view) {});
  }
  std::string before(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream f(dir + "/FOTO.PCX", std::ios::binary | std::ios::trunc);
    f << before;
  }
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  converters::RunVelado({"FOTO"});
  std::filesystem::current_path(home);
  std::ifstream f(dir + "/FOTO.PCX", std::ios::binary);
  std::string after(std::istreambuf_iterator<char>(f), {});
  if (after.size() != before.size()) abort();
  for (size_t i = 0; i < after.size(); ++i)
    if (after[i] != (i < 3 ? "VXR"[i] : before[i])) abort();
  return 0;
}
