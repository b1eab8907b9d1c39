// The one audio stream of a program and the chip inside it. Every field is
// guarded by `mu`: the SDL device's callback runs on SDL's own thread.
#pragma once
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <vector>

#include <memory>

#include "pc/audio.h"
#include "pc/fm.h"
#include "speaker.h"

namespace pc::audio {

// What the stream renders besides the speaker: the FM chip, made on the first
// access to its ports (pc_sound), so programs that only beep never load the
// chip's library.
class Generator {
 public:
  virtual ~Generator() = default;
  virtual void Reset() = 0;
  virtual void Render(int16_t* out, size_t n) = 0;
};

struct Stream {
  std::mutex mu;
  bool open = false;
  Sink sink = Sink::kNone;
  std::unique_ptr<Generator> chip;  // null until a program touches the chip
  Speaker speaker;
  Dsp dsp;
  uint64_t clock_last = 0;     // the clock's last reading
  uint64_t clock_elapsed = 0;  // its forward movement since the stream opened
  uint64_t bus_us = 0;    // the chip's time: never behind the clock
  uint64_t rendered = 0;  // samples made since the stream opened

  std::vector<int16_t> memory;
  int wav_fd = -1;
  uint64_t wav_samples = 0;
  std::vector<int16_t> wav_pending;
  std::deque<int16_t> ring;
  uint32_t device = 0;

  bool log_memory = false;
  std::vector<fm::RegisterWrite> log;
  int log_fd = -1;

  // The blaster's DSP after a reset pulse on base + 6.
  uint8_t dsp_reset = 0;
  bool dsp_ready = false;

  uint64_t ClockNow();
  // The time of one bus access, which moves the chip's time on by 1 us.
  uint64_t Tick();
  void EnsureOpen();
  void Start(Sink s, std::string_view wav_path);
  void Shut();
  void RenderTo(uint64_t now_us);
  void Produce(int16_t* out, size_t n);
  void Emit(const int16_t* p, size_t n);
  void FlushWav();
  void LogWrite(uint8_t reg, uint8_t value, bool taken, uint64_t at_us);
  // SDL device (audio_sdl.cpp); the callback pulls through PullForDevice.
  bool OpenDevice();
  void CloseDevice();
  void PullForDevice(int16_t* out, size_t n);
};

Stream& TheStream();

}  // namespace pc::audio
