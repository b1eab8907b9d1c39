// SONARA: plays ADV\<name>.SBM on the FM chip from the timer tick until a
// key is pressed. With "QTW" as second word it prints nothing and shows a
// missing card on row 25.
#include <algorithm>
#include <string>

#include "fm_access.h"
#include "pc/audio.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/fm.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "player.h"
#include "song.h"
#include "tick_clock.h"
#include "pc/shell.h"

namespace {

constexpr std::string_view kLaunchToken = "QTW";
constexpr uint16_t kBlasterBases[] = {0x210, 0x220, 0x230, 0x240};

music::Player g_player;

// The sound's clock while playing counts the handler's calls: each is one
// tick, even when a waiting point delivers several at once (a virtual clock
// moved on by many ticks), so every note lands on its own tick.
bool g_counting_ticks = false;
uint64_t g_clock_base_us = 0;
uint64_t g_handler_calls = 0;

uint64_t PlayerClockUs() {
  if (!g_counting_ticks) return music::TickClockUs();
  return g_clock_base_us + static_cast<uint64_t>(static_cast<double>(g_handler_calls) * 1e6 /
                                                 pc::kTicksPerSecond);
}

void TimerHandler() {
  ++g_handler_calls;
  music::PlayerTick(g_player);
}

bool BlasterAt(uint16_t base) {
  pc::PortOut(base + 6, 1);
  pc::WaitRetrace();
  pc::PortOut(base + 6, 0);
  pc::WaitRetrace();
  return (pc::PortIn(base + 0xE) & 0x80) && pc::PortIn(base + 0xA) == 0xAA;
}

bool FindCard() {
  for (uint16_t base : kBlasterBases)
    if (BlasterAt(base)) return true;
  return music::FmDetect(music::FmForm::kPlayer);
}

void Usage() {
  pc::OutLine("SINTAXIS: SONARA <fichero[.SBM]>");
  pc::OutLine("");
  pc::OutLine("No debes especificar el subdirectorio ADV, se supone implicitamente.");
  pc::OutLine("Por ejemplo: SONARA 1 toca el fichero ADV\\1.SBM");
  pc::OutLine("");
}

// Ticks until the longest channel has played each of its records once and
// its last note has sounded its length.
int Run(const std::vector<std::string>& words) {
  using music::FmForm;
  music::FmWriteRegisterPlayer(0x01, 0x00);
  for (int c = 1; c <= 9; ++c) music::FmLoadInstrument(FmForm::kPlayer, c, music::kPlayerDefaultInstrument);
  bool quiet = words.size() >= 2 && words[1] == kLaunchToken;
  if (!quiet) pc::OutLine("Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib");
  if (!FindCard()) {
    if (!quiet) {
      pc::OutLine("Error: No se encuentra tarjeta de sonido.");
    } else {
      pc::FlushOut();
      pc::console::Window(1, 1, 80, 25);
      pc::console::TextAttr(0x4E);
      pc::console::GotoXY(1, 25);
      pc::console::Write(" No se encuentra tarjeta de sonido.");
      pc::ReadKey();
    }
    return 0;
  }
  music::FmWriteRegisterPlayer(0x01, 0x00);
  music::FmWriteRegister(0xBD, 0xC0);
  if (words.empty()) {
    Usage();
    return 0;
  }
  std::string name = "adv\\" + words[0] + ".SBM";
  pc::dos::File file;
  if (pc::dos::Open(name, pc::dos::Access::kRead, &file) != pc::dos::kOk) {
    pc::OutLine("Fichero no se encuentra.");
    return 0;
  }
  if (!quiet) pc::OutLine("Cargando...");
  file.Close();
  std::vector<uint8_t> bytes;
  pc::dos::Check(pc::dos::ReadFile(name, &bytes));
  if (!music::ReadSbm(bytes, &g_player)) pc::dos::RunError(pc::dos::kDiskReadError);
  for (int c = 1; c <= 9; ++c) {
    if (g_player.instruments[c - 1] == 0) continue;
    music::Instrument record{};
    pc::dos::Check(music::ReadBankInstrument(FmForm::kPlayer, music::kBankName,
                                             g_player.instruments[c - 1], &record));
    music::FmLoadInstrument(FmForm::kPlayer, c, record);
  }
  g_clock_base_us = music::TickClockUs();
  g_counting_ticks = true;
  pc::SetTimerHandler(TimerHandler);
  g_player.handler_installed = true;
  g_player.playing = true;
  if (!quiet) pc::OutLine("Sonando");
  pc::FlushOut();
  if (pc::KeyboardPresent()) {
    pc::ReadKey();
  } else {
    // No key can end it (a script rendering to a file): the song once through.
    uint64_t ticks = music::SongLengthTicks(g_player);
    while (g_handler_calls < ticks) pc::Delay(55);
  }
  pc::SetTimerHandler(nullptr);
  g_player.playing = false;
  music::PlayerStop(g_player);
  return 0;
}

}  // namespace

namespace {

constexpr pc::shell::Help kHelp{"sonara",
    "Uso: sonara FICHERO[.SBM]\n"
    "Toca ADV/FICHERO.SBM en el chip FM hasta que se pulsa una tecla.\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: sonara FILE[.SBM]\n"
    "Plays ADV/FILE.SBM on the FM chip until a key is pressed.\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  if (!pc::StartMachine(pc::Terminal::kOptional)) {
    pc::OutLine("SONARA: no se puede crear la m\xA0quina.");
    return 1;
  }
  pc::audio::SetClock(PlayerClockUs);
  int code = Run(pc::dos::CommandWords(argc, argv));
  pc::audio::Close();  // its clock reads the machine's ticks
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
