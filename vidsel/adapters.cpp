/*
 * Holds the fixed, ordered table of adapter rows and maps a stored mode and function pair back to
 * one row. Many rows share a pair; every ATI row, for instance, uses 0x61 with the BIOS set.
 * RowOfChoice therefore trusts the row recorded in the file while that row still has the stored
 * pair, and otherwise takes the first row from 1 up that has it.
 */
#include "adapters.h"

namespace svga {
namespace {

// Row order is both the order of the on-screen list and the row number written into the file.
// Inserting or moving rows changes what a recorded row names, and RowOfChoice keeps such a row
// only if its mode and function still match.
constexpr Adapter kAdapters[] = {
    {"", "VESA 640x400", 0x00, kBiosModeSet},
    {"", "VESA 640x480", 0x101, kVesaModeSet},
    {"Acumos", "ACUMOS", 0x5E, kBiosModeSet},
    {"Ahead A", "AHEADA", 0x60, kBiosModeSet},
    {"Ahead B", "AHEADB", 0x60, kBiosModeSet},
    {"ATI VGA Wonder", "ATI OLD", 0x61, kBiosModeSet},
    {"ATI VGA Wonder+", "ATI NEW", 0x61, kBiosModeSet},
    {"ATI Ultra 8514A", "ATI NEW", 0x61, kBiosModeSet},
    {"ATI XL", "ATI NEW", 0x61, kBiosModeSet},
    {"Chips & technology", "C&T", 0x78, kBiosModeSet},
    {"Cirrus Logic GD54", "VESA", 0x100, kVesaModeSet},
    {"Definicon, 16 bit", "TSENG 4000", 0x2F, kBiosModeSet},
    {"Diamond 24x", "PARADISE", 0x5E, kBiosModeSet},
    {"Diamond SpeedStar 24", "TSENG 4000", 0x2F, kBiosModeSet},
    {"Everex EV-673", "EVEREX", 0x14, kEverexModeSet},
    {"Everex 678", "TRIDENT 8800", 0x14, kEverexModeSet},
    {"EVEREX Vision VGA HC", "TSENG 4000", 0x2F, kBiosModeSet},
    {"Genoa 5400", "TSENG 3000", 0x2E, kBiosModeSet},
    {"Genoa 6400", "GENOA", 0x2E, kBiosModeSet},
    {"Genoa 7900 24 bit", "TSENG 4000", 0x2F, kBiosModeSet},
    {"HeadLand 1024i", "HEADLAND", 0x66, kVideo7ModeSet},
    {"Hi Res 512", "ZYMOS", 0x5C, kBiosModeSet},
    {"Maxxon", "TRIDENT 8800", 0x5C, kBiosModeSet},
    {"Chips & technologies MK82452", "C&T", 0x78, kBiosModeSet},
    {"NCR 77C22", "NCR", 0x5E, kBiosModeSet},
    {"Ose", "SGL", 0x53, kBiosModeSet},
    {"Orchid Fahrenheight 1280", "S3", 0x201, kVesaModeSet},
    {"Orchid PRO Designer", "TSENG 4000", 0x2F, kBiosModeSet},
    {"Paradise VGA Pro", "PARADISE", 0x5E, kBiosModeSet},
    {"Primus P2000 GA", "PRIMUS", 0x2D, kBiosModeSet},
    {"Compaq QVision", "QVISION", 0x32, kBiosModeSet},
    {"Realtek RTVGA", "REALTEK", 0x25, kBiosModeSet},
    {"S3 Graphics Accelerator", "S3", 0x201, kVesaModeSet},
    {"STB EM 16", "TSENG 4000", 0x78, kBiosModeSet},
    {"Phoebes", "TRIDENT 8800CS", 0x5C, kBiosModeSet},
    {"Maxxon", "TRIDENT 8800CS", 0x5C, kBiosModeSet},
    {"Trident 8900", "TRIDENT 8900", 0x5C, kBiosModeSet},
    {"Tseng ET-3000", "TSENG ET3000", 0x2E, kBiosModeSet},
    {"Tseng ET-4000", "TSENG ET4000", 0x2F, kBiosModeSet},
    {"Video 7 VRAM", "VIDEO7", 0x66, kVideo7ModeSet},
    {"Western Digital 90C", "PARADISE", 0x5E, kBiosModeSet},
};
// Pins the row count, so adding or removing a row fails to compile until this line is updated too.
static_assert(std::size(kAdapters) == 41);

}  // namespace

std::span<const Adapter> Adapters() { return kAdapters; }

// Example: mode 0x5C with the BIOS set and recorded row 35 (the second Maxxon) returns 35. With
// recorded row -1 the search returns 21, Hi Res 512, the first row with that pair.
int RowOfChoice(uint16_t mode, uint16_t function, int recorded_row) {
  auto fits = [&](int row) { return kAdapters[row].mode == mode && kAdapters[row].function == function; };
  // Row 0 is never stored: a file naming it came from elsewhere.
  if (recorded_row > 0 && recorded_row < static_cast<int>(std::size(kAdapters)) && fits(recorded_row))
    return recorded_row;
  // The search starts at 1, so a pair that matches no other row, row 0's own pair included, falls
  // through to the 0 below.
  for (int row = 1; row < static_cast<int>(std::size(kAdapters)); ++row)
    if (fits(row)) return row;
  return 0;
}

}  // namespace svga
