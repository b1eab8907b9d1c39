// Standard output of a kit program. Attached to a machine it goes to the
// machine's console (on DOS it went to the screen); run from a shell, to the
// real standard output, CP850 turned into UTF-8 as Linux terminals expect.
#pragma once
#include <string_view>

namespace pc {

void Out(std::string_view cp850);
inline void OutLine(std::string_view cp850) {
  Out(cp850);
  Out("\r\n");
}
// Flushes buffered output (before a pause or the end of the run).
void FlushOut();

using OutSink = void (*)(std::string_view cp850);
// The console installs its writer here when a program attaches to a machine.
void SetOutSink(OutSink sink);

// A kit program started by another one reports a run-time error on the
// machine's screen, where DOS showed it, before it leaves the machine; the
// owner of the terminal reports it on the terminal it restored.
void SetErrorsToSink(bool on);
bool ErrorsToSink();

}  // namespace pc
