// The song model and its three files.
//
// SBP (project), little-endian, no magic and no count:
//   0    256        page table (pattern number of pages 0..255; 0 = none)
//   256  9          instrument of channels 1..9
//   265  1          tempo (timer ticks per row)
//   266  1          default octave
//   267  1          last page
//   268  1152 x N   patterns 1..N, each channel-major: 9 x 64 cells of
//                   (octave byte, note byte)
//
// SBM (player): "SBM", 9 instruments, 9 x u32 offsets of each instrumented
// channel's event records (4 bytes: u16 duration, block, note), channels in
// order and contiguous from byte 48.
//
// SND (PLAY.EXE): no header; records of u16 duration, u16 frequency in Hz
// (65535 silence, 0 rest). Durations count hundredths of a timer tick.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "pc/bytes.h"

namespace music {

constexpr int kChannels = 9;
constexpr int kRows = 64;
constexpr int kPages = 256;
constexpr int kMaxPatterns = 255;
constexpr int kPatternBytes = kChannels * kRows * 2;  // 1152
constexpr int kSbpHeadBytes = 268;
constexpr int kSbmHeaderBytes = 48;
constexpr uint32_t kUnitsPerTick = 100;

// Note byte codes.
constexpr uint8_t kNoteC = 12;       // the C above B, stored an octave up
constexpr uint8_t kNoteEmpty = 13;   // the note above goes on sounding
constexpr uint8_t kNoteSilence = 14;
constexpr uint8_t kNoteShownX = 15;
constexpr uint8_t kBreakMark = 100;  // added to the note byte of channel 1
constexpr uint8_t kRestBlock = 0x80;  // block of the rest record for an empty first row
constexpr uint16_t kSndSilence = 65535;
constexpr uint16_t kSndRest = 0;

// One SND record: duration (100 units = one 18.2 Hz tick), then frequency in
// Hz (65535 silence, 0 rest). The composer and MELOTRA both write them.
inline void WriteSndRecord(pc::ByteWriter& out, uint16_t duration, uint16_t frequency) {
  out.U16(duration);
  out.U16(frequency);
}

struct SndRecord {
  uint16_t duration = 0;
  uint16_t frequency = 0;
};
// The records of SND bytes, as PLAY.EXE plays them: a last record cut short
// is not played.
std::vector<SndRecord> ReadSndRecords(const std::vector<uint8_t>& bytes);

struct Cell {
  uint8_t octave = kNoteEmpty;
  uint8_t note = kNoteEmpty;
};

// 1152 bytes as in memory and in SBP files; channel and row are 1-based.
struct Pattern {
  std::array<uint8_t, kPatternBytes> bytes;
  Pattern() { bytes.fill(kNoteEmpty); }
  static constexpr int Offset(int channel, int row) { return (channel - 1) * 128 + (row - 1) * 2; }
  Cell Get(int channel, int row) const {
    int o = Offset(channel, row);
    return {bytes[o], bytes[o + 1]};
  }
  void Set(int channel, int row, Cell c) {
    int o = Offset(channel, row);
    bytes[o] = c.octave;
    bytes[o + 1] = c.note;
  }
};

enum class PlayMode : uint8_t { kWholeSong = 0, kCurrentPage = 1, kFromCurrentPage = 2 };

struct Song {
  std::array<uint8_t, kPages> pages{};
  // Index 1..255; a null entry is an absent pattern.
  std::array<std::unique_ptr<Pattern>, kMaxPatterns + 1> patterns;
  std::array<uint8_t, kChannels> instruments{};
  uint8_t tempo = 1;
  uint8_t default_octave = 1;
  uint8_t increment = 1;
  uint8_t last_page = 0;
  uint8_t current_page = 0;
  PlayMode play_mode = PlayMode::kWholeSong;

  Song();
  // The pattern of a page, or null when the page names none or an absent one.
  const Pattern* PagePattern(int page) const;
  // Number of the highest existing pattern (patterns are 1..N without gaps).
  int PatternCount() const;
};

// Each returns the DOS error of a failed file access (kOk when it worked);
// the programs stop with the run-time error report on anything else.
int SaveProject(Song& song, std::string_view name);
int LoadProject(Song& song, std::string_view name);
int WriteSbmFile(const Song& song, std::string_view name);
int WriteSndFile(const Song& song, std::string_view name);

// The bytes the files hold, for the writers above and for tests.
std::vector<uint8_t> ProjectBytes(const Song& song);
// Takes SBP bytes as LoadProject does; false when the file ends inside a
// pattern block (the read error the program stops on), song then unchanged.
bool ReadProjectBytes(Song& song, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> SbmBytes(const Song& song);
std::vector<uint8_t> SndBytes(const Song& song);

enum class RecordKind { kSbm, kSnd };
// The rows of one channel over pages p0..p1 turned into timed records.
void WriteEventStream(const Song& song, int channel, int p0, int p1, RecordKind kind,
                      pc::ByteWriter& out);

// Frequency in Hz of a cell in SND records.
uint16_t SndFrequency(Cell cell);

}  // namespace music
