// Rows to timed records, shared by the SBM and SND exports.
#include "pc/dos.h"
#include "song.h"

namespace music {
namespace {

constexpr uint16_t kSndTable[15] = {0, 69, 73, 78, 82, 87, 93, 98, 104, 110, 117, 124, 65, 0, 65535};
constexpr uint32_t kMaxChunk = 65500;

Cell CellAt(const Song& song, int page, int channel, int row) {
  const Pattern* p = song.PagePattern(page);
  return p ? p->Get(channel, row) : Cell{};
}

void WriteRecords(Cell cell, uint32_t acc, uint32_t row_units, RecordKind kind, pc::ByteWriter& out) {
  if (kind == RecordKind::kSbm && cell.note == kNoteC) cell.octave = static_cast<uint8_t>(cell.octave - 1);
  // The largest multiple of a row's length that fits the 16-bit duration
  // below 65500, so a long note is cut only at row boundaries.
  uint32_t chunk = (kMaxChunk / row_units) * row_units;
  auto body = [&](uint32_t duration) {
    if (kind == RecordKind::kSbm) {
      out.U16(static_cast<uint16_t>(duration));
      out.U8(cell.octave);
      out.U8(cell.note);
    } else {
      WriteSndRecord(out, static_cast<uint16_t>(duration), SndFrequency(cell));
    }
  };
  while (acc >= chunk) {
    body(chunk);
    acc -= chunk;
  }
  if (acc > 0) body(acc);
}

void WriteSbmHeader(const Song& song, const std::array<uint32_t, kChannels>& offsets,
                    pc::ByteWriter& w) {
  w.Bytes("SBM");
  w.Bytes(song.instruments.data(), kChannels);
  for (uint32_t o : offsets) w.U32(o);
}

}  // namespace

uint16_t SndFrequency(Cell cell) {
  uint8_t note = cell.note;
  // A break-marked cell read as a page's first row sounds as the note it shows.
  if (note >= kBreakMark) note = static_cast<uint8_t>(note - kBreakMark);
  if (note > kNoteSilence) return 0;
  if (note == 0 || note >= kNoteEmpty) return kSndTable[note];
  uint32_t base = kSndTable[note];
  // Octave 0 continues the doubling downwards: half the table value.
  if (cell.octave == 0) return static_cast<uint16_t>(base >> 1);
  int shift = cell.octave - 1;
  if (shift >= 16) return 0;  // shifted out of 16 bits, as the 16-bit product is
  return static_cast<uint16_t>(base << shift);
}

void WriteEventStream(const Song& song, int channel, int p0, int p1, RecordKind kind,
                      pc::ByteWriter& out) {
  const uint32_t row_units = (song.tempo == 0 ? 1u : song.tempo) * kUnitsPerTick;
  uint32_t acc = row_units;
  Cell cur = CellAt(song, p0, channel, 1);
  if (kind == RecordKind::kSbm && cur.note == kNoteEmpty) cur = Cell{kRestBlock, 0};
  int page = p0;
  int row = 2;
  do {
    Cell cell = CellAt(song, page, channel, row);
    if (cell.note == kNoteEmpty) {
      acc += row_units;
    } else {
      WriteRecords(cur, acc, row_units, kind, out);
      cur = cell;
      acc = row_units;
    }
    ++row;
    if (row > kRows || CellAt(song, page, 1, row).note >= kBreakMark) {
      ++page;
      row = 1;
    }
  } while (page <= p1);
  WriteRecords(cur, acc, row_units, kind, out);
}

std::vector<uint8_t> SbmBytes(const Song& song) {
  int p0 = 0, p1 = song.last_page;
  if (song.play_mode == PlayMode::kCurrentPage) {
    p0 = p1 = song.current_page;
  } else if (song.play_mode == PlayMode::kFromCurrentPage) {
    p0 = song.current_page;
  }
  // The header goes out first with the offsets unknown, and again once they
  // are; a channel without instrument keeps offset 0.
  std::array<uint32_t, kChannels> offsets{};
  pc::ByteWriter w;
  WriteSbmHeader(song, offsets, w);
  for (int c = 1; c <= kChannels; ++c) {
    if (song.instruments[c - 1] == 0) continue;
    offsets[c - 1] = static_cast<uint32_t>(w.size());
    WriteEventStream(song, c, p0, p1, RecordKind::kSbm, w);
  }
  pc::ByteWriter head;
  WriteSbmHeader(song, offsets, head);
  std::copy(head.bytes().begin(), head.bytes().end(), w.bytes().begin());
  return std::move(w.bytes());
}

std::vector<uint8_t> SndBytes(const Song& song) {
  pc::ByteWriter w;
  WriteEventStream(song, 1, 0, song.last_page, RecordKind::kSnd, w);
  return std::move(w.bytes());
}

std::vector<SndRecord> ReadSndRecords(const std::vector<uint8_t>& bytes) {
  std::vector<SndRecord> records;
  records.reserve(bytes.size() / 4);
  pc::ByteReader r(bytes);
  while (r.remaining() >= 4) {
    SndRecord rec;
    rec.duration = r.U16();
    rec.frequency = r.U16();
    records.push_back(rec);
  }
  return records;
}

// The whole file is made in memory and then replaces the old one, so a
// failed write never leaves a half-written music file.
int WriteSbmFile(const Song& song, std::string_view name) {
  return pc::dos::ReplaceFile(name, SbmBytes(song));
}

int WriteSndFile(const Song& song, std::string_view name) {
  return pc::dos::ReplaceFile(name, SndBytes(song));
}

}  // namespace music
