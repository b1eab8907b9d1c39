// FLI animations as the kit's environment leaves them: a 320x200 FLI whose
// type word was overwritten with the kit's own mark. The reader never looks
// past the bytes it is given; a damaged frame ends the animation with a reason.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rt {

constexpr uint16_t kFliKitType = 0x5856;  // what the environment's FLI Break writes
constexpr uint16_t kFliType = 0xAF11;
constexpr int kFliWidth = 320, kFliHeight = 200;
constexpr size_t kFliHeaderSize = 128;

struct FliHeader {
  uint16_t frames = 0;
  uint16_t speed = 0;  // in seventieths of a second
};

// The screen an animation draws on: colour numbers and a 6-bit palette.
struct FliScreen {
  std::array<uint8_t, kFliWidth * kFliHeight> pixels{};
  std::array<uint8_t, 768> palette{};
};

// "" when the header is one the runtime plays, else why not (Spanish).
std::string ReadFliHeader(const uint8_t* data, size_t size, FliHeader* out);

// Milliseconds between frames; a speed of 0 still lets a frame be seen.
int FliFrameMs(const FliHeader& h);

// Draws frame `f`, starting at *frame_at, onto `screen` and moves *frame_at
// past it; "" when it was whole, else why not.
std::string PlayFliFrame(const uint8_t* data, size_t size, int f, size_t* frame_at, FliScreen* screen);

// Plays every frame onto `screen`, calling `shown(screen, frame)` after each
// one. Returns "" when all frames were whole, else why it stopped (frames
// before it were shown). A template, so `shown`, which waits between frames,
// is called directly: the web build's waits (Asyncify) follow direct calls
// only.
template <typename Shown>
std::string PlayFli(const uint8_t* data, size_t size, FliScreen* screen, Shown&& shown) {
  FliHeader h;
  if (std::string why = ReadFliHeader(data, size, &h); !why.empty()) return why;
  size_t at = kFliHeaderSize;
  for (int f = 0; f < h.frames; ++f) {
    if (std::string why = PlayFliFrame(data, size, f, &at, screen); !why.empty()) return why;
    shown(*screen, f);
  }
  return "";
}

}  // namespace rt
