// Sound effects: `sound n` plays ADV\<n>.SFX through the Sound Blaster's DSP
// at the file's time constant, as ruidos writes it.
#include <string>
#include <vector>

#include "game.h"
#include "pc/audio.h"
#include "pc/bytes.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace rt {

namespace {
constexpr char kSfxMagic[] = "SFX File - VX Soft.";
constexpr size_t kSfxHeadSize = 27;  // magic, 13 10 26 0 0, count, time constant
}

void Game::SoundCommand(int n) {
  media_.sound = static_cast<uint16_t>(n);
  if (!media_.sounds_on) return;
  std::string name = std::to_string(n) + ".SFX";
  std::vector<uint8_t> f;
  if (pc::dos::ReadFile(name, &f) != pc::dos::kOk) {
    MediaNote("no se encuentra el sonido " + name);
    return;
  }
  if (f.size() < kSfxHeadSize || std::string(f.begin(), f.begin() + 19) != kSfxMagic) {
    MediaNote(name + ": no es un sonido SFX");
    return;
  }
  size_t count = pc::GetU16(f.data() + 24), held = f.size() - kSfxHeadSize;
  if (count > held) {
    // Play what is there rather than read past the file.
    MediaNote(name + ": dice tener " + std::to_string(count) + " muestras y s\xA2lo tiene " +
              std::to_string(held));
    count = held;
  }
  int tc = f[26];
  if (!pc::HaveMachine() || headless_ || walk_) return;
  UseMachineClockForSound();
  pc::audio::DspPlay(f.data() + kSfxHeadSize, count, 1000000 / (256 - tc));
}

void Game::StopSound() {
  media_.sound = 0;
  if (pc::HaveMachine()) pc::audio::DspStop();
}

}  // namespace rt
