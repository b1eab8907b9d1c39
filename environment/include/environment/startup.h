// Start-up checks, warning panels, the text-mode character set, fatal errors
// and the end of the run.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxr {

// How a run ends from deep inside: FatalError and the "abort" answer of the
// panels throw it; RunEnvironment catches it and returns the exit code.
struct EndOfRun {
  int exit_code;
};

// Codes 1-3; never returns.
[[noreturn]] void FatalError(int code);
std::string_view FatalMessage(int code);

// ---- warning panels ----
enum class Panel { kNotWritable, kLowSpace, kCompressedDisk };
// The rows of a panel, 80 characters each, and the attribute of each.
struct PanelRow {
  std::string text;
  uint8_t attribute;
};
std::vector<PanelRow> WarningPanelRows(Panel panel);
// Draws the panel; A also waits for a key. B and C then ask: "C" goes on,
// anything else ends the run with code 0.
void WarningPanel(Panel panel);

// ---- text-mode character set ----
constexpr size_t kCharacterSetBytes = 4112;  // 16-byte header + 256 x 16
// "NORMAL" exactly, when missing, keeps the adapter's font; any other
// missing set is fatal error 2. A malformed file beeps and falls back to
// "Normal", whose own failure is fatal error 2.
void LoadCharacterSet(std::string_view name);

// Free space of the current drive; tests put their own measure here.
using FreeSpaceProbe = uint64_t (*)();
void SetFreeSpaceProbe(FreeSpaceProbe probe);
uint64_t MeasureFreeSpace();

// Palette entries 1 := (0, 0, 20) and 3 := (0, 30, 40): the darker blue and
// cyan, set again after every mode set and every program started.
void SetEnvironmentPalette();

// The whole run from the first check to the exit code.
int RunEnvironment();

}  // namespace vxr
