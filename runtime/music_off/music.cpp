// Songs where the kit was built without the FM chip: the state alone, and a
// note saying why nothing is heard.
#include "game.h"

namespace rt {

void UseMachineClockForSound() {}  // the stream keeps real time

void Game::MusicCommand(int n) {
  media_.music = static_cast<uint16_t>(n);
  media_.music_playing = media_.sounds_on;
  if (media_.sounds_on) MediaNote("sin chip FM en esta compilaci\xA2n: la canci\xA2n no suena");
}
void Game::StopMusic() { media_.music_playing = false; }
bool Game::MusicPlaying() { return media_.music_playing; }
void Game::LoopMusic(bool on) { media_.loop_music = on; }
void Game::WaitMusic() { media_.music_playing = false; }
void Game::TempoCommand(int percent) { media_.tempo = static_cast<uint16_t>(percent); }
void Game::VolumeCommand(int percent) { media_.volume = static_cast<uint8_t>(percent > 99 ? 99 : percent); }

}  // namespace rt
