// The Linux host, file side: access times, the kit's directory.
#include <unistd.h>

#include "host.h"

namespace pc::host {

bool AsksNoAtime() { return true; }

std::string InstallDirectory() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool SoundThroughSdl() { return true; }

}  // namespace pc::host
