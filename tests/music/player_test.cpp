// The player's reading of SBM files and its note changes per timer tick.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "fake_clock.h"
#include "fm_access.h"
#include "player.h"
#include "song.h"

namespace music {
namespace {

std::vector<uint8_t> SbmFile(std::array<uint8_t, 9> instruments, std::array<uint32_t, 9> offsets,
                             std::vector<Event> events, size_t extra = 0) {
  pc::ByteWriter w;
  w.Bytes("SBM");
  w.Bytes(instruments.data(), 9);
  for (uint32_t o : offsets) w.U32(o);
  for (const Event& e : events) {
    w.U16(e.duration);
    w.U8(e.block);
    w.U8(e.note);
  }
  w.Fill(0xEE, extra);
  return w.bytes();
}

std::vector<int> Notes(const PlayerChannel& c) {
  std::vector<int> n;
  for (const Event& e : c.events) n.push_back(e.note);
  return n;
}

TEST(PlayerRead, ChannelsTakeRecordsInFileOrder) {
  // Channels 2 and 5: channel 2 up to channel 5's offset, channel 5 to the end.
  std::vector<Event> ev = {{100, 4, 1}, {100, 4, 2}, {100, 4, 3}, {100, 4, 4}, {100, 4, 5}};
  Player p;
  ASSERT_TRUE(ReadSbm(SbmFile({0, 3, 0, 0, 7, 0, 0, 0, 0}, {999, 48, 0, 0, 56, 0, 0, 0, 0}, ev, 3), &p));
  EXPECT_EQ(Notes(p.channels[1]), (std::vector<int>{1, 2}));
  EXPECT_EQ(Notes(p.channels[4]), (std::vector<int>{3, 4, 5}));  // the 3 bytes behind are no record
  EXPECT_TRUE(p.channels[0].events.empty());
}

TEST(PlayerRead, HostileHeaders) {
  std::vector<Event> ev = {{100, 4, 1}, {100, 4, 2}};
  struct Case {
    const char* what;
    std::array<uint32_t, 9> offsets;
    std::vector<int> first, second;
  } cases[] = {
      {"offsets as written", {48, 56}, {1, 2}, {}},
      {"offsets running backwards", {56, 48}, {}, {1, 2}},
      {"an offset far past the end", {48, 0xFFFFFFF0u}, {1, 2}, {}},
      {"both past the end", {0xFFFFFFF0u, 0xFFFFFFF8u}, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    Player p;
    ASSERT_TRUE(ReadSbm(SbmFile({1, 1, 0, 0, 0, 0, 0, 0, 0}, c.offsets, ev), &p)) << c.what;
    EXPECT_EQ(Notes(p.channels[0]), c.first) << c.what;
    EXPECT_EQ(Notes(p.channels[1]), c.second) << c.what;
  }
  Player p;
  EXPECT_FALSE(ReadSbm(std::vector<uint8_t>(47, 1), &p));
}

// Which writes the handler made on which tick.
using TickWrites = std::map<int, std::vector<std::pair<int, int>>>;

TickWrites RunTicks(Player& p, int ticks) {
  TickWrites out;
  for (int t = 1; t <= ticks; ++t) {
    g_fake_us = static_cast<uint64_t>(std::llround(t * kTickUs));
    PlayerTick(p);
    for (const pc::fm::RegisterWrite& w : pc::fm::TakeLog()) {
      EXPECT_EQ(static_cast<int>(std::floor(w.time_us / kTickUs)), t) << "write timed off its tick";
      out[t].push_back({w.reg, w.value});
    }
  }
  return out;
}

TEST_F(ChipTest, NoteChangesOnTheirTicks) {
  Player p;
  // 300 and 350 both hold three ticks; the silence keys off and sounds
  // nothing; 99 lasts one tick; then the loop starts again.
  ASSERT_TRUE(ReadSbm(SbmFile({1, 0, 0, 0, 0, 0, 0, 0, 0}, {48},
                              {{300, 4, 9}, {350, 4, 1}, {200, 4, 14}, {99, 0x80, 0}}), &p));
  p.handler_installed = true;
  EXPECT_TRUE(RunTicks(p, 1).empty()) << "nothing plays before the flags are set";
  p.playing = true;
  TickWrites got = RunTicks(p, 10);
  using W = std::vector<std::pair<int, int>>;
  W off = {{0xA0, 0x6B}, {0xB0, 0x05}};
  TickWrites expected = {
      {1, {{0xA0, 0x41}, {0xB0, 0x32}}},
      {4, {off[0], off[1], {0xA0, 0x6B}, {0xB0, 0x31}}},
      {7, off},  // silence
      {9, off},  // rest of one tick
      {10, {off[0], off[1], {0xA0, 0x41}, {0xB0, 0x32}}},
  };
  EXPECT_EQ(got, expected);
  PlayerStop(p);
  EXPECT_EQ(Writes(), off);
}

TEST_F(ChipTest, ChannelsWithoutRecordsStaySilent) {
  Player p;
  ASSERT_TRUE(ReadSbm(SbmFile({1, 2, 0, 0, 0, 0, 0, 0, 0}, {48, 52}, {{100, 2, 5}}), &p));
  p.playing = p.handler_installed = true;
  TickWrites got = RunTicks(p, 3);
  ASSERT_EQ(got.size(), 3u);
  for (auto& [tick, writes] : got)
    for (auto [reg, value] : writes) EXPECT_EQ(reg & 0x0F, 0) << "only channel 1 plays";
}

TEST_F(ChipTest, ExportedSongPlaysItsRowsAtTheTempo) {
  Song song;
  song.tempo = 2;
  song.instruments[0] = 1;
  song.patterns[1]->Set(1, 1, {4, 9});
  song.patterns[1]->Set(1, 3, {4, 12});  // a C stored an octave up sounds in block 3
  song.patterns[1]->Set(1, 4, {0, 14});
  song.last_page = 0;
  Player p;
  ASSERT_TRUE(ReadSbm(SbmBytes(song), &p));
  p.playing = p.handler_installed = true;
  TickWrites got = RunTicks(p, 7);
  std::vector<int> ticks;
  for (auto& [t, w] : got) ticks.push_back(t);
  EXPECT_EQ(ticks, (std::vector<int>{1, 5, 7}));
  EXPECT_EQ(got[5].back(), (std::pair<int, int>{0xB0, 0x20 + 3 * 4 + 2}));
}

// At a speed the records' ticks scale (at least one each); the first pass
// ends on the tick the longest channel's last record ends, before any
// channel's first record would start again.
TEST_F(ChipTest, SpeedScalesRecordsAndThePassEndsWithTheLongestChannel) {
  struct Case {
    uint16_t speed;
    std::vector<int> starts;  // ticks on which channel 1 starts a record
    int end;                  // the tick PlayerPassEnds first holds
  } cases[] = {
      {100, {1, 7, 10}, 13},
      {0, {1, 7, 10}, 13},  // 0 is as written
      {200, {1, 4, 5}, 6},
      {50, {1, 13, 19}, 25},
      {1000, {1, 2, 3}, 4},  // never under one tick a record
  };
  for (const Case& c : cases) {
    Player p;
    // Channel 1: 6, 3 and 3 ticks; channel 2: one record of 4 ticks, looping.
    ASSERT_TRUE(ReadSbm(SbmFile({1, 1, 0, 0, 0, 0, 0, 0, 0}, {48, 60},
                                {{600, 4, 1}, {300, 4, 2}, {300, 4, 3}, {400, 4, 5}}), &p));
    p.playing = p.handler_installed = true;
    p.speed = c.speed;
    int end = 0;
    std::vector<int> starts;
    for (int t = 1; t <= 60 && end == 0; ++t) {
      if (PlayerPassEnds(p)) {
        end = t;
        break;
      }
      PlayerTick(p);
      for (const pc::fm::RegisterWrite& w : pc::fm::TakeLog())
        if (w.reg == 0xB0 && (w.value & 0x20)) starts.push_back(t);
    }
    EXPECT_EQ(starts, c.starts) << c.speed;
    EXPECT_EQ(end, c.end) << c.speed;
  }
}

// A silent player goes through its records and keys nothing on.
TEST_F(ChipTest, ASilentPlayerKeysNothingOn) {
  Player p;
  ASSERT_TRUE(ReadSbm(SbmFile({1, 0, 0, 0, 0, 0, 0, 0, 0}, {48}, {{100, 4, 1}, {100, 4, 2}}), &p));
  p.playing = p.handler_installed = p.silent = true;
  TickWrites got = RunTicks(p, 4);
  for (auto& [tick, writes] : got)
    for (auto [reg, value] : writes) EXPECT_FALSE(reg == 0xB0 && (value & 0x20)) << tick;
  EXPECT_EQ(p.channels[0].cursor, 0u);
}

}  // namespace
}  // namespace music
