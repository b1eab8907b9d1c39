// The melody to a WAV file: the player's own timer work replayed on a clock
// of the export's own, so the chip renders as fast as it can and every note
// lands on its tick.
//
// WAV: "RIFF", size, "WAVE", "fmt " chunk (16 bytes: PCM, mono, the chip's
// rate, 16 bits), "data" chunk of little-endian samples.
#include <algorithm>

#include "composer.h"
#include "fm_access.h"
#include "pc/audio.h"
#include "pc/bytes.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "player.h"
#include "toolkit/dialog.h"

namespace pautas {
namespace con = pc::console;

namespace {

constexpr double kTickUs = 1e6 / pc::kTicksPerSecond;
constexpr int kReleaseTicks = 18;  // a second for the last notes to die away
constexpr int kProgressTicks = 36;

uint64_t g_export_us = 0;
uint64_t ExportClock() { return g_export_us; }

void WavHeader(pc::ByteWriter& w, size_t samples) {
  auto data = static_cast<uint32_t>(samples * 2);
  w.Bytes("RIFF");
  w.U32(36 + data);
  w.Bytes("WAVEfmt ");
  w.U32(16);
  w.U16(1);
  w.U16(1);
  w.U32(pc::audio::kSampleRate);
  w.U32(pc::audio::kSampleRate * 2);
  w.U16(2);
  w.U16(16);
  w.Bytes("data");
  w.U32(data);
}

// Ticks until every channel has played its records once.
uint32_t SongTicks(const music::Player& p) {
  uint32_t longest = 0;
  for (int c = 0; c < music::kChannels; ++c) {
    if (p.instruments[c] == 0) continue;
    uint32_t ticks = 0;
    for (const music::Event& e : p.channels[c].events)
      ticks += std::max<uint32_t>(1, e.duration / music::kUnitsPerTick);
    longest = std::max(longest, ticks);
  }
  return longest;
}

}  // namespace

std::string WavName(std::string_view typed) {
  std::string name(typed);
  if (name.find('.') == std::string::npos) name += ".WAV";
  return name;
}

int RenderWav(const std::vector<uint8_t>& sbm, std::vector<uint8_t>* wav,
              const std::function<void(int percent)>& progress) {
  wav->clear();
  music::Player player;
  if (!music::ReadSbm(sbm, &player)) return pc::dos::kDiskReadError;
  uint32_t ticks = SongTicks(player);
  if (ticks == 0) return pc::dos::kOk;
  std::array<music::Instrument, music::kChannels> records{};
  for (int c = 0; c < music::kChannels; ++c) {
    records[c] = music::kPlayerDefaultInstrument;
    if (player.instruments[c] == 0) continue;
    if (int err = music::ReadBankInstrument(music::FmForm::kPlayer, music::kBankName, player.instruments[c],
                                            &records[c]);
        err != pc::dos::kOk)
      return err;
  }

  pc::audio::Sink before = pc::audio::CurrentSink();
  g_export_us = 0;
  pc::audio::SetClock(ExportClock);
  pc::audio::Open(pc::audio::Sink::kMemory);
  music::FmWriteRegisterPlayer(0x01, 0x00);
  for (int c = 1; c <= music::kChannels; ++c) music::FmLoadInstrument(music::FmForm::kPlayer, c, records[c - 1]);
  music::FmWriteRegister(0xBD, 0xC0);

  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>((ticks + kReleaseTicks) * kTickUs * pc::audio::kSampleRate / 1e6) + 16);
  player.playing = player.handler_installed = true;
  for (uint32_t t = 1; t <= ticks + kReleaseTicks; ++t) {
    if (t == ticks + 1) music::PlayerStop(player);
    else if (t <= ticks) music::PlayerTick(player);
    g_export_us = static_cast<uint64_t>(t * kTickUs);
    if (t % kProgressTicks == 0 || t == ticks + kReleaseTicks) {
      pc::audio::Sync();
      std::vector<int16_t> part = pc::audio::TakeMemory();
      samples.insert(samples.end(), part.begin(), part.end());
      if (progress) progress(static_cast<int>(uint64_t{t} * 100 / (ticks + kReleaseTicks)));
    }
  }
  pc::audio::Close();
  pc::audio::SetClock(nullptr);
  // The program's own stream comes back as it was; a WAV output named by
  // the setting opens again (anew) on the next sound.
  if (before != pc::audio::Sink::kWav) pc::audio::Open(before);

  pc::ByteWriter w;
  WavHeader(w, samples.size());
  for (int16_t s : samples) w.U16(static_cast<uint16_t>(s));
  *wav = std::move(w.bytes());
  return pc::dos::kOk;
}

void ExportWavDialog(Editor& ed) {
  ed.song.play_mode = music::PlayMode::kWholeSong;
  std::vector<uint8_t> sbm = music::SbmBytes(ed.song);
  std::string name;
  if (!AskFileName(ed, "Exportar WAV", ".WAV", &name)) return;
  name = WavName(name);
  if (!CheckWritable(ed, name)) return;
  CloseFileDialog(ed);

  tk::SaveScreen(ed.saved);
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x1F);
  auto show = [](int percent) {
    con::GotoXY(1, 25);
    con::Write(" Exportando WAV: " + std::to_string(percent) + " %");
    con::ClrEol();
    pc::KeyWaiting();  // lets the screen show the line; a typed key stays queued
  };
  show(0);
  std::vector<uint8_t> wav;
  int err = RenderWav(sbm, &wav, show);
  // The chip was started afresh for the export: the editor's sounds go back.
  if (ed.fm_present) {
    music::FmInit();
    for (int c = 1; c <= music::kChannels; ++c)
      music::FmLoadInstrument(music::FmForm::kComposer, c, music::kComposerDefaultInstrument);
  }
  RestoreInstruments(ed);
  std::string outcome;
  if (err != pc::dos::kOk) {
    outcome = " Imposible leer el banco de instrumentos. Pulse una tecla.";
  } else if (wav.empty()) {
    outcome = " No hay notas en canales con instrumento. Pulse una tecla.";
  } else if (pc::dos::ReplaceFile(name, wav) != pc::dos::kOk) {
    outcome = " Imposible grabar fichero. Pulse una tecla.";
  }
  if (!outcome.empty()) {
    con::TextAttr(0x4E);
    con::GotoXY(1, 25);
    con::Write(outcome);
    con::ClrEol();
    pc::ReadKey();
  }
  con::TextAttr(0x70);
  tk::RestoreScreen(ed.saved);
}

}  // namespace pautas
