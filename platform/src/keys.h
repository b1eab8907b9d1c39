// BIOS keys from characters and key names, for the rig and the frontends.
#pragma once
#include <cstdint>
#include <string_view>

namespace pc::internal {

// Modifier bits as the names and the decoders use them.
constexpr uint8_t kShiftFlag = 0x01;
constexpr uint8_t kCtrlFlag = 0x04;
constexpr uint8_t kAltFlag = 0x08;

// A CP850 character as typed, with the scan code of its key.
uint16_t CharacterKey(uint8_t c);
// Alt and Ctrl with a letter, digit or punctuation key; 0 when the BIOS gives none.
uint16_t AltKey(uint8_t c);
uint16_t CtrlKey(uint8_t c);
// F1-F10, Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del with
// modifiers (kShiftFlag, kCtrlFlag, kAltFlag); 0 when the BIOS gives none.
uint16_t ExtendedKey(std::string_view name, uint8_t modifiers);

}  // namespace pc::internal
