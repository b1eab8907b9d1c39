// Melody Maker DAT melodies to SND.
//
// DAT file, as read: everything up to and including the first space is
// skipped; then decimal numbers, each ended by one space or by the end of the
// file, in pairs: frequency in Hz, duration in milliseconds. Every byte but
// the space counts as a digit (its code minus 48), in 16-bit arithmetic.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/bytes.h"

namespace soundconv {

// Milliseconds to SND units (100 per 55 ms tick), rounded to whole ticks,
// halves up.
uint16_t SndDurationOfMs(uint16_t ms);

// Reads a DAT file in pieces of any size and collects the SND records.
class DatReader {
 public:
  void Feed(const uint8_t* data, size_t n);
  // Ends the input: a number cut by the end of the file counts; a frequency
  // left without its duration is dropped.
  void Finish();
  // Something follows the first space: the one check a DAT file gets.
  bool recognised() const { return numbers_started_; }
  std::vector<uint8_t>& snd() { return snd_.bytes(); }

 private:
  void EndNumber();
  bool header_done_ = false;
  bool numbers_started_ = false;
  bool in_number_ = false;
  uint16_t value_ = 0;
  bool have_frequency_ = false;
  uint16_t frequency_ = 0;
  pc::ByteWriter snd_;
};

// The program: command-line words in, exit code out.
int RunMelotra(const std::vector<std::string>& args);

}  // namespace soundconv
