// The web host (Emscripten, in a browser or node): one program alone on a
// machine in plain memory, drawn on the page's canvas. Waiting gives the
// page its turn: the wasm stack is put aside (Asyncify) until the time is up
// or, for a wait on a word, the page has input for the program.
#include <emscripten.h>

#include <cstdlib>

#include "host.h"

namespace pc::internal {
Frontend* StartWebFrontend();
}  // namespace pc::internal

// `wake` 1: input from the page ends the wait early (Module.vxkitWake).
EM_JS(void, vxkit_host_yield, (int ms, int wake), {
  return Asyncify.handleSleep(function(resume) {
    // Once a wait has put the stack aside, main no longer returns into
    // Emscripten's start, which would end the run: it returns into the
    // resume of the last wait. Ending there as main's return does runs the
    // exit hooks (the frontend's Stop tells the page the game is over).
    Asyncify.asyncPromiseHandlers = {
      resolve: function(status) {
        try { exit(status); } catch (e) { handleException(e); }
      },
      reject: handleException
    };
    var done = false;
    var timer = 0;
    function go() {
      if (done) return;
      done = true;
      Module.vxkitIdle = false;
      if (Module.vxkitWake === go) Module.vxkitWake = null;
      if (timer) clearTimeout(timer);
      resume();
    }
    // Waiting on a word is the program's idle wait: the page (and a test
    // driving it) may know the program has nothing left to do.
    if (wake) {
      Module.vxkitWake = go;
      Module.vxkitIdle = true;
      if (Module.vxkitOnIdle) Module.vxkitOnIdle();
    }
    if (ms >= 0) timer = setTimeout(go, ms);
  });
});

namespace pc::host {

Region NewRegion(size_t bytes) {
  Region region;
  region.base = std::calloc(1, bytes);
  return region;
}

// Nothing to inherit: a page runs one program.
void* MapRegion(int, size_t) { return nullptr; }

void UnmapRegion(void* base, size_t) { std::free(base); }

void WaitWord(std::atomic<uint32_t>* word, uint32_t seen, int timeout_ms) {
  // One thread: only the page's input can change the word meanwhile. A wait
  // without a limit still looks again each second.
  if (word->load() != seen) return;
  vxkit_host_yield(timeout_ms >= 0 ? timeout_ms : 1000, 1);
}

// The page's input wakes the waiter itself (Module.vxkitWake).
void WakeWord(std::atomic<uint32_t>*) {}

void SleepNs(uint64_t ns) { vxkit_host_yield(static_cast<int>((ns + 999999) / 1000000), 0); }

void EndWithParent() {}

bool HasOwnDisplay() { return true; }

internal::Frontend* StartDisplay(bool, bool) { return internal::StartWebFrontend(); }

}  // namespace pc::host
