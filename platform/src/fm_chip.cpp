/*
 * Emulates an OPL2 on the Nuked OPL3 engine. WriteData handles registers 1 to 4 itself and passes
 * the rest, trimmed to OPL2 bits, to the engine, and Render pulls samples from the engine. The
 * timers are never ticked: each keeps its start and the last time it was checked, and Catch, run
 * on timer writes and status reads, works out whether an overflow fell in between. Callers must
 * pass now_us values that never go backwards.
 */
#include "fm_chip.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include "pc/audio.h"

namespace pc::fm {

namespace {
constexpr uint8_t kStatusIrq = 0x80;
constexpr uint8_t kStatusTimer1 = 0x40;
constexpr uint8_t kStatusTimer2 = 0x20;
constexpr uint8_t kStatusOpl2Bits = 0x06;  // what an OPL2 (not an OPL3) reads below the flags
}  // namespace

// Compares the whole periods elapsed at now with those at the last check. For example, preset 255
// on timer 1 gives an 80 us period, and start 0, seen 100, now 170 counts 2 against 1, so the flag
// sets. A masked timer never sets it.
void Opl2::Timer::Catch(uint64_t now_us) {
  if (running && !masked && now_us > seen_us) {
    uint64_t period = uint64_t{unit_us} * (256 - preset);
    if ((now_us - start_us) / period > (seen_us - start_us) / period) flag = true;
  }
  if (now_us > seen_us) seen_us = now_us;
}

Opl2::Opl2() : chip_(std::make_unique<_opl3_chip>()) { Reset(); }
Opl2::~Opl2() = default;

void Opl2::Reset() {
  OPL3_Reset(chip_.get(), audio::kSampleRate);
  address_ = 0;
  waveform_select_ = false;
  timers_[0] = Timer{80};
  timers_[1] = Timer{320};
}

void Opl2::WriteTimerControl(uint8_t value, uint64_t now_us) {
  for (Timer& t : timers_) t.Catch(now_us);
  if (value & 0x80) {  // resets the flags; the other bits are ignored
    for (Timer& t : timers_) t.flag = false;
    return;
  }
  timers_[0].masked = value & 0x40;
  timers_[1].masked = value & 0x20;
  for (int i = 0; i < 2; ++i) {
    Timer& t = timers_[i];
    bool start = value & (1 << i);
    // Only a stopped timer restarts its count; starting one that is already running keeps its
    // phase.
    if (start && !t.running) {
      t.start_us = t.seen_us = now_us;
    }
    t.running = start;
  }
}

bool Opl2::WriteData(uint8_t value, uint64_t now_us) {
  uint8_t reg = address_;
  switch (reg) {
    case 0x01:
      waveform_select_ = value & 0x20;
      return true;
    case 0x02:
    case 0x03: {
      Timer& t = timers_[reg - 2];
      t.Catch(now_us);
      t.preset = value;
      t.start_us = t.seen_us;  // the new count runs from now
      return true;
    }
    case 0x04:
      WriteTimerControl(value, now_us);
      return true;
    default:
      break;
  }
  if (reg >= 0xE0 && !waveform_select_) return false;
  if (reg >= 0xE0) value &= 0x03;
  if (reg >= 0xC0 && reg <= 0xC8) value &= 0x0F;
  OPL3_WriteReg(chip_.get(), reg, value);
  return true;
}

uint8_t Opl2::ReadStatus(uint64_t now_us) {
  uint8_t status = kStatusOpl2Bits;
  for (Timer& t : timers_) t.Catch(now_us);
  if (timers_[0].flag) status |= kStatusTimer1;
  if (timers_[1].flag) status |= kStatusTimer2;
  if (timers_[0].flag || timers_[1].flag) status |= kStatusIrq;
  return status;
}

void Opl2::Render(int16_t* out, size_t n) {
  int16_t frame[2];
  for (size_t i = 0; i < n; ++i) {
    OPL3_Generate(chip_.get(), frame);
    out[i] = frame[0];  // an OPL2 is mono: both halves carry the same
  }
}

}  // namespace pc::fm
