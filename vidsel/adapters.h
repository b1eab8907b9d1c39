// The super-VGA adapters VIDSEL offers, and how each sets its 256-colour mode.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace svga {

// How the mode is set: 0 the standard BIOS mode set (AH = 0, AL = mode),
// otherwise the function number of the vendor's or VESA's call.
constexpr uint16_t kBiosModeSet = 0x0000;
constexpr uint16_t kVesaModeSet = 0x4F02;
constexpr uint16_t kVideo7ModeSet = 0x6F05;
constexpr uint16_t kEverexModeSet = 0x0070;

struct Adapter {
  std::string_view name;
  std::string_view identifier;
  uint16_t mode;
  uint16_t function;
};

// Row 0 is the VESA 640x400 default, stored as no SVGA.CFG at all.
std::span<const Adapter> Adapters();
// The row a stored choice selects: its recorded row when that row still has
// the stored mode and function, else the first row that has them, else 0.
int RowOfChoice(uint16_t mode, uint16_t function, int recorded_row);

}  // namespace svga
