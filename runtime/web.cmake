# The runtime for the web page (KIT_WEB): tester compiled by Emscripten into
# one script with its wasm inside (a separate .wasm is refused over file://),
# waiting for the player through Asyncify (platform/src/host/web.cpp).
#
# Build-time tools run under node with the host's files (NODERAWFS); Debian's
# emscripten 3.1.6 loader breaks on node's own fetch, so it is turned off.
set(KIT_WEB_NODE node --no-experimental-fetch)
set_target_properties(system_messages_inc PROPERTIES CROSSCOMPILING_EMULATOR "${KIT_WEB_NODE}")
target_link_options(system_messages_inc PRIVATE -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)

# The runtime: started by the page (page.js) with the game's files in its
# memory file system. FS for the page to lay them out; the waits that give
# the page its turn are the host's yield (Asyncify.handleSleep).
# The waits: Asyncify around the host's one import (the benchmark links the
# same, to measure what it costs).
# No wait is reached through a pointer (the interpreter dispatches by
# switch; the animation's frame callback is a template), so Asyncify
# instruments direct calls only: a third of the script gone.
set(KIT_WEB_WAIT_OPTIONS -sASYNCIFY=1 -sASYNCIFY_IMPORTS=[vxkit_host_yield] -sASYNCIFY_IGNORE_INDIRECT=1)
set(KIT_WEB_WAIT_OPTIONS ${KIT_WEB_WAIT_OPTIONS} PARENT_SCOPE)
# -Oz: binaryen optimises the linked wasm (and Asyncify's additions) for size.
target_link_options(tester PRIVATE
  -Oz
  -sSINGLE_FILE=1
  ${KIT_WEB_WAIT_OPTIONS}
  -sALLOW_MEMORY_GROWTH=1
  -sEXIT_RUNTIME=1
  -sENVIRONMENT=web,node
  -sEXPORTED_RUNTIME_METHODS=[FS]
  -sFORCE_FILESYSTEM=1)
