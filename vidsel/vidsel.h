// VIDSEL: the author picks the SVGA adapter from a list with the cursor
// keys; Enter stores it in SVGA.CFG (see CfgPath), Esc leaves.
#pragma once
#include <string>
#include <string_view>

namespace svga {

constexpr int kExitSaved = 0;
// A choice that could not be stored (a full or protected disk).
constexpr int kExitNotSaved = 1;

// The file the runtime reads is ADV\SVGA.CFG of the project. Started in the
// project directory (as from a shell, like pautas), where ADV is below, the
// choice is read from and written there; started in ADV (as vxr does) or
// anywhere else, SVGA.CFG of the current directory.
constexpr std::string_view kProjectAdv = "ADV";
std::string CfgPath();
// What Enter stored on `row`, named as the author finds it from here. In a
// project directory it is left on the cleared screen (and so on the
// terminal after the run), since the file is not where vidsel started.
std::string StoredMessage(int row);
int RunVidsel();

}  // namespace svga
