// The FM chip of an AdLib or Sound Blaster card, an OPL2, at ports 388h
// (address; status when read) and 389h (data), and the Sound Blaster DSP
// ports a player probes to find the card (base 220h: reset at +6, read data
// at +0Ah, data available at +0Eh). Other ports read as an empty bus (FFh).
//
// Each port access moves the chip's time on by a microsecond, as on the
// bus, so the chip's timers run for a program that polls them. Writes take
// effect at their time in the audio stream (pc/audio.h).
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

void PortOut(uint16_t port, uint8_t value);
uint8_t PortIn(uint16_t port);

}  // namespace pc

namespace pc::fm {

constexpr uint16_t kAddressPort = 0x388;
constexpr uint16_t kDataPort = 0x389;
constexpr uint16_t kBlasterBase = 0x220;

// One register write as the chip saw it. `taken` is false when an OPL2
// ignores it (a waveform register while waveform select is disabled).
struct RegisterWrite {
  uint64_t time_us;  // the chip's time since the audio stream opened
  uint8_t reg;
  uint8_t value;
  bool taken;
  bool operator==(const RegisterWrite&) const = default;
};

// Keeps every register write in memory from now on (for tests). The
// setting KIT_FM_LOG=<file> also writes each as a text line to that file.
void StartLog();
std::vector<RegisterWrite> TakeLog();  // the writes so far; logging goes on

// Lets the chip's time run on by `us` without real time passing: what a
// program's wait for the chip's timers costs on the emulated chip.
void Pause(uint32_t us);
// The chip's current time, microseconds since the audio stream opened.
uint64_t Now();

}  // namespace pc::fm
