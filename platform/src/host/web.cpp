// The web host, file side: the page's memory file system.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "host.h"

namespace pc::host {

// Emscripten's file systems refuse O_NOATIME (EINVAL).
bool AsksNoAtime() { return false; }

// The page puts the kit's files there (page.js).
std::string InstallDirectory() { return "/kit"; }

bool SoundThroughSdl() { return false; }

// One program alone on the page's file system: nothing races the look.
int RenameNoReplace(const char* from, const char* to) {
  struct stat st {};
  if (lstat(to, &st) == 0) return EEXIST;
  return std::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace pc::host
