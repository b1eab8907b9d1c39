/*
 * Loads SBM bytes into a Player's per-channel event lists, then steps them one timer tick at a
 * time. PlayerTick does nothing until playing and handler_installed are both set; it keys notes
 * off and on through the player form of the FM access, and PlayerStop keys off whatever is left
 * sounding. RecordTicks turns record durations into ticks, both for counting down and for
 * SongLengthTicks. PlayerPassEnds reads the cursor, countdown and passed state that PlayerTick
 * leaves behind.
 */
#include "player.h"

#include <algorithm>

#include "fm_access.h"
#include "pc/bytes.h"
#include "song.h"

namespace music {

bool ReadSbm(const std::vector<uint8_t>& file, Player* player) {
  if (file.size() < kSbmHeaderBytes) return false;
  pc::ByteReader r(file);
  r.Skip(3);
  std::array<uint32_t, kChannels> offsets{};
  r.Bytes(player->instruments.data(), kChannels);
  for (uint32_t& o : offsets) o = r.U32();
  for (int c = 0; c < kChannels; ++c) {
    PlayerChannel& ch = player->channels[c];
    ch = PlayerChannel{};
    if (player->instruments[c] == 0) continue;
    int64_t end = static_cast<int64_t>(file.size());
    for (int d = c + 1; d < kChannels; ++d) {
      if (player->instruments[d] != 0) {
        end = offsets[d];
        break;
      }
    }
    // Offsets 48 and 88 give 10 records. A negative difference gives none. The reader is never
    // moved to offsets[c], so records are taken in file order.
    int64_t count = (end - static_cast<int64_t>(offsets[c])) / 4;
    // The header's offsets only say how many records each channel takes;
    // the records themselves come in file order, as far as the file goes.
    for (int64_t i = 0; i < count && r.remaining() >= 4; ++i) {
      Event e;
      e.duration = r.U16();
      e.block = r.U8();
      e.note = r.U8();
      ch.events.push_back(e);
    }
  }
  return true;
}

void PlayerTick(Player& player) {
  if (!player.playing || !player.handler_installed) return;
  for (int c = 1; c <= kChannels; ++c) {
    PlayerChannel& ch = player.channels[c - 1];
    // A channel without records stays silent (nothing to loop over).
    if (player.instruments[c - 1] == 0 || ch.events.empty()) continue;
    // Countdown starts at 1, so the first tick plays record 0 at once.
    if (--ch.countdown != 0) continue;
    if (ch.sounding) {
      FmNoteOff(FmForm::kPlayer, c);
      // A cursor of 0 here means the record that just ended was the last one, so the channel has
      // finished a full pass.
      if (ch.cursor == 0) ch.passed = true;
    }
    const Event& e = ch.events[ch.cursor];
    if (!player.silent) FmNoteOn(FmForm::kPlayer, c, e.block, e.note);
    ch.sounding = true;
    ch.countdown = RecordTicks(player, e.duration);
    ch.cursor = (ch.cursor + 1) % ch.events.size();
  }
}

void PlayerStop(Player& player) {
  for (int c = 1; c <= kChannels; ++c) {
    if (player.channels[c - 1].sounding) FmNoteOff(FmForm::kPlayer, c);
    player.channels[c - 1].sounding = false;
  }
}

uint32_t RecordTicks(const Player& player, uint16_t duration) {
  uint64_t speed = player.speed == 0 ? 100 : player.speed;
  // The result is floored and raised to at least one tick. A speed of 200 halves a record's ticks.
  uint64_t ticks = uint64_t{duration} * 100 / (kUnitsPerTick * speed);
  return static_cast<uint32_t>(std::max<uint64_t>(1, ticks));
}

uint64_t SongLengthTicks(const Player& player) {
  uint64_t longest = 0;
  for (size_t c = 0; c < player.channels.size(); ++c) {
    if (player.instruments[c] == 0) continue;
    uint64_t ticks = 0;
    for (const Event& e : player.channels[c].events) ticks += RecordTicks(player, e.duration);
    longest = std::max(longest, ticks);
  }
  // The extra tick is the one on which PlayerTick keys off the longest channel's last note.
  return longest + 1;
}

bool PlayerPassEnds(const Player& player) {
  for (int c = 0; c < kChannels; ++c) {
    const PlayerChannel& ch = player.channels[c];
    if (player.instruments[c] == 0 || ch.events.empty() || ch.passed) continue;
    // A channel that has not yet passed must be sounding its last record (the cursor has wrapped
    // to 0) with a countdown that reaches 0 on the coming tick.
    if (!(ch.sounding && ch.cursor == 0 && ch.countdown == 1)) return false;
  }
  return true;
}

}  // namespace music
