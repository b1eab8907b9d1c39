// The keys of the step-by-step panel and the runtime's own help page (F1 in
// the diagnostics and step-by-step modes), shared with the tests so every key
// can be found on the page.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rt {

enum class StepAction {
  kNone, kStep, kOver, kEntry, kRun, kFlags, kObjects, kStacks, kPageUp, kPageDown, kHelp, kHistory
};

struct StepKey {
  const char* label;  // as the help page names it (UTF-8)
  uint8_t ch;         // lower-case character, or 0 for a key with a scan code only
  uint8_t scan;
  StepAction action;
};

std::span<const StepKey> StepperKeys();
// A key as the BIOS gives it (scan << 8 | character).
StepAction StepActionOf(uint16_t key);

// The runtime's help page: the kit's pages DIAGNOST and PASOAPAS as the help
// viewer shows them (links as plain words), code page 850.
std::vector<std::string> RuntimeHelpLines();

}  // namespace rt
