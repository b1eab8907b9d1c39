// SND files, the single-voice music of PLAY.EXE: no header, 4-byte records of
// duration (16-bit, 100 units = one 18.2 Hz timer tick) then frequency in Hz
// (16-bit; 65535 silence, 0 rest), little-endian.
#pragma once
#include <cstdint>

#include "pc/bytes.h"

namespace soundconv {

constexpr uint16_t kSndSilence = 65535;
constexpr uint16_t kSndRest = 0;
constexpr size_t kSndRecordSize = 4;

inline void WriteSndRecord(pc::ByteWriter& out, uint16_t duration, uint16_t frequency) {
  out.U16(duration);
  out.U16(frequency);
}

}  // namespace soundconv
