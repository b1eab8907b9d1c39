// Ports 388h/389h and the blaster's DSP reset ports, on the program's audio
// stream.
#include "audio_internal.h"
#include "fm_chip.h"
#include "pc/fm.h"

namespace pc {
namespace {

constexpr uint16_t kDspReset = fm::kBlasterBase + 0x6;
constexpr uint16_t kDspRead = fm::kBlasterBase + 0xA;
constexpr uint16_t kDspDataAvailable = fm::kBlasterBase + 0xE;
constexpr uint8_t kDspReady = 0xAA;
constexpr uint8_t kEmptyBus = 0xFF;

// The chip joins the stream on the first access to its ports.
fm::Opl2& Chip(audio::Stream& s) {
  if (!s.chip) s.chip = std::make_unique<fm::Opl2>();
  return static_cast<fm::Opl2&>(*s.chip);
}

}  // namespace

void PortOut(uint16_t port, uint8_t value) {
  audio::Stream& s = audio::TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.EnsureOpen();
  uint64_t now = s.Tick();
  switch (port) {
    case fm::kAddressPort:
      Chip(s).SelectRegister(value);
      break;
    case fm::kDataPort: {
      s.RenderTo(now);
      uint8_t reg = Chip(s).SelectedRegister();
      bool taken = Chip(s).WriteData(value, now);
      s.LogWrite(reg, value, taken, now);
      break;
    }
    case kDspReset:
      // A 1 then a 0 resets the DSP, which then offers AAh to read.
      if (s.dsp_reset == 1 && value == 0) s.dsp_ready = true;
      s.dsp_reset = value & 1;
      break;
    default:
      break;  // nothing else answers; the OPL3's second bank (38Ah) is not there
  }
}

uint8_t PortIn(uint16_t port) {
  audio::Stream& s = audio::TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.EnsureOpen();
  uint64_t now = s.Tick();
  switch (port) {
    case fm::kAddressPort:
      return Chip(s).ReadStatus(now);
    case kDspDataAvailable:
      return s.dsp_ready ? 0xFF : 0x7F;
    case kDspRead:
      if (!s.dsp_ready) return kEmptyBus;
      s.dsp_ready = false;
      return kDspReady;
    default:
      return kEmptyBus;
  }
}

}  // namespace pc

namespace pc::fm {

void StartLog() {
  audio::Stream& s = audio::TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.log_memory = true;
}

std::vector<RegisterWrite> TakeLog() {
  audio::Stream& s = audio::TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  std::vector<RegisterWrite> out;
  out.swap(s.log);
  return out;
}

void Pause(uint32_t us) {
  audio::Stream& s = audio::TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.EnsureOpen();
  s.bus_us = std::max(s.bus_us, s.ClockNow()) + us;
}

uint64_t Now() {
  audio::Stream& s = audio::TheStream();
  std::lock_guard<std::mutex> lock(s.mu);
  s.EnsureOpen();
  return std::max(s.bus_us, s.ClockNow());
}

}  // namespace pc::fm
