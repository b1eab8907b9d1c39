// What differs between the hosts the virtual PC runs on, chosen here and
// nowhere else: the build compiles linux.cpp (files, in pc_dos) and
// linux_machine.cpp (the machine, in pc_machine), or web.cpp and
// web_machine.cpp for the browser (Emscripten); ring_api.h gives the file
// layer the kernel's ring or nothing. The machine, the DOS layer and the
// frontends call these.
//
// | choice                 | Linux                               | web                               |
// |------------------------|-------------------------------------|-----------------------------------|
// | machine record         | a memfd, mapped shared, inherited   | plain memory, one program alone   |
// | waiting on a word      | futex                               | the page's event loop (Asyncify)  |
// | sleeping               | nanosleep                           | the page's event loop (Asyncify)  |
// | files in few calls     | io_uring where the kernel gives one | plain calls                       |
// | O_NOATIME on reads     | asked for, dropped on EPERM         | never (its file system refuses it)|
// | a child's parent dies  | SIGHUP (prctl)                      | no children                       |
// | display of a program   | window or terminal                  | the page's canvas                 |
// | the kit's directory    | the running binary's                | /kit, laid out by the page        |
// | the audio device       | SDL2, loaded when first used        | none yet (audio_web.cpp)          |
// | rename, never over one | renameat2(RENAME_NOREPLACE)         | a look, then rename               |
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::internal {
class Frontend;
}

namespace pc::host {

// Memory for the machine record. `fd` names it for programs started with
// EXEC (-1 where it cannot be shared); `base` is null when none could be had.
struct Region {
  void* base = nullptr;
  int fd = -1;
};
// Zero-filled.
Region NewRegion(size_t bytes);
// The region another program made, by its descriptor; null when the
// descriptor is not one of `bytes` bytes or this host cannot share.
void* MapRegion(int fd, size_t bytes);
void UnmapRegion(void* base, size_t bytes);

// Sleeps while *word == seen, at most timeout_ms (-1: no limit), or until
// WakeWord on it. May return early.
void WaitWord(std::atomic<uint32_t>* word, uint32_t seen, int timeout_ms);
void WakeWord(std::atomic<uint32_t>* word);
void SleepNs(uint64_t ns);

// A program started on another's machine ends (SIGHUP) when that one dies.
void EndWithParent();

// Whether reads ask the file system not to note the access time.
bool AsksNoAtime();

// Renames a directory to a name nothing has, never over an existing one
// (rename(2) alone would replace an empty directory): 0, or the errno.
int RenameNoReplace(const char* from, const char* to);

// Where the kit's programs and data lie (NORMAL.FNT, ADV with the kit's
// system messages).
std::string InstallDirectory();

// Whether the audio device comes from SDL2, so a missing SDL2 is worth a
// word to the author.
bool SoundThroughSdl();

// A display of the host's own that is no terminal (the web page's canvas):
// programs play on it whatever their standard streams are.
bool HasOwnDisplay();

// The frontend for a program that makes its machine: `window` when the user
// chose one, `terminal` when standard input and output are one. Null when
// none can be had.
internal::Frontend* StartDisplay(bool window, bool terminal);

}  // namespace pc::host
