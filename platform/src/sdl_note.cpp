#include <unistd.h>

#include <cerrno>
#include <string>

#include "sdl_library.h"

namespace pc::internal {
namespace {

SdlNoteKeeper g_keeper = nullptr;
uint32_t g_said = 0;  // the uses this process has said itself

}  // namespace

void SetSdlNoteKeeper(SdlNoteKeeper keeper) { g_keeper = keeper; }

void NoteSdlMissing(SdlUse use) {
  if (g_keeper != nullptr && g_keeper(use)) return;
  uint32_t unsaid = use & ~g_said;
  g_said |= use;
  WriteSdlNote(unsaid);
}

void WriteSdlNote(uint32_t uses) {
  uses &= kSdlForWindow | kSdlForSound;
  if (uses == 0) return;
  std::string line = uses == (kSdlForWindow | kSdlForSound) ? "Sin ventana ni sonido"
                     : uses == kSdlForWindow                ? "Sin ventana"
                                                            : "Sin sonido";
  // Standard error is a Linux terminal or file: UTF-8.
  line += ": falta la biblioteca SDL2; inst\xC3\xA1lela con: apt-get install libsdl2-2.0-0\n";
  size_t done = 0;
  while (done < line.size()) {
    ssize_t w = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // nowhere to say it
    done += static_cast<size_t>(w);
  }
}

}  // namespace pc::internal
