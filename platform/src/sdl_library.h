// SDL2 is opened at run time, the first time a window or the desktop's audio
// is wanted, so programs that use neither never load it. The window and the
// audio output share the one handle.
#pragma once
#include <dlfcn.h>

namespace pc::internal {

inline void* SdlLibrary() {
  static void* lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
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

}  // namespace pc::internal
