// Set Designer II character sets to game fonts.
//
// Set Designer II set, as read: 16 header bytes (ignored), then 256 characters
// of H row bytes each, most significant bit leftmost; H = (size - 16) div 256.
// Only codes 32 to 250 are used.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game_font.h"

namespace converters {

constexpr size_t kSetHeader = 16;
constexpr int kSetCharacters = 256;
constexpr int kMaxSetHeight = 16;
constexpr uint8_t kFixedWidth = 8;

// Height of a set of `size` bytes; 0 for a file too short to hold one row.
int SetHeight(int64_t size);
// Bytes a conversion reads: the header and codes 0 to 250.
size_t SetBytesRead(int height);

// Punctuation that keeps its place in the cell and always has width 8.
bool IsFixedPosition(int code);

// Left-aligns, builds the glyphs and gives the proportional widths. `set`
// holds the start of the file (missing bytes count as 0). Slot 0 stays blank.
fonts::GameFont ConvertSetDesigner(const uint8_t* set, size_t size, int height);

// The program: command-line words in, exit code out.
int RunFuenconv(const std::vector<std::string>& args);

}  // namespace converters
