// SBP, SBM and SND bytes for the song model's edge cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../platform/test_dir.h"
#include "pc/dos.h"
#include "song.h"

namespace music {
namespace {

using Bytes = std::vector<uint8_t>;

// Records as (duration, byte, byte) for SBM or (duration, frequency) for SND.
struct Rec {
  uint16_t duration;
  uint16_t body;  // SBM: octave | note << 8; SND: frequency
};
// Lays each record out as two little-endian 16-bit words, duration then body, four bytes per
// record; durations here are 100 units per row times the tempo, so 64 rows at tempo 3 give 19200.
Bytes Records(std::initializer_list<Rec> recs) {
  pc::ByteWriter w;
  for (const Rec& r : recs) {
    w.U16(r.duration);
    w.U16(r.body);
  }
  return w.bytes();
}
Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// The octave goes in the low byte and the note in the high one, so once Records writes the word
// little-endian the bytes read octave then note: Sbm(4, 9) is 0x0904, stored as 04 09.
uint16_t Sbm(uint8_t octave, uint8_t note) { return static_cast<uint16_t>(octave | note << 8); }

Bytes Stream(const Song& song, int channel, int p0, int p1, RecordKind kind) {
  pc::ByteWriter w;
  WriteEventStream(song, channel, p0, p1, kind, w);
  return w.bytes();
}

// Writes through the pattern number the page holds and makes that pattern first if the song lacks
// it, so pages naming the same pattern share the cell.
void Put(Song& song, int page, int channel, int row, uint8_t octave, uint8_t note) {
  int n = song.pages[page];
  if (!song.patterns[n]) song.patterns[n] = std::make_unique<Pattern>();
  song.patterns[n]->Set(channel, row, {octave, note});
}

// A default song is a 268-byte head, zero except page 0 naming pattern 1, tempo and default
// octave, then one 1152-byte pattern block with every byte 13.
TEST(SongProject, NewSongSavesHeadAndOneEmptyPattern) {
  Song song;
  Bytes b = ProjectBytes(song);
  ASSERT_EQ(b.size(), 268u + 1152u);
  Bytes head(268, 0);
  head[0] = 1;
  head[265] = 1;  // tempo
  head[266] = 1;  // default octave
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 268), head);
  EXPECT_EQ(Bytes(b.begin() + 268, b.end()), Bytes(1152, 13));
}

// Bytes 0 to 255 are the page table, so b[7] is page 7's pattern, and 256 to 264 the nine
// instruments; with patterns 1 and 2 the file is 268 + 2 × 1152 = 2572 bytes, and reading it back
// then saving must give the same bytes.
TEST(SongProject, FieldsAndPatternsAtTheirOffsets) {
  Song song;
  song.pages[7] = 2;
  song.patterns[2] = std::make_unique<Pattern>();
  song.instruments = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  song.tempo = 42;
  song.default_octave = 3;
  song.last_page = 7;
  Put(song, 7, 9, 64, 5, 7);  // last cell of pattern 2
  Bytes b = ProjectBytes(song);
  ASSERT_EQ(b.size(), 268u + 2 * 1152u);
  EXPECT_EQ(b[7], 2);
  EXPECT_EQ(Bytes(b.begin() + 256, b.begin() + 265), Bytes({1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(b[265], 42);
  EXPECT_EQ(b[266], 3);
  EXPECT_EQ(b[267], 7);
  // A block is 9 channels × 64 rows × 2 bytes = 1152, and channel 9 row 64 is its last cell.
  EXPECT_EQ(b[268 + 2 * 1152 - 2], 5);
  EXPECT_EQ(b[268 + 2 * 1152 - 1], 7);

  Song back;
  ASSERT_TRUE(ReadProjectBytes(back, b));
  EXPECT_EQ(ProjectBytes(back), b);
}

// Block i is filled with fill + i so each can be told apart; an extra count that is not a whole
// block leaves the file ending inside a pattern.
Bytes SbpWith(int patterns, uint8_t fill = 0x21, int extra = 0) {
  Song song;
  Bytes b = ProjectBytes(song);
  b.resize(268);
  for (int i = 0; i < patterns; ++i) b.insert(b.end(), 1152, static_cast<uint8_t>(fill + i));
  b.insert(b.end(), extra, 0x55);
  return b;
}

// A load replaces the whole pattern set: patterns 3 to 5 from before are freed, blocks 1 and 2
// keep their fill bytes 21h and 22h, and the current page goes back to 0.
TEST(SongProject, LoadingTwoPatternsReleasesTheOthers) {
  Song song;
  for (int i = 1; i <= 5; ++i) song.patterns[i] = std::make_unique<Pattern>();
  song.current_page = 9;
  ASSERT_TRUE(ReadProjectBytes(song, SbpWith(2)));
  EXPECT_EQ(song.PatternCount(), 2);
  EXPECT_EQ(song.patterns[1]->bytes[0], 0x21);
  EXPECT_EQ(song.patterns[2]->bytes[1151], 0x22);
  for (int i = 3; i <= 5; ++i) EXPECT_FALSE(song.patterns[i]) << i;
  EXPECT_EQ(song.current_page, 0);
}

TEST(SongProject, LoadEdgeCases) {
  struct Case {
    const char* what;
    Bytes file;
    bool ok;
    int patterns;
  };
  Bytes names_absent = SbpWith(1);
  names_absent[3] = 4;  // page 3 names pattern 4; the file holds only 1
  Bytes no_pattern = SbpWith(0);
  // Failed loads still leave one pattern, and 257 blocks load as 255 patterns with the rest of the
  // file ignored.
  Case cases[] = {
      {"head only: the page table's pattern 1 is made empty", no_pattern, true, 1},
      {"short head", Bytes(100, 0), false, 1},
      {"ends inside a pattern", SbpWith(1, 0x21, 10), false, 1},
      {"absent patterns named by pages are made empty", names_absent, true, 4},
      {"blocks past 255 are ignored", SbpWith(257, 0, 7), true, 255},
  };
  for (const Case& c : cases) {
    Song song;
    EXPECT_EQ(ReadProjectBytes(song, c.file), c.ok) << c.what;
    EXPECT_EQ(song.PatternCount(), c.patterns) << c.what;
    // Whatever the outcome, each page naming a nonzero pattern must resolve to a pattern after the
    // load.
    for (int p = 0; p < kPages; ++p)
      if (song.pages[p]) {
        EXPECT_NE(song.PagePattern(p), nullptr) << c.what << " page " << p;
      }
  }
}

TEST(SongProject, TempoZeroIsReadAsOne) {
  Bytes b = SbpWith(1);
  b[265] = 0;
  Song song;
  ASSERT_TRUE(ReadProjectBytes(song, b));
  EXPECT_EQ(song.tempo, 1);
}

class SongFiles : public TempDirTest {};

// Saving resets the current page to 0 and writes 268 + 1152 = 1420 bytes; a lowercase name finds
// the file, and 300 bytes, past the head but short of a block, gives kDiskReadError.
TEST_F(SongFiles, SaveAndLoadThroughDosNames) {
  Song song;
  song.tempo = 5;
  song.current_page = 3;
  ASSERT_EQ(SaveProject(song, "TEMA.SBP"), pc::dos::kOk);
  EXPECT_EQ(song.current_page, 0);
  EXPECT_EQ(ReadRaw(dir_ + "/TEMA.SBP").size(), 1420u);
  Song back;
  ASSERT_EQ(LoadProject(back, "tema.sbp"), pc::dos::kOk);
  EXPECT_EQ(back.tempo, 5);
  EXPECT_EQ(LoadProject(back, "NADA.SBP"), pc::dos::kFileNotFound);
  WriteRaw(dir_ + "/CORTO.SBP", std::string(300, '\0'));
  EXPECT_EQ(LoadProject(back, "CORTO.SBP"), pc::dos::kDiskReadError);
}

// The SND record is the note held 64 rows at tempo 1, 6400 units, at 110 × 8 = 880 Hz.
TEST_F(SongFiles, SbmAndSndFilesHoldTheirBytes) {
  Song song;
  song.instruments[0] = 3;
  Put(song, 0, 1, 1, 4, 9);
  ASSERT_EQ(pc::dos::MakeDirectory("ADV"), pc::dos::kOk);
  ASSERT_EQ(WriteSbmFile(song, "adv\\STEMP.SBM"), pc::dos::kOk);
  ASSERT_EQ(WriteSndFile(song, "adv\\STEMP.SND"), pc::dos::kOk);
  std::string sbm = ReadRaw(dir_ + "/ADV/STEMP.SBM");
  EXPECT_EQ(Bytes(sbm.begin(), sbm.end()), SbmBytes(song));
  std::string snd = ReadRaw(dir_ + "/ADV/STEMP.SND");
  EXPECT_EQ(Bytes(snd.begin(), snd.end()), Records({{6400, 110 * 8}}));
}

// The header is SBM, nine instrument numbers and nine 32-bit offsets, 3 + 9 + 36 = 48 bytes;
// channel 1's one 4-byte record puts channel 3 at 52, and channels with instrument 0 get offset 0
// and no stream.
TEST(SbmExport, HeaderOffsetsAndChannelsWithoutInstrument) {
  Song song;
  song.tempo = 3;
  song.instruments = {5, 0, 7, 0, 0, 0, 0, 0, 0};
  Put(song, 0, 1, 1, 4, 9);
  Bytes b = SbmBytes(song);
  Bytes expected = {'S', 'B', 'M', 5, 0, 7, 0, 0, 0, 0, 0, 0};
  pc::ByteWriter offsets;
  for (uint32_t o : {48u, 0u, 52u, 0u, 0u, 0u, 0u, 0u, 0u}) offsets.U32(o);
  expected.insert(expected.end(), offsets.bytes().begin(), offsets.bytes().end());
  Bytes c1 = Records({{19200, Sbm(4, 9)}});            // one note held 64 rows
  Bytes c3 = Records({{19200, Sbm(0x80, 0)}});         // empty first row: a rest
  expected.insert(expected.end(), c1.begin(), c1.end());
  expected.insert(expected.end(), c3.begin(), c3.end());
  EXPECT_EQ(b, expected);
}

// Each of pages 0 to 5 owns pattern p + 1 holding note p + 1, so the notes in a stream tell which
// pages it covered.
TEST(SbmExport, PlayModesChooseThePages) {
  Song song;
  song.instruments[0] = 1;
  song.pages = {};
  for (int p = 0; p <= 5; ++p) {
    song.pages[p] = static_cast<uint8_t>(p + 1);
    Put(song, p, 1, 1, 1, static_cast<uint8_t>(p + 1));
  }
  song.last_page = 5;
  song.current_page = 3;
  auto notes = [&](PlayMode m) {
    song.play_mode = m;
    Bytes b = SbmBytes(song);
    std::vector<int> n;
    // Only channel 1 has an instrument, so everything from 48 is its stream; byte 3 of each record
    // is the note.
    for (size_t i = 48; i + 3 < b.size(); i += 4) n.push_back(b[i + 3]);
    return n;
  };
  EXPECT_EQ(notes(PlayMode::kWholeSong), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(notes(PlayMode::kCurrentPage), (std::vector<int>{4}));
  EXPECT_EQ(notes(PlayMode::kFromCurrentPage), (std::vector<int>{4, 5, 6}));
}

// An empty row lengthens the running record; in the 700-row case, page 0 row 1 to page 10 row 61
// is 701 rows, 70100 units, written as 65500 + 4600, then 3 rows of note 14.
TEST(EventStream, RowsBecomeRecords) {
  struct Case {
    const char* what;
    int tempo;
    std::vector<std::tuple<int, int, int, int, int>> cells;  // page, channel, row, octave, note
    int last_page;
    RecordKind kind;
    Bytes expected;
  };
  // 64 rows of 9900 units: ten chunks of six rows, then four rows.
  Bytes tempo99;
  // Seven rows would be 69300, past the limit, so the cut falls on a whole row rather than at
  // 65500.
  for (int i = 0; i < 10; ++i) tempo99 = Concat(tempo99, Records({{59400, Sbm(2, 5)}}));
  tempo99 = Concat(tempo99, Records({{39600, Sbm(2, 5)}}));
  // SBM writes a C one octave lower, so byte 5 becomes 4 and 0 wraps to 255, while SND uses the
  // byte as given, 65 << 4 = 1040; a break mark on row 33 leaves page 0 with 32 rows, 3200 units.
  Case cases[] = {
      {"tempo 3, one note in row 1", 3, {{0, 1, 1, 4, 9}}, 0, RecordKind::kSbm, Records({{19200, Sbm(4, 9)}})},
      {"700 empty rows at tempo 1 split at 65500", 1,
       {{0, 1, 1, 2, 5}, {10, 1, 62, 0, 14}}, 10, RecordKind::kSbm,
       Records({{65500, Sbm(2, 5)}, {4600, Sbm(2, 5)}, {300, Sbm(0, 14)}})},
      {"tempo 99 chunks at 59400", 99, {{0, 1, 1, 2, 5}}, 0, RecordKind::kSbm, tempo99},
      {"empty first row: rest in SBM", 1, {{0, 1, 2, 3, 3}}, 0, RecordKind::kSbm,
       Records({{100, Sbm(0x80, 0)}, {6300, Sbm(3, 3)}})},
      {"empty first row: frequency 0 in SND", 1, {{0, 1, 2, 3, 3}}, 0, RecordKind::kSnd,
       Records({{100, 0}, {6300, 78 * 4}})},
      {"silence: 65535 in SND", 1, {{0, 1, 1, 3, 14}}, 0, RecordKind::kSnd, Records({{6400, 65535}})},
      {"silence: octave kept in SBM", 1, {{0, 1, 1, 6, 14}}, 0, RecordKind::kSbm,
       Records({{6400, Sbm(6, 14)}})},
      {"C with octave byte 5: block 4 in SBM", 1, {{0, 1, 1, 5, 12}}, 0, RecordKind::kSbm,
       Records({{6400, Sbm(4, 12)}})},
      {"C with octave byte 5: 1040 Hz in SND", 1, {{0, 1, 1, 5, 12}}, 0, RecordKind::kSnd,
       Records({{6400, 1040}})},
      {"C with octave byte 0 wraps to 255 in SBM", 1, {{0, 1, 1, 0, 12}}, 0, RecordKind::kSbm,
       Records({{6400, Sbm(255, 12)}})},
      {"octave byte 0 in SND: half the table value", 1, {{0, 1, 1, 0, 9}}, 0, RecordKind::kSnd,
       Records({{6400, 55}})},
      {"break mark on row 33 of page 0", 1,
       {{0, 1, 1, 4, 1}, {0, 1, 33, 4, 103}, {1, 1, 1, 4, 2}}, 1, RecordKind::kSbm,
       Records({{3200, Sbm(4, 1)}, {6400, Sbm(4, 2)}})},
      {"break mark on row 1 does not shorten the page", 1, {{0, 1, 1, 4, 105}}, 0,
       RecordKind::kSbm, Records({{6400, Sbm(4, 105)}})},
      {"break-marked first row sounds its note in SND", 1, {{0, 1, 1, 4, 105}}, 0,
       RecordKind::kSnd, Records({{6400, 87 * 8}})},
  };
  for (const Case& c : cases) {
    Song song;
    song.tempo = static_cast<uint8_t>(c.tempo);
    song.last_page = static_cast<uint8_t>(c.last_page);
    for (int p = 0; p <= c.last_page; ++p) song.pages[p] = 1;
    // Every page its own pattern, so a cell lands on one page only.
    for (int p = 0; p <= c.last_page; ++p) {
      song.pages[p] = static_cast<uint8_t>(p + 1);
      song.patterns[p + 1] = std::make_unique<Pattern>();
    }
    for (auto [page, ch, row, oct, note] : c.cells)
      Put(song, page, ch, row, static_cast<uint8_t>(oct), static_cast<uint8_t>(note));
    EXPECT_EQ(Stream(song, 1, 0, c.last_page, c.kind), c.expected) << c.what;
  }
}

// Page 0 already names pattern 1, so both pages share these cells; with start page 1 past end page
// 0 only the two filled rows are written, 100 units each.
TEST(EventStream, StartAfterEndWritesRowsOneAndTwo) {
  Song song;
  song.pages[1] = 1;
  Put(song, 1, 1, 1, 4, 1);
  Put(song, 1, 1, 2, 4, 2);
  EXPECT_EQ(Stream(song, 1, 1, 0, RecordKind::kSbm), Records({{100, Sbm(4, 1)}, {100, Sbm(4, 2)}}));
}

// The note from page 0 row 1 is held through pages 1 and 2 as well: 3 × 64 rows × 100 = 19200 in
// one record.
TEST(EventStream, PagesWithoutPatternAreEmpty) {
  Song song;
  song.last_page = 2;  // pages 1 and 2 name no pattern
  Put(song, 0, 1, 1, 4, 1);
  EXPECT_EQ(Stream(song, 1, 0, 2, RecordKind::kSbm), Records({{19200, Sbm(4, 1)}}));
}

// Records are four bytes, so 0, 1 or 3 bytes give none, 7 give one, and 11 drop their last three.
TEST(SndRead, WholeRecordsInOrderWithoutACutTail) {
  Bytes two = Records({{6400, 880}, {0xFFFF, kSndSilence}});
  struct Case {
    Bytes bytes;
    size_t records;
  } cases[] = {
      {{}, 0}, {{0x64}, 0}, {Bytes(two.begin(), two.begin() + 3), 0}, {Bytes(two.begin(), two.begin() + 7), 1},
      {two, 2}, {Concat(two, {1, 2, 3}), 2},
  };
  for (const Case& c : cases) {
    std::vector<SndRecord> got = ReadSndRecords(c.bytes);
    ASSERT_EQ(got.size(), c.records) << c.bytes.size() << " bytes";
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].duration, i == 0 ? 6400 : 0xFFFF);
      EXPECT_EQ(got[i].frequency, i == 0 ? 880 : kSndSilence);
    }
  }
}

// The table value is shifted left by octave − 1 and kept to 16 bits: {4, 9} is 110 << 3 = 880,
// {16, 1} keeps 0x8000 of 69 << 15 and {17, 1} nothing; octave 0 halves, and note 112 gives note
// 12's 65 << 2.
TEST(SndFrequency, TableTimesOctave) {
  struct Case {
    Cell cell;
    uint16_t hz;
  } cases[] = {
      {{1, 1}, 69}, {{4, 9}, 880}, {{1, 12}, 65}, {{8, 11}, 15872}, {{3, 13}, 0},
      {{9, 14}, 65535}, {{17, 1}, 0}, {{16, 1}, static_cast<uint16_t>(69u << 15)},
      {{3, 0}, 0}, {{3, 15}, 0}, {{3, 200}, 0}, {{3, 112}, 260},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SndFrequency(c.cell), c.hz) << int(c.cell.octave) << " " << int(c.cell.note);
}

}  // namespace
}  // namespace music
