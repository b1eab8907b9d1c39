// Any bytes as an SBM file for the player: reading and a few hundred timer
// ticks of playing never go out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/audio.h"
#include "player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool opened = false;
  if (!opened) {
    pc::audio::Open(pc::audio::Sink::kNone);
    opened = true;
  }
  music::Player player;
  if (!music::ReadSbm(std::vector<uint8_t>(data, data + size), &player)) return 0;
  player.playing = player.handler_installed = true;
  for (int tick = 0; tick < 300; ++tick) music::PlayerTick(player);
  music::PlayerStop(player);
  return 0;
}
