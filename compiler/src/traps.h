// Traps: lines that compile into exactly the bytes the language gives them
// but hardly say what the author meant (a ';' inside a WRITE text, a last
// line that is never compiled, a message that does not exist), and the
// likely cause of an error (a missing DONE before the next header). Found by
// reading a source again after its compile, so the compile, its bytes and
// ERROR.TMP stay as they are.
//
// Warnings go to standard error from a shell ("FILE:LINE: aviso: ...") and,
// in the environment's run, to AVISOS.TMP in the project: one line each,
// "FILE:LINE: message", CP850 with CR LF, appended by every run (the
// environment empties it before F9 and shows it after).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "context.h"

namespace vxk {

struct Warning {
  std::string file;
  uint16_t line = 0;
  std::string message;  // CP850
};

// How many texts the game will have: the messages of ADV\M.IDX and the
// system messages (ADV\S.IDX, and never fewer than the runtime's own 43).
struct TextCounts {
  size_t messages = 0;
  bool messages_compiled = false;  // ADV\M.IDX exists
  size_t system_messages = 0;
};
TextCounts LoadTextCounts();

// The traps of one listed source, read again with the run's tables (its
// local constants as the compile left them). `error_line`: 0 when it
// compiled; otherwise the line it failed at, where the search ends.
std::vector<Warning> FindTraps(const Context& ctx, const std::string& file_name, const TextCounts& counts,
                               uint16_t error_line);

// "FILE:LINE: aviso: message", the shell's form.
std::string ShellWarning(const Warning& w);

// Appends the warnings to AVISOS.TMP; false when it cannot be written.
constexpr const char* kWarningFile = "AVISOS.TMP";
bool AppendWarnings(const std::vector<Warning>& warnings);

}  // namespace vxk
