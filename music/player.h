// The music player's song in memory and its timer handler: each channel
// with an instrument loops over its SBM event records, a countdown of timer
// ticks per record.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

namespace music {

struct Event {
  uint16_t duration;  // hundredths of a tick
  uint8_t block;
  uint8_t note;
};

struct PlayerChannel {
  std::vector<Event> events;  // circular: after the last comes the first
  size_t cursor = 0;
  uint32_t countdown = 1;
  bool sounding = false;
  bool passed = false;  // its last record has ended at least once
};

struct Player {
  std::array<uint8_t, 9> instruments{};
  std::array<PlayerChannel, 9> channels;
  // Both are set once the handler is installed; it does nothing before.
  bool playing = false;
  bool handler_installed = false;
  // Percent of the written speed: a record lasts duration x 100 / speed
  // hundredths of a tick (at least one tick). 0 is taken as 100.
  uint16_t speed = 100;
  // Records go on being counted, but no note is keyed on.
  bool silent = false;
};

// Takes an SBM file as the player reads it: the 48-byte header (its first
// bytes are not checked), then the records strictly in file order from byte
// 48, each instrumented channel taking as many as lie between its offset and
// the next instrumented channel's offset (the file's end for the last),
// stopping at the end of the file. False when the header itself is short.
bool ReadSbm(const std::vector<uint8_t>& file, Player* player);

// One timer tick: counts every instrumented channel down and, at 0, keys
// off the sounding note and plays the record under the cursor.
void PlayerTick(Player& player);
// Ticks until the longest channel has played its records once, plus one.
uint64_t SongLengthTicks(const Player& player);
// Whether the coming tick ends the song's first pass: every channel with
// records has played them all and its last one ends now (or ended before).
bool PlayerPassEnds(const Player& player);
// Ticks a record of `duration` hundredths of a tick lasts at the player's speed.
uint32_t RecordTicks(const Player& player, uint16_t duration);
// Keys off every sounding channel (after the handler is removed).
void PlayerStop(Player& player);

}  // namespace music
