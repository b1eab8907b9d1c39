// Effects through the VGA palette, on the text screen and in mode 13h alike:
// both are drawn through the DAC, so a change there changes every colour.
#pragma once

namespace rt {

// `flash n`: n times the whole DAC turns to its complement for a tenth of a
// second and comes back for another, through the machine's delay (virtual
// under the rig). Keys typed meanwhile stay in the buffer.
constexpr int kFlashHalfMs = 100;
void FlashScreen(int times);

}  // namespace rt
