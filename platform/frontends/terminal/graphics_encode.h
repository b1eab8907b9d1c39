// Pictures for terminals that draw them: DEC sixel and the kitty graphics
// protocol. Pure functions over pixels, so tests decode what they send.
#pragma once
#include <cstdint>
#include <string>

namespace pc::terminal {

// A sixel picture of `width` x `height` colour indexes (row after row).
// Unset sixel bits keep what the terminal shows (P2 = 1), so a picture whose
// height is no multiple of six does not paint below itself.
// `palette` has 256 entries of 8-bit red, green, blue.
std::string SixelImage(const uint8_t* index, int width, int height, const uint8_t (*palette)[3]);

// A kitty graphics command that sends RGB pixels as image `id` and places it
// at the cursor over `columns` x `rows` cells (the terminal scales it),
// replacing the image's earlier placement; the cursor stays, no reply.
std::string KittyImage(const uint8_t* rgb, int width, int height, uint32_t id, int columns, int rows);

// Removes every kitty image this program placed.
std::string KittyDeleteAll();

}  // namespace pc::terminal
