// SDL2 is opened at run time, the first time a window or the desktop's audio
// is wanted, so programs that use neither never load it. The window and the
// audio output share the one handle.
#pragma once
#include <dlfcn.h>

#include <cstdint>

namespace pc::internal {

// The library's soname; a test names one that is not there.
inline const char*& SdlLibraryName() {
  static const char* name = "libSDL2-2.0.so.0";
  return name;
}

inline void* SdlLibrary() {
  static void* lib = dlopen(SdlLibraryName(), RTLD_NOW | RTLD_LOCAL);
  return lib;
}

// Looks up one entry point by its name into a pointer of the declared SDL
// function's type; false when SDL or the entry point is missing.
template <typename Fn>
bool SdlSymbol(const char* name, Fn** fn) {
  void* lib = SdlLibrary();
  *fn = lib != nullptr ? reinterpret_cast<Fn*>(dlsym(lib, name)) : nullptr;
  return *fn != nullptr;
}

// What SDL2 was wanted for; bits, so a run that wanted both says both.
enum SdlUse : uint32_t { kSdlForWindow = 1, kSdlForSound = 2 };

// SDL2 was wanted and is not installed (the package only recommends it):
// one Spanish line on standard error says what is lost and how to install
// it. A program on a machine leaves it to the machine's owner, which says
// it once the terminal is given back, so no line lands on the kit's screen;
// without a machine it is said at once. Each use is said once.
void NoteSdlMissing(SdlUse use);
// The machine keeps notes for its owner: the keeper returns true when it
// took the note. Null: said at once.
using SdlNoteKeeper = bool (*)(SdlUse use);
void SetSdlNoteKeeper(SdlNoteKeeper keeper);
// Writes the line for the uses in the mask (none: nothing).
void WriteSdlNote(uint32_t uses);

}  // namespace pc::internal
