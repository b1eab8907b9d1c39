// PLAY: plays ADV\<name>.SND on the PC speaker and ends. Records are a
// duration (hundredths of a timer tick) and a frequency in Hz; 65535 is a
// silence and 0 a rest, both quiet for their duration.
#include <string>
#include <vector>

#include "pc/audio.h"
#include "pc/bytes.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "song.h"

namespace {

constexpr double kUnitsPerTick = 100;

// The sound's clock is the song's own time: each record starts exactly
// where the one before ended, whatever the waits cost.
uint64_t g_start_us = 0;
uint64_t g_played_us = 0;
uint64_t PlayClockUs() { return g_start_us + g_played_us; }

int Play(const std::vector<std::string>& words) {
  if (words.empty()) {
    pc::OutLine("PLAY <fichero>: toca ADV\\<fichero>.SND");
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (int err = pc::dos::ReadFile("ADV\\" + words[0] + ".SND", &bytes); err != pc::dos::kOk) {
    pc::OutLine("PLAY: no se encuentra ADV\\" + words[0] + ".SND");
    return err;
  }
  pc::audio::SetClock(PlayClockUs);
  double due_ms = 0;
  int waited_ms = 0;
  for (const music::SndRecord& rec : music::ReadSndRecords(bytes)) {
    uint16_t duration = rec.duration;
    uint16_t hz = rec.frequency;
    if (hz == music::kSndSilence || hz == music::kSndRest) {
      pc::audio::SpeakerOff();
      pc::NoSound();
    } else if (!pc::audio::SpeakerOn(hz)) {
      pc::Sound(hz);  // no audio: the machine rings the bell instead
    }
    double ms = duration / kUnitsPerTick * 1000.0 / pc::kTicksPerSecond;
    due_ms += ms;
    g_played_us = static_cast<uint64_t>(due_ms * 1000.0);
    // Whole milliseconds per wait, with the remainder carried over.
    int wait = static_cast<int>(due_ms) - waited_ms;
    pc::Delay(wait);
    waited_ms += wait;
    if (pc::KeyWaiting()) {
      pc::ReadKey();
      break;
    }
  }
  pc::audio::SpeakerOff();
  pc::NoSound();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!pc::StartMachine(pc::Terminal::kOptional)) {
    pc::OutLine("PLAY: no se puede crear la m\xA0quina.");
    return 1;
  }
  int code = Play(pc::dos::CommandWords(argc, argv));
  pc::audio::Close();
  pc::FlushOut();
  pc::StopMachine();
  return code;
}
