// The web host, file side: the page's memory file system.
#include "host.h"

namespace pc::host {

// Emscripten's file systems refuse O_NOATIME (EINVAL).
bool AsksNoAtime() { return false; }

// The page puts the kit's files there (page.js).
std::string InstallDirectory() { return "/kit"; }

bool SoundThroughSdl() { return false; }

}  // namespace pc::host
