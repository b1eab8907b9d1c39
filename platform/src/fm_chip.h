// An OPL2 on the Nuked OPL3 engine of libadplug. The engine models the
// tone generator of an OPL3; this adds what an OPL2 has and it lacks:
//   - timers 1 (80 us units) and 2 (320 us units), register 4 (masks,
//     starts, flag reset) and the status byte (IRQ, T1, T2; an OPL2 reads
//     with bits 1-2 set);
//   - the waveform-select enable bit of register 1: clear, writes to
//     E0h-F5h are dropped and the chosen waveforms stay;
//   - only the OPL2's half of the register file: no second bank, no OPL3
//     bits in C0h (output enables) or E0h (waveforms 4-7).
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "audio_internal.h"

struct _opl3_chip;

namespace pc::fm {

class Opl2 : public audio::Generator {
 public:
  Opl2();
  ~Opl2() override;
  void Reset() override;
  void SelectRegister(uint8_t reg) { address_ = reg; }
  uint8_t SelectedRegister() const { return address_; }
  // Writes the selected register at time now_us; false when ignored.
  bool WriteData(uint8_t value, uint64_t now_us);
  uint8_t ReadStatus(uint64_t now_us);
  // n mono samples at kSampleRate.
  void Render(int16_t* out, size_t n) override;

 private:
  struct Timer {
    uint32_t unit_us;
    uint8_t preset = 0;
    bool running = false;
    bool masked = false;
    bool flag = false;
    uint64_t start_us = 0;
    uint64_t seen_us = 0;
    void Catch(uint64_t now_us);  // sets the flag for overflows up to now
  };
  void WriteTimerControl(uint8_t value, uint64_t now_us);

  std::unique_ptr<_opl3_chip> chip_;
  uint8_t address_ = 0;
  bool waveform_select_ = false;
  Timer timers_[2] = {{80}, {320}};
};

}  // namespace pc::fm
