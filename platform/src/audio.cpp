// The audio stream: chip and speaker rendered "up to now" before every
// change, so each register write lands at its time in the stream; then to
// memory, a WAV file or the SDL device (whose callback renders on its own
// when the program has not, so long notes never starve it).
#include "pc/audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

#include "audio_internal.h"
#include "host/host.h"
#include "sdl_library.h"
#include "pc/bytes.h"
#include "pc/dos.h"

namespace pc::audio {
namespace {

uint64_t RealClock() {
  using namespace std::chrono;
  static const auto start = steady_clock::now();
  return static_cast<uint64_t>(duration_cast<microseconds>(steady_clock::now() - start).count());
}

Clock g_clock = RealClock;

constexpr size_t kWavFlushSamples = 1 << 16;
constexpr size_t kRingLimit = kSampleRate / 5;  // at most 200 ms queued for the device

void WriteAll(int fd, const uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w <= 0) return;  // a full disk loses audio, never the program
    p += w;
    n -= static_cast<size_t>(w);
  }
}

std::vector<uint8_t> WavHeader(uint64_t samples) {
  uint32_t data = static_cast<uint32_t>(std::min<uint64_t>(samples * 2, 0xFFFFFFFFu - 36));
  ByteWriter w;
  w.Bytes("RIFF");
  w.U32(36 + data);
  w.Bytes("WAVEfmt ");
  w.U32(16);
  w.U16(1);  // PCM
  w.U16(1);  // mono
  w.U32(kSampleRate);
  w.U32(kSampleRate * 2);
  w.U16(2);
  w.U16(16);
  w.Bytes("data");
  w.U32(data);
  return std::move(w.bytes());
}

}  // namespace

Stream& TheStream() {
  static Stream* s = new Stream;  // outlives exit handlers that close it
  return *s;
}

// The clock as seen by the stream never runs backwards: a machine clock set
// back (or a new one installed) only stops the stream's time for a while.
uint64_t Stream::ClockNow() {
  uint64_t raw = g_clock();
  if (raw > clock_last) clock_elapsed += raw - clock_last;
  clock_last = raw;
  return clock_elapsed;
}

uint64_t Stream::Tick() {
  uint64_t now = std::max(bus_us, ClockNow());
  bus_us = now + 1;
  return now;
}

void Stream::Produce(int16_t* out, size_t n) {
  if (chip) chip->Render(out, n);
  else std::fill(out, out + n, int16_t{0});
  speaker.Mix(out, n);
  dsp.Mix(out, n);
}

void Stream::RenderTo(uint64_t now_us) {
  uint64_t target = now_us * kSampleRate / 1000000;
  if (target <= rendered) return;
  size_t n = static_cast<size_t>(target - rendered);
  rendered = target;
  if (sink == Sink::kNone) return;  // nobody listens: the chip need not run
  while (n > 0) {
    size_t k = std::min<size_t>(n, 4096);
    int16_t buf[4096];
    Produce(buf, k);
    Emit(buf, k);
    n -= k;
  }
}

void Stream::Emit(const int16_t* p, size_t n) {
  switch (sink) {
    case Sink::kMemory:
      memory.insert(memory.end(), p, p + n);
      break;
    case Sink::kWav:
      wav_pending.insert(wav_pending.end(), p, p + n);
      if (wav_pending.size() >= kWavFlushSamples) FlushWav();
      break;
    case Sink::kSdl:
      ring.insert(ring.end(), p, p + n);
      // The program ran ahead of the device: drop the oldest so the delay
      // between a write and its sound stays short.
      if (ring.size() > kRingLimit) ring.erase(ring.begin(), ring.begin() + (ring.size() - kRingLimit));
      break;
    case Sink::kNone:
      break;
  }
}

void Stream::FlushWav() {
  if (wav_fd < 0) return;
  ByteWriter w;
  for (int16_t s : wav_pending) w.U16(static_cast<uint16_t>(s));
  ::lseek(wav_fd, 0, SEEK_END);
  WriteAll(wav_fd, w.bytes().data(), w.size());
  wav_samples += wav_pending.size();
  wav_pending.clear();
  // The header always tells the size so far: a program stopped by a signal
  // still leaves a readable file.
  std::vector<uint8_t> head = WavHeader(wav_samples);
  ::lseek(wav_fd, 0, SEEK_SET);
  WriteAll(wav_fd, head.data(), head.size());
}

void Stream::PullForDevice(int16_t* out, size_t n) {
  std::lock_guard<std::mutex> lock(mu);
  size_t have = std::min(n, ring.size());
  std::copy(ring.begin(), ring.begin() + have, out);
  ring.erase(ring.begin(), ring.begin() + have);
  if (have < n) {
    // The program is busy elsewhere; the device must not wait for it.
    Produce(out + have, n - have);
    rendered += n - have;
  }
}

void Stream::Shut() {
  if (!open) return;
  RenderTo(std::max(bus_us, ClockNow()));
  if (sink == Sink::kWav) {
    FlushWav();
    ::close(wav_fd);
    wav_fd = -1;
  }
  if (sink == Sink::kSdl) CloseDevice();
  sink = Sink::kNone;
  open = false;
}

void Stream::Start(Sink s, std::string_view wav_path) {
  Shut();
  if (chip) chip->Reset();
  speaker = Speaker{};
  dsp = Dsp{};
  clock_last = g_clock();
  clock_elapsed = 0;
  bus_us = 0;
  rendered = 0;
  memory.clear();
  ring.clear();
  sink = s;
  open = true;
  if (s == Sink::kWav) {
    std::string path(wav_path);
    wav_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    wav_samples = 0;
    if (wav_fd < 0) {
      sink = Sink::kNone;
    } else {
      std::vector<uint8_t> head = WavHeader(0);
      WriteAll(wav_fd, head.data(), head.size());
    }
  }
  if (s == Sink::kSdl && !OpenDevice()) {
    sink = Sink::kNone;
    // No device is the machine's own business; no SDL2 is the author's to mend.
    if (host::SoundThroughSdl() && internal::SdlLibrary() == nullptr)
      internal::NoteSdlMissing(internal::kSdlForSound);
  }
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    std::atexit([] { Close(); });
    dos::AddExitHook([] { Close(); });
  }
}

void Stream::EnsureOpen() {
  if (open) return;
  if (const char* log = std::getenv("KIT_FM_LOG"); log != nullptr && *log && log_fd < 0)
    log_fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  const char* setting = std::getenv("KIT_AUDIO");
  std::string_view v = setting ? setting : "";
  if (v == "none") {
    Start(Sink::kNone, {});
  } else if (v.substr(0, 4) == "wav:") {
    Start(Sink::kWav, v.substr(4));
  } else {
    Start(Sink::kSdl, {});
  }
}

void Stream::LogWrite(uint8_t reg, uint8_t value, bool taken, uint64_t at_us) {
  if (log_memory) log.push_back({at_us, reg, value, taken});
  if (log_fd >= 0) {
    char line[64];
    int n = std::snprintf(line, sizeof line, "%llu %02X %02X%s\n",
                          static_cast<unsigned long long>(at_us), reg, value, taken ? "" : " dropped");
    WriteAll(log_fd, reinterpret_cast<const uint8_t*>(line), static_cast<size_t>(n));
  }
}

void SetClock(Clock clock) {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  if (s.open) s.ClockNow();
  g_clock = clock ? clock : RealClock;
  // The stream's time goes on from where it was.
  s.clock_last = g_clock();
}

void Open(Sink sink, std::string_view wav_path) {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.Start(sink, wav_path);
}

Sink CurrentSink() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.sink;
}

bool Audible() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.EnsureOpen();
  return s.sink != Sink::kNone;
}

void Sync() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.open) return;
  s.RenderTo(std::max(s.bus_us, s.ClockNow()));
}

void Close() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.Shut();
}

std::vector<int16_t> TakeMemory() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  std::vector<int16_t> out;
  out.swap(s.memory);
  return out;
}

bool SpeakerOn(int hz) {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.EnsureOpen();
  s.RenderTo(s.Tick());
  s.speaker.on = hz > 0;
  s.speaker.hz = hz > 0 ? static_cast<uint32_t>(std::min(hz, kSampleRate / 2)) : 0;
  return s.sink != Sink::kNone;
}

void SpeakerOff() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.open) return;
  s.RenderTo(s.Tick());
  s.speaker.on = false;
}

bool DspPlay(const uint8_t* samples, size_t n, int rate_hz) {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.EnsureOpen();
  s.RenderTo(s.Tick());
  s.dsp.samples.assign(samples, samples + n);
  s.dsp.pos = 0;
  s.dsp.rate = static_cast<uint32_t>(std::clamp(rate_hz, 1, kSampleRate));
  return s.sink != Sink::kNone;
}

void DspStop() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.open) return;
  s.RenderTo(s.Tick());
  s.dsp = Dsp{};
}

bool DspPlaying() {
  Stream& s = TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  if (!s.open) return false;
  s.RenderTo(std::max(s.bus_us, s.ClockNow()));
  return s.dsp.Playing();
}

}  // namespace pc::audio
