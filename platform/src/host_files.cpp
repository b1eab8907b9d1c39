// Directories of the user a kit program runs for, named by Linux paths:
// the current directory's name, and a published game's data directory (the
// XDG base directory rule), the one place such a game writes.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "pc/cp850.h"
#include "pc/dos.h"

namespace pc::dos {
namespace {

int DosError(int e) {
  switch (e) {
    case ENOENT: return kPathNotFound;
    case ENOTDIR: return kPathNotFound;
    case ENOSPC: case EDQUOT: return kDiskWriteError;
    default: return kAccessDenied;
  }
}

// Each missing component made in turn; the last with `last_mode`.
int MakePath(const std::string& path, mode_t last_mode) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), at == path.size() ? last_mode : 0755) != 0 && errno != EEXIST) return DosError(errno);
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return DosError(errno);
  if (!S_ISDIR(st.st_mode)) return kPathNotFound;
  if (access(path.c_str(), W_OK | X_OK) != 0) return kAccessDenied;
  return kOk;
}

}  // namespace

std::string CurrentDirectoryName() {
  char cwd[PATH_MAX];
  if (getcwd(cwd, sizeof cwd) == nullptr) return "";
  std::string path = cwd;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::string name = path.substr(path.rfind('/') + 1), cp850;
  cp850::FromUtf8(name, &cp850);
  return cp850;
}

int UserDataDirectory(std::string_view name, std::string* linux_path) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  std::string base;
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr && home[0] == '/' ? home : "/tmp") + "/.local/share";
  }
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  *linux_path = base + "/" + std::string(name);
  return MakePath(*linux_path, 0700);
}

}  // namespace pc::dos
