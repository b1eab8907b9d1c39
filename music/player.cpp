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
    if (--ch.countdown != 0) continue;
    if (ch.sounding) FmNoteOff(FmForm::kPlayer, c);
    const Event& e = ch.events[ch.cursor];
    FmNoteOn(FmForm::kPlayer, c, e.block, e.note);
    ch.sounding = true;
    ch.countdown = e.duration / kUnitsPerTick;
    if (ch.countdown == 0) ch.countdown = 1;
    ch.cursor = (ch.cursor + 1) % ch.events.size();
  }
}

void PlayerStop(Player& player) {
  for (int c = 1; c <= kChannels; ++c) {
    if (player.channels[c - 1].sounding) FmNoteOff(FmForm::kPlayer, c);
    player.channels[c - 1].sounding = false;
  }
}

uint64_t SongLengthTicks(const Player& player) {
  uint64_t longest = 0;
  for (size_t c = 0; c < player.channels.size(); ++c) {
    if (player.instruments[c] == 0) continue;
    uint64_t ticks = 0;
    for (const Event& e : player.channels[c].events)
      ticks += std::max<uint32_t>(1, e.duration / kUnitsPerTick);
    longest = std::max(longest, ticks);
  }
  return longest + 1;
}

}  // namespace music
