// DOS names from any bytes: resolving and matching never crash or escape the
// buffers, whatever a program or an author types.
#include <cstddef>
#include <cstdint>
#include <string>

#include "pc/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string name(reinterpret_cast<const char*>(data), size);
  std::string path;
  pc::dos::Resolve(name, true, &path);
  pc::dos::Resolve(name, false, &path);
  pc::dos::CanonicalName(name);
  pc::dos::WithDefaultExtension(name, "PCX");
  pc::dos::OutputName(name, "TWK");
  pc::dos::FindData fd;
  if (pc::dos::FindFirst(name, 0x16, &fd) == pc::dos::kOk)
    while (pc::dos::FindNext(&fd) == pc::dos::kOk) {
    }
  return 0;
}
