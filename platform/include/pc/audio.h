// The audio stream of a program: the FM chip (pc/fm.h) and the PC speaker
// mixed into one mono stream at the OPL2's own rate.
//
// Where it goes is chosen by the setting KIT_AUDIO on first use:
//   unset or "sdl"  the desktop's audio through SDL2, loaded only now; when
//                   no device opens (a headless machine) there is no audio
//   "wav:<file>"    a WAV file, written as fast as the program runs
//   "none"          nothing
// A program that never touches the chip or the speaker never opens it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pc::audio {

constexpr int kSampleRate = 49716;  // 3.579545 MHz / 72, the OPL2's own

// The machine's clock in microseconds, monotonic (the virtual clock under
// the rig). Unset, the stream follows real time.
using Clock = uint64_t (*)();
void SetClock(Clock clock);

enum class Sink { kNone, kWav, kSdl, kMemory };
// Opens the stream now, on the given sink, with a fresh chip at time 0
// (tests, tools and benchmarks; programs let the setting choose).
void Open(Sink sink, std::string_view wav_path = {});
Sink CurrentSink();
// True when what is played can be heard or recorded (SDL device, WAV, memory).
bool Audible();
// Renders up to now (the machine calls this from its waiting points).
void Sync();
// Renders up to now and finishes the output (the WAV header holds its size).
// Runs by itself at the end of the program.
void Close();
// Samples rendered to the memory sink since the last call.
std::vector<int16_t> TakeMemory();

// The PC speaker: a square wave of `hz` until SpeakerOff. False when there is
// no audio: the machine then rings the terminal bell instead.
bool SpeakerOn(int hz);
void SpeakerOff();

// The Sound Blaster's DSP: 8-bit unsigned mono samples played from now at
// `rate_hz` (1000000 / (256 - time constant)), replacing any still playing.
// False when there is no audio.
bool DspPlay(const uint8_t* samples, size_t n, int rate_hz);
void DspStop();
bool DspPlaying();

}  // namespace pc::audio
