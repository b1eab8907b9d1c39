// VIDSEL: the author picks the SVGA adapter from a list with the cursor
// keys; Enter stores it in SVGA.CFG of the current directory, Esc leaves.
#pragma once

namespace svga {

constexpr int kExitSaved = 0;
// A choice that could not be stored (a full or protected disk).
constexpr int kExitNotSaved = 1;

int RunVidsel();

}  // namespace svga
