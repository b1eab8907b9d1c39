// The screens of the diagnostics mode: the findings of the check before play,
// listed to scroll through, and the status row shown during play.
#pragma once
#include <string>
#include <vector>

namespace rt {

// Lines of the findings list as shown: cut into 80-column pieces, a
// continuation indented by two blanks.
std::vector<std::string> FindingLines(const std::vector<std::string>& findings);

// Shows the findings on the machine's screen until the player decides.
// Answers true to play (Enter, when `playable`), false to leave (Esc).
bool ShowFindings(const std::vector<std::string>& findings, bool playable);

}  // namespace rt
