// Music figures: how fast the FM chip renders a nine-channel song through
// the virtual PC, beside libadplug's other OPL engines fed the same register
// writes; what the player costs per second of music; how long a 3-minute
// song takes to write to a WAV.
//   bench_music [bank [seconds]]
#include <adplug/emuopl.h>
#include <adplug/kemuopl.h>
#include <adplug/nemuopl.h>
#include <adplug/wemuopl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "fm_access.h"
#include "pc/audio.h"
#include "pc/fm.h"
#include "player.h"
#include "song.h"

namespace {

constexpr double kTickUs = 1e6 / 18.2065;
constexpr int kRate = pc::audio::kSampleRate;
uint64_t g_now_us = 0;
uint64_t Clock() { return g_now_us; }

// Figures are in CPU time of this process, so a busy machine (other
// programs on the same cores) does not distort them; the WAV also in wall time.
struct Stamp {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  double cpu = CpuNow();
  static double CpuNow() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
  }
};
double Seconds(const Stamp& since) { return Stamp::CpuNow() - since.cpu; }
double WallSeconds(const Stamp& since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since.wall).count();
}

// Nine channels, a note on every row of each, chords moving under a melody.
music::Player NineChannelSong() {
  music::Song song;
  song.tempo = 2;
  song.last_page = 0;
  for (int c = 1; c <= 9; ++c) {
    song.instruments[c - 1] = static_cast<uint8_t>(c * 4);
    for (int r = 1; r <= 64; ++r) {
      uint8_t note = static_cast<uint8_t>(1 + (r * (c + 2) + c * 5) % 12);
      uint8_t octave = static_cast<uint8_t>(2 + c % 4);
      if (r % 8 == 0 && c > 6) note = music::kNoteSilence;
      song.patterns[1]->Set(c, r, {octave, note});
    }
  }
  music::Player player;
  music::ReadSbm(music::SbmBytes(song), &player);
  return player;
}

void LoadInstruments(const music::Player& p, const std::string& bank) {
  music::FmWriteRegisterPlayer(0x01, 0x20);
  music::FmWriteRegister(0xBD, 0xC0);
  for (int c = 1; c <= 9; ++c) {
    music::Instrument r = music::kPlayerDefaultInstrument;
    if (!bank.empty()) music::ReadBankInstrument(music::FmForm::kPlayer, bank, p.instruments[c - 1], &r);
    music::FmLoadInstrument(music::FmForm::kPlayer, c, r);
  }
}

// Plays `seconds` of the song on the program's audio stream, tick by tick.
void PlaySong(music::Player player, const std::string& bank, double seconds) {
  LoadInstruments(player, bank);
  player.playing = player.handler_installed = true;
  int ticks = static_cast<int>(seconds * 1e6 / kTickUs);
  for (int t = 1; t <= ticks; ++t) {
    g_now_us = static_cast<uint64_t>(t * kTickUs);
    music::PlayerTick(player);
  }
  music::PlayerStop(player);
  g_now_us = static_cast<uint64_t>(seconds * 1e6);
  pc::audio::Sync();
}

// Replays the register writes into one of libadplug's engines.
double ReplayOn(Copl& opl, const std::vector<pc::fm::RegisterWrite>& log, double seconds, int channels) {
  std::vector<short> buf(4096 * channels);
  uint64_t done = 0;
  uint64_t total = static_cast<uint64_t>(seconds * kRate);
  Stamp start;
  auto render_to = [&](uint64_t sample) {
    while (done < sample) {
      int n = static_cast<int>(std::min<uint64_t>(4096, sample - done));
      opl.update(buf.data(), n);
      done += static_cast<uint64_t>(n);
    }
  };
  for (const pc::fm::RegisterWrite& w : log) {
    render_to(w.time_us * kRate / 1000000);
    if (w.taken) opl.write(w.reg, w.value);
  }
  render_to(total);
  return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
  std::string bank = argc > 1 ? argv[1] : "";
  music::Player song = NineChannelSong();
  pc::audio::SetClock(Clock);
  const double seconds = argc > 2 ? std::atof(argv[2]) : 60;

  // Our layer: the player's writes through the ports into the OPL2, to memory.
  g_now_us = 0;
  pc::audio::Open(pc::audio::Sink::kMemory);
  pc::fm::StartLog();
  Stamp start;
  PlaySong(song, bank, seconds);
  double ours = Seconds(start);
  size_t samples = pc::audio::TakeMemory().size();
  std::vector<pc::fm::RegisterWrite> log = pc::fm::TakeLog();
  pc::audio::Close();

  // The player's own work, without rendering (nobody listens).
  g_now_us = 0;
  pc::audio::Open(pc::audio::Sink::kNone);
  start = Stamp();
  PlaySong(song, bank, seconds);
  double player_only = Seconds(start);
  pc::fm::TakeLog();
  pc::audio::Close();

  std::printf("Times are CPU seconds on one core.\n");
  std::printf("Nine-channel song, %.0f s of music (%zu samples at %d Hz), %zu register writes\n", seconds,
              samples, kRate, log.size());
  std::printf("  %-44s %8.3f s  %6.1fx real time\n", "virtual PC OPL2 (Nuked) incl. player", ours, seconds / ours);
  std::fflush(stdout);
  {
    CNemuopl nuked(kRate);
    double t = ReplayOn(nuked, log, seconds, 2);
    std::printf("  %-44s %8.3f s  %6.1fx real time\n", "libadplug CNemuopl (Nuked, stereo wrapper)", t, seconds / t);
  }
  {
    CEmuopl mame(kRate, true, false);
    double t = ReplayOn(mame, log, seconds, 1);
    std::printf("  %-44s %8.3f s  %6.1fx real time\n", "libadplug CEmuopl (MAME fmopl)", t, seconds / t);
  }
  {
    CKemuopl ken(kRate, true, false);
    double t = ReplayOn(ken, log, seconds, 1);
    std::printf("  %-44s %8.3f s  %6.1fx real time\n", "libadplug CKemuopl (Ken Silverman)", t, seconds / t);
  }
  {
    CWemuopl woody(kRate, true, false);
    double t = ReplayOn(woody, log, seconds, 1);
    std::printf("  %-44s %8.3f s  %6.1fx real time\n", "libadplug CWemuopl (Woody, DOSBox)", t, seconds / t);
  }
  std::printf("Player per second of music: %.3f ms handler work without sound, %.1f ms with rendering"
              " (%.2f%% of a core)\n",
              player_only / seconds * 1000, ours / seconds * 1000, ours / seconds * 100);

  // A 3-minute song written to a WAV file.
  std::string wav = "/tmp/bench_music_3min.wav";
  g_now_us = 0;
  pc::audio::Open(pc::audio::Sink::kWav, wav);
  start = Stamp();
  PlaySong(song, bank, 180);
  pc::audio::Close();
  std::printf("3-minute song to WAV (%s): %.2f s CPU, %.2f s wall\n", wav.c_str(), Seconds(start),
              WallSeconds(start));
  std::remove(wav.c_str());
  return 0;
}
