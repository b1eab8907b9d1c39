// DOS load-and-execute: a program started by its DOS name, waited for.
//
// The name is looked for in the current directory first (an author's own
// `TESTER.EXE`, as `TESTER.EXE` or `tester`), then among the kit's own
// programs in the kit's install directory (`VXK.EXE` or `VXK` → `vxk`). Kit
// programs from the install directory attach to this machine: they draw on
// its screen and read its keyboard while this program waits and keeps the
// display going. Any other program gets the real terminal for its run, with
// the machine's name removed from its environment. No command line passes
// through a shell, except through RunCommand, whose job that is.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc::exec {

enum class Ending {
  kNotStarted,  // error says why (2: no such program, 5: not executable)
  kExited,      // exit_code is the program's
  kSignalled,   // signal is the signal that ended it (a crash, a kill)
};

struct Result {
  int error = 0;  // DOS error of the start itself, 0 when it started
  Ending how = Ending::kNotStarted;
  int exit_code = 0;
  int signal = 0;
};

struct Options {
  // Standard output (not errors) to NUL, as a DOS program pointed handle 1
  // at NUL before EXEC.
  bool output_to_nul = false;
  // Current directory of the child (DOS name); empty: this one. The program
  // is looked for there first, as DOS did after a change of directory, then
  // as without it.
  std::string directory;
};

// `command_tail` is the DOS command tail (CP850): the child gets its words
// split on spaces, as a DOS program split them.
Result Run(std::string_view program, std::string_view command_tail, const Options& options = {});
// Runs the command interpreter (COMSPEC, the user's shell unless set) on a
// command line, or interactively when the line is empty.
Result RunCommand(std::string_view command_line, const Options& options = {});

// The kit's install directory: where the running binary lies.
std::string InstallDirectory();
// The Linux path that Run would start for a DOS name, and whether it is one
// of the kit's own (attaching) programs. Empty when there is none.
std::string FindProgram(std::string_view program, bool* kit_program = nullptr);

}  // namespace pc::exec
