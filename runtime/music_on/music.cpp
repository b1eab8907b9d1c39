// Songs: `music n` plays ADV\<n>.SBM on the machine's FM chip with the
// kit's player and bank, driven by the timer tick as the music player does.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "fm_access.h"
#include "game.h"
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "player.h"

namespace rt {

namespace {

music::Player g_player;
std::array<music::Instrument, 9> g_records{};
int g_volume = 99;
uint64_t g_ticks = 0;
bool g_loop = false, g_ended = true;
uint64_t g_base_us = 0, g_last_us = 0, g_tick_fine_us = 0;
constexpr double kTickUs = 1e6 / pc::kTicksPerSecond;

// The machine's clock to the microsecond, carried over midnight, so that a
// sound started between two ticks starts then, not at the next tick.
uint64_t FineClockUs() {
  static const uint64_t kDayUs = static_cast<uint64_t>(pc::kTicksPerDay * kTickUs);
  static bool started = false;
  static uint64_t last = 0, total = 0;
  if (!pc::HaveMachine()) return total;
  uint64_t now = pc::ClockMicroseconds();
  if (!started) last = now;
  started = true;
  total += now >= last ? now - last : now + kDayUs - last;
  last = now;
  return total;
}

// While a song plays the stream's clock counts the handler's calls, one tick
// each, so notes keep their length even when a waiting point delivers many
// ticks at once (the rig's virtual clock); between two calls it runs on with
// the machine's clock, never past the next tick.
uint64_t SongClockUs() {
  uint64_t t;
  if (g_ended) {
    t = FineClockUs();
  } else {
    uint64_t since = FineClockUs() - std::min(FineClockUs(), g_tick_fine_us);
    t = g_base_us + static_cast<uint64_t>(static_cast<double>(g_ticks) * kTickUs) +
        std::min<uint64_t>(since, static_cast<uint64_t>(kTickUs) - 1);
  }
  g_last_us = std::max(g_last_us, t);
  return g_last_us;
}

// One pass of the song unless it loops; it ends silent, when its longest
// channel's last record ends (its first record does not start again).
void MusicTick() {
  if (g_ended) return;
  if (!g_loop && music::PlayerPassEnds(g_player)) {
    music::PlayerStop(g_player);
    g_ended = true;
    return;
  }
  ++g_ticks;
  g_tick_fine_us = FineClockUs();
  music::PlayerTick(g_player);
}

void Halt() {
  pc::SetTimerHandler(nullptr);
  if (g_player.playing) music::PlayerStop(g_player);
  g_player.playing = false;
  g_ended = true;
}

// The adventure's own bank, else the kit's.
std::string LoadInstruments() {
  std::string bank = "SBLASTER.DRV";
  if (!pc::dos::FileExists(bank)) bank = pc::exec::InstallDirectory() + "/ADV/SBLASTER.DRV";
  for (int c = 1; c <= 9; ++c) {
    if (g_player.instruments[c - 1] == 0) continue;
    music::Instrument record{};
    if (music::ReadBankInstrument(music::FmForm::kPlayer, bank, g_player.instruments[c - 1], &record) != 0)
      return "no se puede leer el instrumento " + std::to_string(g_player.instruments[c - 1]) +
             " del banco SBLASTER.DRV";
    music::FmLoadInstrument(music::FmForm::kPlayer, c, record);
    g_records[c - 1] = record;
  }
  return "";
}

// The volume attenuates the operators heard (the carrier; the modulator too
// when the channel adds them) from the instrument's own level, in the chip's
// 0.75 dB steps, so the sound's amplitude goes as volume / 99.
void ApplyVolume() {
  int steps = 63;
  if (g_volume > 0) steps = static_cast<int>(std::lround(-20 * std::log10(g_volume / 99.0) / 0.75));
  for (int c = 1; c <= 9; ++c) {
    if (g_player.instruments[c - 1] == 0) continue;
    const music::Instrument& r = g_records[c - 1];
    uint8_t mod = music::kModulatorOffset[c - 1];
    auto level = [&](uint8_t v) {
      return static_cast<uint8_t>((v & 0xC0) | std::min(63, (v & 0x3F) + steps));
    };
    music::FmWriteRegisterPlayer(static_cast<uint8_t>(0x43 + mod), level(r[3]));
    if (r[10] & 1) music::FmWriteRegisterPlayer(static_cast<uint8_t>(0x40 + mod), level(r[2]));
  }
  g_player.silent = g_volume == 0;
}

}  // namespace

void UseMachineClockForSound() {
  static bool set = false;
  if (!set) pc::audio::SetClock(SongClockUs);
  set = true;
}

void Game::MusicCommand(int n) {
  media_.music = static_cast<uint16_t>(n);
  media_.music_playing = false;
  if (!media_.sounds_on) return;
  std::string name = std::to_string(n) + ".SBM";
  std::vector<uint8_t> bytes;
  if (pc::dos::ReadFile(name, &bytes) != pc::dos::kOk) {
    MediaNote("no se encuentra la canci\xA2n " + name);
    media_.music_playing = !pc::HaveMachine();  // a script keeps only the state
    return;
  }
  music::Player fresh;
  const bool sound = music::ReadSbm(bytes, &fresh);
  if (!pc::HaveMachine()) {
    // A script keeps only the state, and still notes a damaged song.
    if (!sound) MediaNote(name + ": canci\xA2n da\xA4" "ada");
    media_.music_playing = sound;
    return;
  }
  Halt();
  if (!sound) {
    MediaNote(name + ": canci\xA2n da\xA4" "ada");
    return;
  }
  g_player = fresh;
  if (std::string why = LoadInstruments(); !why.empty()) {
    MediaNote(name + ": " + why);
    return;
  }
  UseMachineClockForSound();
  g_base_us = SongClockUs();
  g_ticks = 0;
  g_tick_fine_us = FineClockUs();
  g_player.speed = media_.tempo == 0 ? 100 : media_.tempo;
  g_volume = std::min<int>(media_.volume, 99);
  g_loop = media_.loop_music;
  g_ended = false;
  g_player.handler_installed = g_player.playing = true;
  ApplyVolume();
  pc::SetTimerHandler(MusicTick);
  media_.music_playing = true;
}

// Both take hold at once on a song that plays, and last for the next ones.
void Game::TempoCommand(int percent) {
  media_.tempo = static_cast<uint16_t>(percent);
  g_player.speed = static_cast<uint16_t>(percent == 0 ? 100 : percent);
}

void Game::VolumeCommand(int percent) {
  media_.volume = static_cast<uint8_t>(std::min(percent, 99));
  g_volume = media_.volume;
  if (pc::HaveMachine() && !g_ended) ApplyVolume();
}

void Game::StopMusic() {
  media_.music_playing = false;
  if (pc::HaveMachine()) Halt();
}

bool Game::MusicPlaying() {
  if (pc::HaveMachine() && media_.music_playing && g_ended) media_.music_playing = false;
  return media_.music_playing;
}

void Game::LoopMusic(bool on) {
  media_.loop_music = on;
  g_loop = on;
}

// Waits only where a player listens; a looping song would never end.
void Game::WaitMusic() {
  if (!pc::HaveMachine() || headless_ || walk_) {
    media_.music_playing = false;  // a script only keeps the state
    return;
  }
  if (media_.loop_music) return;
  while (MusicPlaying()) pc::Delay(55);
}

}  // namespace rt
