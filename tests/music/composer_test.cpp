// The composer on a headless machine: keys in, pattern bytes, cells,
// attributes, files and chip writes out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>

#include "../platform/test_dir.h"
#include "composer.h"
#include "fm_access.h"
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/fm.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "wav_util.h"

namespace pautas {
namespace {

using music::Cell;
using music::MeasureHz;
using music::ParseWav;
using music::Rms;
using music::Wav;

// Record of one player launch, filled by the starter hook in SetUp. It holds the program name, the
// command tail and the bytes of the temporary file as they were at launch. The file must be read
// then, because Playback checks that the composer has removed it afterwards.
struct Started {
  std::string program, tail;
  std::vector<uint8_t> file;  // the temporary file as the player found it
};

// Fixture for the composer under test. It builds a temp directory with ADV\SBLASTER.DRV copied
// from the kit, a headless rig with no audio sink, an FM register log and an Editor started on all
// of that. Tests drive the Editor through HandleKey and HandleClick, then read back the song, the
// screen cells and the logged chip writes.
class ComposerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // The bank has to be in ADV before StartComposer runs. InstrumentDialog and ABankGone remove
    // it later to reach the read-failure paths.
    std::filesystem::create_directory(dir_ + "/ADV");
    std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/ADV/SBLASTER.DRV", dir_ + "/ADV/SBLASTER.DRV");
    pc::rig::StartHeadless();
    pc::audio::Open(pc::audio::Sink::kNone);
    pc::fm::StartLog();
    started_.clear();
    // Stands in for launching a player. For PLAY.EXE it reads ADV\STEMP.SND, and for any other
    // program ADV\STEMP.SBM, so each entry holds what that player would have found.
    SetPlayerStarter([this](std::string_view program, std::string_view tail) {
      Started s{std::string(program), std::string(tail), {}};
      pc::dos::ReadFile(program == "PLAY.EXE" ? "ADV\\STEMP.SND" : "ADV\\STEMP.SBM", &s.file);
      started_.push_back(s);
    });
    StartComposer(ed_);
    // Drains the writes that StartComposer made, so each test's log starts after startup.
    pc::fm::TakeLog();
  }
  void TearDown() override {
    // These hooks are process-wide. Clearing them keeps a callback that captured this fixture from
    // firing in a later test.
    pc::rig::SetOnWait(nullptr);
    SetPlayerStarter(nullptr);
    pc::audio::Close();
    TempDirTest::TearDown();
  }
  // Each key as the main loop hands it over; keys a dialog reads must be
  // queued first (Typed).
  void Press(std::initializer_list<std::string_view> keys) {
    // KeyByName returns 0 for a name it does not know, and the assert stops on that before
    // HandleKey sees it. The single redraw after the loop means screen checks see only the final
    // state.
    for (std::string_view k : keys) {
      uint16_t key = pc::rig::KeyByName(k);
      ASSERT_NE(key, 0) << k;
      HandleKey(ed_, key);
    }
    DrawEditor(ed_);
  }
  // Text, and Enter unless told otherwise, go into the rig's key buffer. A dialog opened by the
  // next Press reads from that buffer, so Typed has to come first.
  static void Typed(std::string_view text, bool enter = true) {
    pc::rig::TypeText(text);
    if (enter) pc::rig::PushKey("Enter");
  }
  // patterns[n] is dereferenced unchecked, so the pattern must already exist; Blocks creates
  // pattern 2 before calling Pat(2).
  music::Pattern& Pat(int n = 1) { return *ed_.song.patterns[n]; }
  // Callers count channels from 1, while song.instruments is indexed from 0. Instrument 0 means
  // the channel has none.
  void SetInstrument(int channel, int n) {
    ed_.song.instruments[channel - 1] = static_cast<uint8_t>(n);
  }
  // Both column and row are 1-based screen positions. The row is passed to Row as given, and the
  // substring starts at column − 1.
  std::string Text(int column, int row, int n) { return pc::rig::Row(row).substr(column - 1, n); }
  // Drains the FM log. A bare Writes() therefore throws away earlier writes, and the next call
  // returns only what happened in between.
  std::vector<std::pair<int, int>> Writes() {
    std::vector<std::pair<int, int>> out;
    for (const pc::fm::RegisterWrite& w : pc::fm::TakeLog()) out.push_back({w.reg, w.value});
    return out;
  }

  Editor ed_;
  std::vector<Started> started_;
};

// Each case clears row 1 of channel 1 (which has instrument 1), presses one key and checks three
// things: the stored octave and note bytes, whether the cursor advanced, and the last B0h write
// with key-on bit 20h set. Upper and lower case give the same cell (x/X, ñ/Ñ). Keys outside the
// piano map leave {13,13} and do not move the cursor. At default octave 0, z stores {0,12} but
// writes no key-on.
TEST_F(ComposerTest, PianoKeys) {
  struct Case {
    int default_octave;
    const char* key;
    Cell stored;   // octave byte, note byte; {13, 13}: nothing entered
    int key_on;    // value written to B0h (0: no key-on)
  } cases[] = {
      {1, "x", {1, 2}, 0x25},  {1, "X", {1, 2}, 0x25},  {1, "q", {2, 12}, 0x26},
      {1, "i", {3, 12}, 0x2A}, {1, "o", {3, 2}, 0x2D},  {1, "s", {1, 1}, 0x25},
      {1, "ñ", {2, 3}, 0x29},  {1, "Ñ", {2, 3}, 0x29},  {1, ",", {2, 12}, 0x26},
      {1, ".", {2, 2}, 0x29},  {1, "2", {2, 1}, 0x29},  {1, "0", {3, 3}, 0x2D},
      {1, "z", {1, 12}, 0x22}, {0, "z", {0, 12}, 0},    {5, "p", {7, 4}, 0x3D},
      {1, "a", {13, 13}, 0},   {1, "f", {13, 13}, 0},   {1, "k", {13, 13}, 0},
      {1, "1", {13, 13}, 0},   {1, "4", {13, 13}, 0},   {1, "8", {13, 13}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " at octave " + std::to_string(c.default_octave));
    Pat().Set(1, 1, Cell{});
    ed_.cursor_row = 1;
    ed_.song.default_octave = static_cast<uint8_t>(c.default_octave);
    SetInstrument(1, 1);
    // Discards writes left by setup or by the previous case, so only this key's writes are
    // examined.
    Writes();
    Press({c.key});
    Cell got = Pat().Get(1, 1);
    EXPECT_EQ(got.octave, c.stored.octave);
    EXPECT_EQ(got.note, c.stored.note);
    EXPECT_EQ(ed_.cursor_row, c.stored.note == 13 ? 1 : 2);
    int key_on = 0;
    // Keeps the last key-on value among the writes. A later write without bit 20h therefore does
    // not hide it, and 0 remains if no key-on came.
    for (auto [reg, value] : Writes())
      if (reg == 0xB0 && (value & 0x20)) key_on = value;
    EXPECT_EQ(key_on, c.key_on);
  }
}

// Channel 1 has no instrument here, so x stores nothing and Space enters no silence. Neither key
// moves the cursor or touches the chip.
TEST_F(ComposerTest, KeysThatNeedAnInstrumentDoNothingWithout) {
  Press({"x", "Space", "Down"});
  EXPECT_EQ(Pat().Get(1, 1).note, 13);
  EXPECT_EQ(ed_.cursor_row, 2);  // only the Down moved it
  EXPECT_EQ(Writes(), (std::vector<std::pair<int, int>>{}));
}

// Channel 1 and 2 rows 1..5 hold A1..A5 and B1..B5; the cursor is on row 2.
TEST_F(ComposerTest, EditingKeys) {
  // Worked cases. Backspace on row 2 of channel 1 pulls rows 3..5 up, leaves row 5 at 13/13 and
  // keeps the cursor on row 2; Ctrl-Backspace does the same on every channel. Ins on channel 2
  // pushes rows down from row 2 and moves the cursor to row 3. F10 inserts on every channel and
  // keeps the cursor where it is.
  struct Case {
    std::vector<std::string_view> keys;
    int channel;
    // Octave bytes then note bytes of rows 1..5 of channels 1 and 2, and the
    // cursor row after.
    std::string ch1, ch2;
    int row;
  } cases[] = {
      {{"Space"}, 1, "1 2 3 4 5 / 9 14 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 3},
      {{"Del"}, 1, "1 2 3 4 5 / 9 13 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 3},
      {{"Del"}, 2, "1 2 3 4 5 / 9 9 9 9 9", "1 2 3 4 5 / 11 13 11 11 11", 3},
      {{"Backspace"}, 1, "1 3 4 5 13 / 9 9 9 9 13", "1 2 3 4 5 / 11 11 11 11 11", 2},
      {{"Ctrl-Backspace"}, 2, "1 3 4 5 13 / 9 9 9 9 13", "1 3 4 5 13 / 11 11 11 11 13", 2},
      {{"Ins"}, 2, "1 2 3 4 5 / 9 9 9 9 9", "1 13 2 3 4 / 11 13 11 11 11", 3},
      {{"F10"}, 1, "1 13 2 3 4 / 9 13 9 9 9", "1 13 2 3 4 / 11 13 11 11 11", 2},
      {{"º"}, 2, "1 2 3 4 5 / 9 109 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 2},
      {{"º", "º"}, 1, "1 2 3 4 5 / 9 9 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 2},
      {{"Alt-X"}, 2, "1 2 3 4 5 / 9 9 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 2},
      {{"Alt-X"}, 1, "1 2 3 4 5 / 9 109 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 2},
      {{"Alt-X", "Space"}, 1, "1 2 3 4 5 / 9 114 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 3},
      {{"Alt-X", "Del"}, 1, "1 2 3 4 5 / 9 113 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 3},
      {{"Alt-X", "v"}, 1, "1 1 3 4 5 / 9 105 9 9 9", "1 2 3 4 5 / 11 11 11 11 11", 3},
  };
  // Formats one channel as "o1 o2 o3 o4 o5 / n1 n2 n3 n4 n5", the shape used by the case strings.
  auto bytes = [this](int ch) {
    std::string o, n;
    for (int r = 1; r <= 5; ++r) {
      o += (r > 1 ? " " : "") + std::to_string(Pat().Get(ch, r).octave);
      n += (r > 1 ? " " : "") + std::to_string(Pat().Get(ch, r).note);
    }
    return o + " / " + n;
  };
  // º acts on channel 1's row even with the cursor on channel 2: it adds 100 to the note byte
  // (9→109), and a second º takes the 100 off again. Alt-X does the same, but only from channel 1.
  // A later Space, Del or note keeps the +100: 14 becomes 114, 13 becomes 113, and v stores octave
  // 1, note 5 → 105.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys[0]) + " on channel " + std::to_string(c.channel));
    // Every case restarts from the same cells: octave r with note 9 on channel 1 and note 11 on
    // channel 2. Both channels get instrument 1 so that note keys are accepted.
    for (int r = 1; r <= 5; ++r) {
      Pat().Set(1, r, {static_cast<uint8_t>(r), 9});
      Pat().Set(2, r, {static_cast<uint8_t>(r), 11});
    }
    SetInstrument(1, 1);
    SetInstrument(2, 1);
    ed_.cursor_row = 2;
    ed_.cursor_channel = c.channel;
    for (std::string_view k : c.keys) HandleKey(ed_, pc::rig::KeyByName(k));
    EXPECT_EQ(bytes(1), c.ch1);
    EXPECT_EQ(bytes(2), c.ch2);
    EXPECT_EQ(ed_.cursor_row, c.row);
  }
  // Row 64 empties when rows move up, and is lost when they move down.
  Pat().Set(3, 64, {4, 4});
  // Ins at row 60 pushes rows 60..63 down, so the old row 64 falls off and row 64 ends up empty.
  // Backspace from row 59 then pulls rows 60..64 up: the {4,4} put back on row 64 lands on row 63,
  // and row 64 becomes 13/13.
  ed_.cursor_channel = 3;
  ed_.cursor_row = 60;
  Press({"Ins"});
  EXPECT_EQ(Pat().Get(3, 64).note, 13);
  Pat().Set(3, 64, {4, 4});
  Press({"Up", "Backspace"});
  EXPECT_EQ(Pat().Get(3, 63).note, 4);
  EXPECT_EQ(Pat().Get(3, 64).octave, 13);
  EXPECT_EQ(Pat().Get(3, 64).note, 13);
}

// Tempo, octave and increment all start at 1, and each key is pressed more times than its range
// holds. The results are therefore the limits: tempo 1..99, default octave 0..5, increment 1..12.
// The other two values must not move.
TEST_F(ComposerTest, SettingsStopAtTheirLimits) {
  struct Case {
    const char* key;
    int presses;
    int tempo, octave, increment;
  } cases[] = {
      {"]", 120, 99, 1, 1}, {"[", 150, 1, 1, 1},  {"+", 9, 1, 5, 1},
      {"-", 9, 1, 0, 1},    {"*", 20, 1, 1, 12}, {"/", 20, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ed_.song.tempo = 1;
    ed_.song.default_octave = 1;
    ed_.song.increment = 1;
    for (int i = 0; i < c.presses; ++i) HandleKey(ed_, pc::rig::KeyByName(c.key));
    EXPECT_EQ(ed_.song.tempo, c.tempo);
    EXPECT_EQ(ed_.song.default_octave, c.octave);
    EXPECT_EQ(ed_.song.increment, c.increment);
  }
}

// The grid shows 20 rows starting at first_row. Down from row 20 to 21 scrolls first_row to 2, and
// row 64 shows with first_row 45 (rows 45..64). PgDn and PgUp move 20 rows, clamped to 1..64, and
// first_row follows: 5→25 sets it to 6, 50→64 to 45, 30→10 to 10. Channels run from 1 to 9 and
// stop at both ends.
TEST_F(ComposerTest, CursorMovesAndTheGridFollows) {
  struct Case {
    int row, first, channel;
    const char* key;
    int row_after, first_after, channel_after;
  } cases[] = {
      {1, 1, 1, "Up", 1, 1, 1},        {20, 1, 1, "Down", 21, 2, 1},   {64, 45, 1, "Down", 64, 45, 1},
      {10, 10, 1, "Up", 9, 9, 1},      {5, 1, 1, "PgDn", 25, 6, 1},    {50, 30, 1, "PgDn", 64, 45, 1},
      {20, 5, 1, "PgUp", 1, 1, 1},     {30, 20, 1, "PgUp", 10, 10, 1}, {3, 1, 9, "Right", 3, 1, 9},
      {3, 1, 4, "Right", 3, 1, 5},     {3, 1, 1, "Left", 3, 1, 1},     {3, 1, 4, "End", 3, 1, 9},
      {3, 1, 4, "Home", 3, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " from row " + std::to_string(c.row));
    ed_.cursor_row = c.row;
    ed_.first_row = c.first;
    ed_.cursor_channel = c.channel;
    Press({c.key});
    EXPECT_EQ(ed_.cursor_row, c.row_after);
    EXPECT_EQ(ed_.first_row, c.first_after);
    EXPECT_EQ(ed_.cursor_channel, c.channel_after);
  }
}

// With increment 4 from row 62, x stores on row 62 and the cursor would move to 66 but stops at
// 64. The c note lands on row 64, and v, also on row 64, overwrites it, so row 63 stays empty.
TEST_F(ComposerTest, NotesAdvanceByTheIncrementToRow64) {
  SetInstrument(1, 1);
  ed_.cursor_row = 62;
  ed_.first_row = 43;
  ed_.song.increment = 4;
  Press({"x", "c", "v"});
  EXPECT_EQ(Pat().Get(1, 62).note, 2);
  EXPECT_EQ(Pat().Get(1, 63).note, 13);
  EXPECT_EQ(Pat().Get(1, 64).note, 5);  // the third replaced the second
  // Grid row r appears on screen row r − first_row + 4. With first_row 45, row 64 therefore sits
  // on screen row 23, the last visible grid row.
  EXPECT_EQ(ed_.first_row, 45);
  EXPECT_EQ(Text(1, 23, 6), "   64 ");
}

TEST_F(ComposerTest, PagesAndPatterns) {
  // Ctrl-PgDn from page 0 moves to page 1, gives that page pattern 1 and raises last_page to 1.
  // Pressing Ctrl-PgUp twice stops at page 0 and leaves last_page at 1.
  Press({"Ctrl-PgDn"});
  EXPECT_EQ(ed_.song.current_page, 1);
  EXPECT_EQ(ed_.song.pages[1], 1);
  EXPECT_EQ(ed_.song.last_page, 1);
  EXPECT_EQ(Text(45, 25, 35), "P\xA0gina:  1 \x1F\x1E\xB3Pattern:  1 \x1F\x1E \xB3[  1]");
  Press({"Ctrl-PgUp", "Ctrl-PgUp"});
  EXPECT_EQ(ed_.song.current_page, 0);
  EXPECT_EQ(ed_.song.last_page, 1);

  // The pattern arrows: up makes pattern 2, down goes back; pattern 1 is the
  // floor. Page arrows put the cursor on row 1 of channel 1.
  ed_.cursor_row = 30;
  ed_.first_row = 20;
  ed_.cursor_channel = 4;
  pc::rig::SetOnWait([] { pc::rig::AdvanceTicks(1); });  // the wait for the button's release
  bool wait = false;
  // HandleClick takes 0-based cell coordinates. x 70, y 24 is column 71 of screen row 25, which is
  // the first arrow after the pattern number. The call returns 0 (no key for the caller), puts the
  // cursor on row 1 of channel 1 and leaves first_row unchanged.
  EXPECT_EQ(HandleClick(ed_, 70, 24, &wait), 0);
  EXPECT_EQ(ed_.song.pages[0], 2);
  ASSERT_NE(ed_.song.patterns[2], nullptr);
  EXPECT_EQ(ed_.cursor_row, 1);
  EXPECT_EQ(ed_.cursor_channel, 1);
  EXPECT_EQ(ed_.first_row, 20);
  // x 71 is the second pattern arrow, and two clicks bring page 0 back to pattern 1. x 55 and x 56
  // are the page arrows at columns 56 and 57: the first moves to page 1, the second back to page
  // 0.
  HandleClick(ed_, 71, 24, &wait);
  HandleClick(ed_, 71, 24, &wait);
  EXPECT_EQ(ed_.song.pages[0], 1);
  HandleClick(ed_, 55, 24, &wait);
  EXPECT_EQ(ed_.song.current_page, 1);
  HandleClick(ed_, 56, 24, &wait);
  EXPECT_EQ(ed_.song.current_page, 0);
}

TEST_F(ComposerTest, Blocks) {
  // Channel 2's rows 1..12 hold notes 1..12, so each copied note shows which row it came from.
  for (int r = 1; r <= 12; ++r) Pat().Set(2, r, {1, static_cast<uint8_t>(r)});
  ed_.cursor_channel = 2;
  ed_.cursor_row = 10;
  Press({"Alt-B"});
  ed_.cursor_channel = 3;
  ed_.cursor_row = 2;
  Press({"Alt-B"});  // another channel: ignored while a start is set
  EXPECT_EQ(ed_.block_end, 0);
  ed_.cursor_channel = 2;
  ed_.cursor_row = 4;
  Press({"Alt-B"});
  // The end was marked at row 10 and the start at row 4, yet start is 4 and end is 10: the marks
  // are kept in order.
  EXPECT_EQ(ed_.block_start, 4);
  EXPECT_EQ(ed_.block_end, 10);
  // With first_row 1, grid row r sits on screen row r + 3, and column 15 is the first cell of
  // channel 2 (a click at x 14 selects channel 2).
  EXPECT_EQ(pc::rig::AttrAt(15, 6), 0x70);   // row 3: outside
  EXPECT_EQ(pc::rig::AttrAt(15, 7), 0x43);   // row 4: block and cursor
  EXPECT_EQ(pc::rig::AttrAt(16, 13), 0x30);  // row 10
  EXPECT_EQ(pc::rig::AttrAt(15, 14), 0x70);  // row 11
  EXPECT_EQ(pc::rig::AttrAt(19, 10), 0x70);  // the tail is never marked

  // Copy to channel 5 row 55: 7 rows fit (55..61); to row 60 they would not.
  ed_.cursor_channel = 5;
  ed_.cursor_row = 60;
  // A 7-row block pasted at row 60 would need rows 60..66, which run past 64, so nothing is
  // copied.
  Press({"Alt-C"});
  EXPECT_EQ(Pat().Get(5, 60).note, 13);
  ed_.cursor_row = 55;
  Press({"Alt-C"});
  // Rows 55..61 receive notes 4..10 from block rows 4..10. Row 62 stays empty and the cursor does
  // not move.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Pat().Get(5, 55 + i).note, 4 + i);
  EXPECT_EQ(Pat().Get(5, 62).note, 13);
  EXPECT_EQ(ed_.cursor_row, 55);

  // Erase on a page of another pattern clears the rows in the pattern shown.
  ed_.song.patterns[2] = std::make_unique<music::Pattern>();
  for (int r = 1; r <= 12; ++r) ed_.song.patterns[2]->Set(2, r, {1, 9});
  ed_.song.pages[1] = 2;
  Press({"Ctrl-PgDn"});
  EXPECT_EQ(pc::rig::AttrAt(15, 13), 0x70);  // the block is not shown here
  // Alt-D clears rows 4..10 of channel 2 in the pattern on screen (pattern 2). Pattern 1 keeps its
  // notes, and the block marks reset to 0.
  Press({"Alt-D"});
  for (int r = 1; r <= 12; ++r)
    EXPECT_EQ(Pat(2).Get(2, r).note, r >= 4 && r <= 10 ? 13 : 9) << r;
  EXPECT_EQ(Pat().Get(2, 4).note, 4);
  EXPECT_EQ(ed_.block_start, 0);
  Press({"Alt-C", "Alt-D"});  // no block: nothing
  EXPECT_EQ(Pat(2).Get(2, 1).note, 9);
  // Alt-B sets a new start and Alt-U clears it again; start, channel and pattern all return to 0.
  Press({"Alt-B", "Alt-U"});
  EXPECT_EQ(ed_.block_start + ed_.block_channel + ed_.block_pattern, 0);
}

// Draws the editor once and checks whole rows: the title, the menu bar, the channel header and the
// first grid rows, the instrument name under channel 1 and the status line. It then checks a set
// of attributes and that the cursor is hidden. The header is nine 8-column fields of the form "
// n-i  " (channel and instrument) between 4-space margins, 80 columns in all.
TEST_F(ComposerTest, Screen) {
  SetInstrument(1, 12);
  SetInstrument(9, 3);
  Pat().Set(1, 1, {2, 101});  // C# with a break mark
  Pat().Set(1, 2, {0, 14});
  Pat().Set(2, 1, {4, 15});
  Pat().Set(3, 1, {3, 12});
  ed_.song.tempo = 7;
  ed_.song.last_page = 12;
  ed_.cursor_channel = 3;
  DrawEditor(ed_);
  EXPECT_EQ(pc::rig::Row(1), std::string(23, ' ') + "COMPOSITOR DE FICHEROS SBM   v2.0" + std::string(24, ' '));
  EXPECT_EQ(pc::rig::Row(2),
            "F1Ayuda\xB3" "F2Grabar\xB3" "F3Cargar\xB3" "F4Tocar\xB3" "Alt-F4Pattern\xB3" "F5Gr. SBM\xB3"
            "F6Gr. SND\xB3" "F9Tocar SND ");
  std::string header = "    ";
  for (const char* field : {"1-12", "2- 0", "3- 0", "4- 0", "5- 0", "6- 0", "7- 0", "8- 0", "9- 3"})
    header += std::string("  ") + field + "  ";
  EXPECT_EQ(pc::rig::Row(3), header + "    ");
  // Channel 1's {2,101} shows "C# 2" followed by \x1B, which marks the +100. Channel 2's {4,15}
  // shows XXXX, and channel 3's {3,12} shows "C  3".
  EXPECT_EQ(Text(1, 4, 30), "    1 C# 2\x1B   XXXX    C  3    ");
  // Note 14 is drawn as four \xFE cells. This is the same silence that Space enters.
  EXPECT_EQ(Text(1, 5, 14), "    2 \xFE\xFE\xFE\xFE    ");
  EXPECT_EQ(Text(1, 6, 14), "    3 ----    ");
  EXPECT_EQ(Text(1, 24, 8), "      Or");  // the instrument's name under its channel
  EXPECT_EQ(pc::rig::Row(25),
            " \xB3 Escala : 1\xB3 Tempo : 7\xB3 Incremento :  1 \xB3 P\xA0gina:  0 \x1F\x1E\xB3Pattern:  1 \x1F\x1E \xB3[ 12] ");
  struct Attr {
    int column, row;
    uint8_t attr;
  } attrs[] = {{1, 1, 0x1F}, {80, 1, 0x1F}, {1, 2, 0x4E}, {3, 2, 0x4F}, {8, 2, 0x4F}, {9, 2, 0x4E},
               {1, 3, 0x70}, {7, 4, 0x70}, {23, 4, 0x1E}, {26, 4, 0x1E}, {27, 4, 0x70}, {1, 25, 0x1E},
               {80, 25, 0x1E}, {80, 10, 0x70}};
  for (const Attr& a : attrs) EXPECT_EQ(pc::rig::AttrAt(a.column, a.row), a.attr) << a.column << "," << a.row;
  EXPECT_FALSE(pc::rig::CursorVisible());
}

// A loaded file can hold values wider than their fields. The status line then drops spaces so that
// three things stay in place: the text up to column 41, the arrows at columns 56 and 71, and the
// last-page field ending at column 79. The channel header uses the field's trailing space for a
// three-digit instrument.
TEST_F(ComposerTest, WideValuesFromAForeignFileKeepTheColumns) {
  struct Case {
    int octave, tempo;
    const char* left;  // the status line up to the page field
  } cases[] = {
      {5, 99, " \xB3 Escala : 5\xB3 Tempo :99\xB3 Incremento :  1"},
      {5, 255, " \xB3 Escala :5\xB3 Tempo :255\xB3 Incremento :  1"},
      {200, 99, " \xB3 Escala :200\xB3 Tempo:99\xB3 Incremento :  1"},
      {200, 255, " \xB3 Escala:200\xB3 Tempo:255\xB3 Incremento :  1"},
  };
  SetInstrument(1, 123);
  SetInstrument(9, 255);
  ed_.song.last_page = 200;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.left);
    ed_.song.default_octave = static_cast<uint8_t>(c.octave);
    ed_.song.tempo = static_cast<uint8_t>(c.tempo);
    DrawEditor(ed_);
    EXPECT_EQ(pc::rig::Row(25).substr(0, 41), c.left);
    EXPECT_EQ(Text(56, 25, 2), "\x1F\x1E");
    EXPECT_EQ(Text(71, 25, 2), "\x1F\x1E");
    EXPECT_EQ(Text(76, 25, 4), "200]");
  }
  EXPECT_EQ(Text(5, 3, 8), "  1-123 ");
  EXPECT_EQ(Text(69, 3, 12), "  9-255     ");
}

// A click on menu row y 1 returns the function key under x and sets wait; clicks on the separator
// columns return 0. A grid click moves the cursor to row y − 3 + first_row, so y 22 gives row 20
// with first_row 1 and row 64 with first_row 45. Columns 0..13 select channel 1, column 14 starts
// channel 2, and columns 77 and 79 select channel 9.
TEST_F(ComposerTest, MouseAreas) {
  struct Menu {
    int x;
    const char* key;
  } menu[] = {{0, "F1"}, {6, "F1"}, {8, "F2"}, {24, "F3"}, {26, "F4"}, {34, "Alt-F4"},
              {46, "Alt-F4"}, {48, "F5"}, {66, "F6"}, {68, "F9"}, {78, "F9"}};
  for (const Menu& m : menu) {
    bool wait = false;
    EXPECT_EQ(HandleClick(ed_, m.x, 1, &wait), pc::rig::KeyByName(m.key)) << m.x;
    EXPECT_TRUE(wait);
  }
  for (int x : {7, 16, 25, 33, 47, 57, 67, 79}) {
    bool wait = true;
    EXPECT_EQ(HandleClick(ed_, x, 1, &wait), 0) << x;
  }
  struct Grid {
    int x, y, row, channel;
  } grid[] = {{0, 3, 1, 1}, {5, 22, 20, 1}, {6, 5, 3, 1}, {13, 5, 3, 1}, {14, 5, 3, 2}, {77, 5, 3, 9}, {79, 5, 3, 9}};
  for (const Grid& g : grid) {
    bool wait = false;
    EXPECT_EQ(HandleClick(ed_, g.x, g.y, &wait), 0);
    EXPECT_EQ(ed_.cursor_row, g.row);
    EXPECT_EQ(ed_.cursor_channel, g.channel);
  }
  ed_.first_row = 45;
  bool wait = false;
  HandleClick(ed_, 20, 22, &wait);
  EXPECT_EQ(ed_.cursor_row, 64);
}

// pages[3] holds a pattern. Typing 2, a non-number or nothing beeps and keeps last_page at 3.
// Typing 259 gives no beep and also leaves 3, while 0 is taken. Each value is queued before the
// click on x 76 (column 77), which falls in the "[  n]" field.
TEST_F(ComposerTest, LastPageField) {
  ed_.song.pages[3] = 1;
  struct Case {
    const char* typed;
    int last_page;
    bool beep;
  } cases[] = {{"3", 3, false}, {"2", 3, true}, {"x", 3, true}, {"", 3, true}, {"259", 3, false}, {"0", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // SoundCount grows with each beep, so comparing it before and after tells whether this case
    // beeped.
    int sounds = pc::rig::SoundCount();
    Typed(c.typed);
    bool wait = false;
    HandleClick(ed_, 76, 24, &wait);
    EXPECT_EQ(ed_.song.last_page, c.last_page);
    EXPECT_EQ(pc::rig::SoundCount() > sounds, c.beep);
  }
}

TEST_F(ComposerTest, AltF4WithoutTheChipBeeps) {
  ed_.fm_present = false;
  int sounds = pc::rig::SoundCount();
  Press({"Alt-F4"});
  EXPECT_GT(pc::rig::SoundCount(), sounds);
  EXPECT_TRUE(started_.empty());
}


// A name typed without an extension gets one from the key. F2 adds .SBP in the current directory;
// F5 and F6 write into ADV with .SBM or .SND. A typed extension is kept, the name is uppercased,
// and the file goes in the current directory. Each file must equal the matching serializer's
// bytes. Only F2 clears unsaved, and play_mode ends as kWholeSong.
TEST_F(ComposerTest, SaveNames) {
  SetInstrument(1, 5);
  Pat().Set(1, 1, {2, 9});
  struct Case {
    const char* key;
    const char* typed;
    const char* file;  // DOS name written
    std::vector<uint8_t> (*bytes)(const music::Song&);
  } cases[] = {
      {"F2", "TEMA", "TEMA.SBP", music::ProjectBytes}, {"F2", "tema.x", "TEMA.X", music::ProjectBytes},
      {"F5", "BAJO", "ADV\\BAJO.SBM", music::SbmBytes}, {"F5", "BAJO.MUS", "BAJO.MUS", music::SbmBytes},
      {"F6", "BAJO", "ADV\\BAJO.SND", music::SndBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // Set again before each save, so the check shows which key clears the flag.
    ed_.unsaved = true;
    Typed(c.typed);
    Press({c.key});
    std::vector<uint8_t> got;
    ASSERT_EQ(pc::dos::ReadFile(c.file, &got), pc::dos::kOk);
    EXPECT_EQ(got, c.bytes(ed_.song));
    EXPECT_EQ(ed_.unsaved, std::string(c.key) != "F2");
  }
  EXPECT_TRUE(std::filesystem::exists(dir_ + "/BAJO.MUS"));
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/BAJO.SBM"));
  EXPECT_EQ(ed_.song.play_mode, music::PlayMode::kWholeSong);
}

// TEMA.SBP already exists, so saving asks before overwriting. The answer is queued after the name
// because the question is read after the name box. "n" keeps "old" and redraws the grid; "S"
// writes the project.
TEST_F(ComposerTest, OverwriteAndCreateChecks) {
  WriteRaw(dir_ + "/TEMA.SBP", "old");
  Pat().Set(1, 1, {2, 9});
  Typed("TEMA");
  pc::rig::PushKey("n");
  Press({"F2"});
  EXPECT_EQ(ReadRaw(dir_ + "/TEMA.SBP"), "old");
  EXPECT_EQ(pc::rig::Row(11).substr(0, 10), "    8 ----");  // the dialog is gone
  Typed("TEMA");
  pc::rig::PushKey("S");
  Press({"F2"});
  std::vector<uint8_t> got;
  pc::dos::ReadFile("TEMA.SBP", &got);
  EXPECT_EQ(got, music::ProjectBytes(ed_.song));

  // A directory that does not exist: told, nothing made, the grid back.
  pc::rig::SetOnWait([] {
    EXPECT_NE(pc::rig::ScreenText().find(" Imposible crear fichero. Pulse una tecla."), std::string::npos)
        << pc::rig::Dump();
    pc::rig::PushKey("Enter");
    pc::rig::SetOnWait(nullptr);
  });
  Typed("NODIR\\X");
  Press({"F5"});
  // Screen row 12 showing grid row 9 confirms that the grid was redrawn after the message.
  EXPECT_EQ(pc::rig::Row(12).substr(0, 10), "    9 ----");
}

TEST_F(ComposerTest, AFailedWriteKeepsTheSongAndTheOldFile) {
  WriteRaw(dir_ + "/TEMA.SBP", "old");
  Pat().Set(1, 1, {2, 9});
  // The mode is put back right after the save, so the directory can still be written and removed
  // when the test ends.
  chmod(dir_.c_str(), 0555);  // the file can be opened, no new one can be made beside it
  std::string seen;
  pc::rig::SetOnWait([&seen] {
    seen = pc::rig::ScreenText();
    pc::rig::PushKey("Enter");
    pc::rig::SetOnWait(nullptr);
  });
  Typed("TEMA");
  pc::rig::PushKey("S");
  ed_.unsaved = true;
  Press({"F2"});
  chmod(dir_.c_str(), 0755);
  EXPECT_NE(seen.find(" Imposible crear fichero. Pulse una tecla."), std::string::npos) << seen;
  EXPECT_EQ(ReadRaw(dir_ + "/TEMA.SBP"), "old");
  EXPECT_EQ(Pat().Get(1, 1).note, 9);
  EXPECT_TRUE(ed_.unsaved);
}

// OTRA.SBP is a complete project, and CORTA.SBP is the same bytes minus the last one. Loading a
// missing name fails at open and the short file fails at read. In both cases the editor's song
// stays as it was (note 9, tempo 1).
TEST_F(ComposerTest, Load) {
  music::Song other;
  other.instruments[0] = 7;
  other.tempo = 9;
  other.patterns[1]->Set(1, 3, {3, 4});
  ASSERT_EQ(music::SaveProject(other, "OTRA.SBP"), pc::dos::kOk);
  std::vector<uint8_t> bytes = music::ProjectBytes(other);
  bytes.resize(bytes.size() - 1);
  ASSERT_EQ(pc::dos::ReplaceFile("CORTA.SBP", bytes), pc::dos::kOk);

  Pat().Set(1, 1, {2, 9});
  struct Case {
    const char* typed;
    const char* message;
  } failures[] = {{"NADA", " Imposible abrir fichero. Pulse una tecla."},
                  {"CORTA", " Imposible leer fichero. Pulse una tecla."}};
  for (const Case& c : failures) {
    std::string seen;
    pc::rig::SetOnWait([&seen] {
      seen = pc::rig::ScreenText();
      pc::rig::PushKey("Enter");
      pc::rig::SetOnWait(nullptr);
    });
    Typed(c.typed);
    Press({"F3"});
    EXPECT_NE(seen.find(c.message), std::string::npos) << seen;
    EXPECT_EQ(Pat().Get(1, 1).note, 9);
    EXPECT_EQ(ed_.song.tempo, 1);
  }

  // A good load replaces the song, puts the cursor on row 1 of channel 1, keeps first_row, clears
  // unsaved and writes the instruments to the chip.
  ed_.song.current_page = 0;
  ed_.cursor_row = 30;
  ed_.first_row = 20;
  ed_.cursor_channel = 5;
  Writes();
  Typed("otra");
  Press({"F3"});
  EXPECT_EQ(ed_.song.tempo, 9);
  EXPECT_EQ(Pat().Get(1, 3).note, 4);
  EXPECT_EQ(ed_.cursor_row, 1);
  EXPECT_EQ(ed_.cursor_channel, 1);
  EXPECT_EQ(ed_.first_row, 20);
  EXPECT_FALSE(ed_.unsaved);
  // Instrument 7 went into channel 1 of the chip (its modulator's 20h byte).
  std::vector<uint8_t> bank;
  pc::dos::ReadFile("ADV\\SBLASTER.DRV", &bank);
  bool loaded = false;
  // Instrument records start at byte 1024 of the bank, 16 bytes each. Instrument 7 is therefore at
  // 1024 + 16·6, and its byte 0 goes to register 20h for channel 1.
  for (auto [reg, value] : Writes())
    if (reg == 0x20 && value == bank[1024 + 16 * 6]) loaded = true;
  EXPECT_TRUE(loaded);
}

TEST_F(ComposerTest, InstrumentDialog) {
  ASSERT_GT(ed_.instrument_count, 20);
  std::string count = std::to_string(ed_.instrument_count);
  std::string past = std::to_string(ed_.instrument_count + 1);
  struct Case {
    std::vector<std::string> typed;  // until one is taken
    int instrument;
  } cases[] = {
      {{"12"}, 12},
      {{"0"}, 0},
      {{past, "x", "-3", "$A"}, 10},
      {{count}, ed_.instrument_count},
  };
  // Each case queues lines until one is accepted. A number past instrument_count is refused, as
  // are "x" and "-3", and "$A" is read as 10. The value 0 is accepted.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed[0]);
    ed_.cursor_channel = 4;
    for (const std::string& t : c.typed) Typed(t);
    Writes();
    Press({"Alt-I"});
    EXPECT_EQ(ed_.song.instruments[3], c.instrument);
    // The record went into channel 4 (modulator offset 8): ending with C3h.
    auto w = Writes();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(w.back().first, 0xC3);
  }
  EXPECT_EQ(Text(31, 3, 4), "4-" + count.substr(count.size() - 2));
  // The bank gone: told in the dialog, the channel keeps its instrument.
  std::filesystem::remove(dir_ + "/ADV/SBLASTER.DRV");
  std::string seen;
  pc::rig::SetOnWait([&seen] {
    seen = pc::rig::ScreenText();
    pc::rig::PushKey("Enter");
    pc::rig::SetOnWait(nullptr);
  });
  Typed("3");
  Press({"Alt-I"});
  EXPECT_NE(seen.find(" Imposible leer el banco de instrumentos. Pulse una tecla."), std::string::npos) << seen;
  EXPECT_EQ(ed_.song.instruments[3], ed_.instrument_count);
}

// No box holds the author: Esc leaves each one (and an empty Enter the
// instrument box), with the song, the channel's instrument, the screen and
// the project's files as they were.
TEST_F(ComposerTest, EveryBoxLeavesWithEsc) {
  // Each case opens a box with queued input and leaves it with Esc, or for Alt-I with Enter on an
  // empty line. Afterwards the key queue must be empty, and the instrument, the unsaved flag, the
  // screen and the file list must all match the state before.
  struct Case {
    const char* key;                  // opens the box
    std::vector<std::string> typed;   // lines typed and ended with Enter first
    std::string last;                 // then these keys, not ended
    const char* leave;                // and this key leaves
  } cases[] = {
      {"Alt-I", {}, "", "Esc"},
      {"Alt-I", {}, "12", "Esc"},
      {"Alt-I", {"x", "999"}, "", "Esc"},
      {"Alt-I", {}, "", "Enter"},
      {"Alt-I", {"-3"}, "", "Enter"},
      {"F2", {}, "cancion", "Esc"},
      {"F3", {}, "", "Esc"},
      {"F5", {}, "musica", "Esc"},
      {"F6", {}, "", "Esc"},
      {"F7", {}, "onda", "Esc"},
  };
  SetInstrument(4, 7);
  ed_.cursor_channel = 4;
  DrawEditor(ed_);
  const std::string screen = pc::rig::ScreenText();
  // Lists every path under the temp directory, sorted, so any file created or removed changes the
  // result.
  auto files = [this] {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) names.push_back(e.path().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = files();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " then " + c.last + " " + c.leave);
    for (const std::string& t : c.typed) Typed(t);
    // The last keys are typed without Enter, so the leaving key meets partly typed input.
    Typed(c.last, false);
    pc::rig::PushKey(c.leave);
    Press({c.key});
    EXPECT_FALSE(pc::KeyWaiting()) << "the box did not read its keys";
    EXPECT_EQ(ed_.song.instruments[3], 7);
    EXPECT_FALSE(ed_.unsaved);
    EXPECT_EQ(pc::rig::ScreenText(), screen);
    EXPECT_EQ(files(), before);
  }
}

// Esc asks the exit question, and the "cambios sin grabar" line appears only when unsaved is set.
// "n" and Esc keep the editor; "s" or "S" set quit. Quitting leaves 25 blank 80-column rows with
// attribute 07h and a visible cursor.
TEST_F(ComposerTest, ExitQuestion) {
  struct Case {
    bool unsaved;
    const char* key;
    bool quits;
  } cases[] = {{false, "n", false}, {true, "Esc", false}, {true, "s", true}, {false, "S", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ed_.unsaved = c.unsaved;
    ed_.quit = false;
    std::string seen;
    // c is captured by reference. The callback runs inside HandleKey while c is still alive, then
    // removes itself.
    pc::rig::SetOnWait([&seen, &c] {
      seen = pc::rig::ScreenText();
      pc::rig::PushKey(c.key);
      pc::rig::SetOnWait(nullptr);
    });
    HandleKey(ed_, pc::rig::KeyByName("Esc"));
    EXPECT_NE(seen.find("\n\xBA              \xA8 Esta seguro de querer salir al DOS ? (S/N)"), std::string::npos)
        << seen;
    EXPECT_EQ(seen.find("cambios sin grabar") != std::string::npos, c.unsaved);
    EXPECT_EQ(ed_.quit, c.quits);
    if (c.quits) {
      std::string blank = std::string(80, ' ') + "\n";
      std::string screen;
      for (int i = 0; i < 25; ++i) screen += blank;
      EXPECT_EQ(pc::rig::ScreenText(), screen);
      EXPECT_EQ(pc::rig::AttrAt(40, 12), 0x07);
      EXPECT_TRUE(pc::rig::CursorVisible());
    }
  }
}

TEST_F(ComposerTest, HelpPages) {
  std::vector<std::string> pages;
  // Each wait takes a snapshot of a help page. Enter moves on from the first page and x leaves the
  // second; once two pages have been seen, the hook removes itself.
  pc::rig::SetOnWait([&pages] {
    pages.push_back(pc::rig::ScreenText());
    pc::rig::PushKey(pages.size() < 2 ? "Enter" : "x");
    if (pages.size() == 2) pc::rig::SetOnWait(nullptr);
  });
  Press({"F1"});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_NE(pages[0].find("\xBA     Z \xA0  .     --> Teclado (piano), escala activa."), std::string::npos) << pages[0];
  EXPECT_NE(pages[0].find("\xBA     Pulse una tecla para seguir o ESC para terminar."), std::string::npos);
  EXPECT_NE(pages[1].find("\xBA     para \x82l. No DEBE dejar canales vacios (sin instrumento) intermedios."),
            std::string::npos) << pages[1];
  EXPECT_EQ(pc::rig::Row(4).substr(0, 10), "    1 ----");  // the grid is back
  EXPECT_EQ(pc::rig::AttrAt(40, 10), 0x70);
}

// Five Ctrl-PgDn raise last_page to 5, then two Ctrl-PgUp land on page 3. F4 plays from page 3 and
// Alt-F4 plays page 3 alone, both through SONARA.EXE with an SBM temporary. F9 hands an SND
// temporary to PLAY.EXE. Both temporaries must be gone afterwards.
TEST_F(ComposerTest, PlaybackPlaysTheRightPagesAndPutsTheInstrumentsBack) {
  SetInstrument(1, 3);
  SetInstrument(4, 12);
  Press({"Ctrl-PgDn", "Ctrl-PgDn", "Ctrl-PgDn", "Ctrl-PgDn", "Ctrl-PgDn", "Ctrl-PgUp", "Ctrl-PgUp"});
  ASSERT_EQ(ed_.song.current_page, 3);
  ASSERT_EQ(ed_.song.last_page, 5);
  Pat().Set(1, 1, {2, 9});
  std::vector<uint8_t> bank;
  pc::dos::ReadFile("ADV\\SBLASTER.DRV", &bank);
  struct Case {
    const char* key;
    music::PlayMode mode;
    const char* program;
    const char* tail;
  } cases[] = {{"F4", music::PlayMode::kFromCurrentPage, "SONARA.EXE", "STEMP QTW"},
               {"Alt-F4", music::PlayMode::kCurrentPage, "SONARA.EXE", "STEMP QTW"},
               {"F9", music::PlayMode::kCurrentPage, "PLAY.EXE", "STEMP"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    started_.clear();
    Writes();
    Press({c.key});
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].program, c.program);
    EXPECT_EQ(started_[0].tail, c.tail);
    EXPECT_EQ(ed_.song.play_mode, c.mode);
    EXPECT_EQ(started_[0].file, std::string(c.program) == "PLAY.EXE" ? music::SndBytes(ed_.song) : music::SbmBytes(ed_.song));
    EXPECT_FALSE(pc::dos::FileExists("ADV\\STEMP.SBM"));
    EXPECT_FALSE(pc::dos::FileExists("ADV\\STEMP.SND"));
    auto w = Writes();
    // Every channel keyed off first, so no preview plays along.
    std::vector<std::pair<int, int>> key_offs;
    // Writing 0 to B0h..B8h in channel order must be the first nine writes.
    for (int ch = 0; ch < 9; ++ch) key_offs.push_back({0xB0 + ch, 0});
    ASSERT_GE(w.size(), key_offs.size());
    EXPECT_EQ((std::vector<std::pair<int, int>>(w.begin(), w.begin() + 9)), key_offs);
    if (std::string(c.program) == "PLAY.EXE") {
      EXPECT_EQ(w.size(), 9u);  // nothing more for the speaker's player
      continue;
    }
    // Silenced, then each channel with an instrument gets its record back:
    // channel 1 (offsets 0/3) instrument 3, channel 4 (offsets 8/11) instrument 12.
    std::map<int, int> last;
    // The record for instrument n is at 1024 + 16·(n−1). Channel 1's operators are at offsets 0
    // and 3, channel 4's at 8 and 11. Byte 0 goes to 20h+modulator, byte 1 to 20h+carrier, byte 3
    // to 40h+carrier and byte 10 to C0h+channel. Worked: instrument 12 on channel 4 gives 28h from
    // bank[1024+176], 4Bh from bank[1024+179] and C3h from bank[1024+186].
    for (auto [reg, value] : w) last[reg] = value;
    EXPECT_EQ(last[0x20], bank[1024 + 16 * 2 + 0]);
    EXPECT_EQ(last[0x23], bank[1024 + 16 * 2 + 1]);
    EXPECT_EQ(last[0x43], bank[1024 + 16 * 2 + 3]);
    EXPECT_EQ(last[0x28], bank[1024 + 16 * 11 + 0]);
    EXPECT_EQ(last[0x4B], bank[1024 + 16 * 11 + 3]);
    EXPECT_EQ(last[0xC3], bank[1024 + 16 * 11 + 10]);
    EXPECT_EQ(last.count(0x21), 0u);  // channel 2 has no instrument: not loaded
    EXPECT_EQ(last[0x44], 0x3F | music::kComposerDefaultInstrument[3]);  // but silenced
  }
  // The screen is back as it was.
  EXPECT_EQ(pc::rig::Row(25).substr(0, 13), " \xB3 Escala : 1");
}

// With ADV read-only, writing the temporary fails for both F4 and F9. The message appears on row
// 25, Enter dismisses it, the status line comes back and no player starts. The hook stays
// installed for both keys and answers every wait, and the size check allows exactly one wait per
// key.
TEST_F(ComposerTest, ATemporaryFileThatCannotBeWrittenIsToldAndNothingPlays) {
  chmod((dir_ + "/ADV").c_str(), 0555);
  for (const char* key : {"F4", "F9"}) {
    std::vector<std::string> seen;
    pc::rig::SetOnWait([&seen] {
      seen.push_back(pc::rig::Row(25));
      pc::rig::PushKey("Enter");
    });
    Press({key});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].substr(0, 43), " Imposible grabar fichero. Pulse una tecla.");
    EXPECT_EQ(pc::rig::Row(25).substr(0, 13), " \xB3 Escala : 1");
  }
  chmod((dir_ + "/ADV").c_str(), 0755);
  EXPECT_TRUE(started_.empty());
}

TEST_F(ComposerTest, ABankGoneDuringPlaybackIsToldAndTheSongStays) {
  SetInstrument(1, 3);
  Pat().Set(1, 1, {2, 9});
  // This starter only deletes the bank. Reloading the instruments after playback therefore fails:
  // the bank message appears and the song is kept.
  SetPlayerStarter([this](std::string_view, std::string_view) {
    std::filesystem::remove(dir_ + "/ADV/SBLASTER.DRV");
  });
  std::string seen;
  pc::rig::SetOnWait([&seen] {
    seen = pc::rig::Row(25);
    pc::rig::PushKey("Enter");
    pc::rig::SetOnWait(nullptr);
  });
  Press({"F4"});
  EXPECT_EQ(seen.substr(0, 58), " Imposible leer el banco de instrumentos. Pulse una tecla.");
  EXPECT_EQ(Pat().Get(1, 1).note, 9);
  EXPECT_EQ(pc::rig::Row(25).substr(0, 13), " \xB3 Escala : 1");
}

// Each head line is a number field, a space and a name; LF alone or CR LF ends a line. The lines
// for 300, 0 and "7Nada" give no names, and 300 does not wrap onto 44. Only the single space after
// the number is dropped (" Dos espacios"), and parsing stops at 1Ah, so 14 is never read.
TEST(InstrumentNames, FromTheBanksHead) {
  std::string head =
      "Banco de prueba\r\n  1 Piano\r\n  2 Piano electrico\n 12 Organo\r\n300 Nada\r\n  0 Nada\r\n"
      "7Nada\r\n   \r\n 13  Dos espacios\r\n\x1A 14 Tras el fin\r\n";
  std::vector<uint8_t> bank(head.begin(), head.end());
  bank.resize(1024 + 16 * 3, 0);
  std::array<std::string, 256> names;
  ParseInstrumentNames(bank, &names);
  EXPECT_EQ(names[1], "Piano");
  EXPECT_EQ(names[2], "Piano electrico");
  EXPECT_EQ(names[12], "Organo");
  EXPECT_EQ(names[13], " Dos espacios");
  for (int n : {0, 7, 14, 44}) EXPECT_EQ(names[n], "") << n;
  // A head that never ends within its 1024 bytes stops there.
  std::vector<uint8_t> endless(1100, 'a');
  const char line[] = "\n  5 Cinco\n";
  std::copy(line, line + 11, endless.begin() + 1015);
  std::array<std::string, 256> cut;
  ParseInstrumentNames(endless, &cut);
  EXPECT_EQ(cut[5], "Cinc");
}

// At tempo 3 a row lasts 3 ticks, so the note on row 1 sounds until the silence on row 5, 12 ticks
// in. F7 renders the song to TEMA.WAV; each wait advances a tick and records the progress line.
// Afterwards the chip holds the song's instrument again, and export with no instrument writes
// nothing.
TEST_F(ComposerTest, WavExport) {
  ed_.song.tempo = 3;
  SetInstrument(1, 27);  // flute: sustained, its fundamental strongest
  Pat().Set(1, 1, {4, 9});   // A of block 4, 4 rows = 12 ticks
  Pat().Set(1, 5, {0, 14});  // silence to the end
  std::vector<std::string> progress;
  pc::rig::SetOnWait([&progress] {
    progress.push_back(pc::rig::Row(25));
    pc::rig::AdvanceTicks(1);
  });
  Typed("tema");
  Writes();
  Press({"F7"});
  Wav wav;
  std::vector<uint8_t> raw;
  ASSERT_EQ(pc::dos::ReadFile("TEMA.WAV", &raw), pc::dos::kOk);
  ASSERT_TRUE(ParseWav(std::string(raw.begin(), raw.end()), &wav));
  // Samples per timer tick: 49716 samples a second divided by 18.2065 ticks a second, about 2731.
  const double tick = 49716 / 18.2065;
  // 64 rows of 3 ticks, then a second's release.
  EXPECT_NEAR(wav.samples.size(), (64 * 3 + 18) * tick, 2);
  // At block 4 the chip's frequency is fnum·49716/65536. With fnum 241h (577) that is about 437.7
  // Hz, measured from sample 2000 to 11 ticks in, which is inside the note.
  EXPECT_NEAR(MeasureHz(wav.samples, 2000, static_cast<size_t>(11 * tick), 49716), 0x241 * 49716.0 / 65536, 1.5);
  EXPECT_GT(Rms(wav.samples, 2000, static_cast<size_t>(11 * tick)), 1000);
  EXPECT_LT(Rms(wav.samples, static_cast<size_t>(30 * tick), static_cast<size_t>(60 * tick)), 100);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back().substr(0, 22), " Exportando WAV: 100 %");
  // The editor's chip has the song's instrument again, and the grid is back.
  std::vector<uint8_t> bank;
  pc::dos::ReadFile("ADV\\SBLASTER.DRV", &bank);
  std::map<int, int> last;
  // Register 20h must hold byte 0 of instrument 27, found at 1024 + 16·26. Register 21h, channel
  // 2's modulator, must hold byte 0 of the composer's default instrument.
  for (auto [reg, value] : Writes()) last[reg] = value;
  EXPECT_EQ(last[0x20], bank[1024 + 16 * 26]);
  EXPECT_EQ(last[0x21], music::kComposerDefaultInstrument[0]);
  EXPECT_EQ(pc::rig::Row(25).substr(0, 13), " \xB3 Escala : 1");

  // Nothing to play: told, no file.
  SetInstrument(1, 0);
  std::string seen;
  pc::rig::SetOnWait([&seen] {
    seen = pc::rig::Row(25);
    pc::rig::PushKey("Enter");
    pc::rig::SetOnWait(nullptr);
  });
  Typed("vacia");
  Press({"F7"});
  EXPECT_EQ(seen.substr(0, 41), " No hay notas en canales con instrumento.");
  EXPECT_FALSE(pc::dos::FileExists("VACIA.WAV"));
}

// The whole program on a headless machine, with the real players.
class PautasProgram : public TempDirTest {
 protected:
  // Runs the real program as a process. KIT_FM_LOG sends its chip writes to fm.log in the temp
  // directory, and KeyOns parses that file.
  void SetUp() override {
    TempDirTest::SetUp();
    std::filesystem::create_directory(dir_ + "/ADV");
    std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/ADV/SBLASTER.DRV", dir_ + "/ADV/SBLASTER.DRV");
    setenv("KIT_FM_LOG", (dir_ + "/fm.log").c_str(), 1);
  }
  void TearDown() override {
    unsetenv("KIT_FM_LOG");
    TempDirTest::TearDown();
  }
  // Key-on values written to B0h..B8h, in order.
  std::vector<int> KeyOns() {
    // Each log line holds a time in microseconds, then the register and value in hex. Only writes
    // to B0h..B8h with bit 20h set are kept, in log order.
    std::vector<int> out;
    std::istringstream log(ReadRaw(dir_ + "/fm.log"));
    for (std::string line; std::getline(log, line);) {
      std::istringstream in(line);
      unsigned long long us;
      std::string reg, value;
      in >> us >> reg >> value;
      int r = std::stoi(reg, nullptr, 16), v = std::stoi(value, nullptr, 16);
      if (r >= 0xB0 && r <= 0xB8 && (v & 0x20)) out.push_back(v);
    }
    return out;
  }
};

// Chooses instrument 1 for channel 1, then enters D and E with x and c and a silence with Space;
// each note is previewed once. It then clicks in the grid, plays with F4, checks the temporary is
// gone and quits.
TEST_F(PautasProgram, ComposeHearPlayAndLeave) {
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("pautas", {}, dir_));
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(1).substr(23, 26), "COMPOSITOR DE FICHEROS SBM");
  rig.Keys({"Alt-I"});
  rig.Text("1");
  rig.Keys({"Enter", "x", "c", "Space"});
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(4).substr(0, 10), "    1 D  1") << rig.Dump();
  EXPECT_EQ(rig.Row(6).substr(0, 10), "    3 \xFE\xFE\xFE\xFE");
  EXPECT_EQ(KeyOns(), (std::vector<int>{0x25, 0x25}));  // D and E previewed

  // The mouse: a click on row 10 of channel 3, then on F4 in the menu bar.
  // A tick lets the waiting program see the button.
  auto click = [&rig](int x, int y) {
    rig.MouseMove(x * 8, y * 8);
    rig.MouseButtons(1);
    ASSERT_TRUE(rig.WaitIdle());
    rig.AdvanceTicks(1);
    ASSERT_TRUE(rig.WaitIdle());
    rig.MouseButtons(0);
    rig.AdvanceTicks(1);
    ASSERT_TRUE(rig.WaitIdle());
  };
  // y 12 is screen row 13, which is grid row 10 while first_row is 1.
  click(23, 12);
  EXPECT_EQ(rig.AttrAt(23, 13), 0x1E) << rig.Dump();
  click(27, 1);  // F4: SONARA plays until a key
  EXPECT_EQ(rig.Row(25).substr(0, 51), " Tocando melod\xA1" "a. Pulse una tecla para interrumpir.") << rig.Dump();
  rig.AdvanceTicks(10);
  ASSERT_TRUE(rig.WaitIdle());
  rig.Key("Enter");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_EQ(rig.Row(25).substr(0, 13), " \xB3 Escala : 1") << rig.Dump();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ADV/STEMP.SBM"));
  // The first two key-ons are the previews, so the third is the player's first note.
  auto ons = KeyOns();
  ASSERT_GE(ons.size(), 3u);
  EXPECT_EQ(ons[2], 0x25);  // the player's first note: the D

  rig.Key("Esc");
  ASSERT_TRUE(rig.WaitIdle());
  EXPECT_NE(rig.ScreenText().find("cambios sin grabar"), std::string::npos);
  rig.Key("S");
  EXPECT_EQ(rig.ExitCode(), 0);
  EXPECT_TRUE(rig.CursorVisible());
}

// Without the bank, the program exits with code 2 and prints the runtime error text.
TEST_F(PautasProgram, WithoutTheBankItStopsWithRuntimeError2) {
  std::filesystem::remove(dir_ + "/ADV/SBLASTER.DRV");
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("pautas", {}, dir_));
  EXPECT_EQ(rig.ExitCode(), 2);
  EXPECT_NE(rig.ScreenText().find("Runtime error 2 at"), std::string::npos) << rig.Dump();
}

TEST_F(PautasProgram, F4PlaysFromThePageShownAndAltF4ThatPageAlone) {
  // Pages 0..5 each with a pattern of its own: an E on channel 1, row 1, in
  // a block that tells the page (key-on values 21h + 4 x block).
  music::Song song;
  // Page p uses pattern p+1, whose row-1 note is in block blocks[p], so its key-on value 21h +
  // 4·block identifies the page. From page 3, 200 ticks are enough to start four 64-tick pages (at
  // 0, 64, 128 and 192 ticks). F4 hears pages 3, 4 and 5 (blocks 1, 3, 5: 25h, 2Dh, 35h) and then
  // page 3 again; Alt-F4 hears page 3 four times.
  const int blocks[6] = {0, 6, 7, 1, 3, 5};
  for (int p = 0; p < 6; ++p) {
    song.pages[p] = static_cast<uint8_t>(p + 1);
    // A new Song can already have pattern 1, so only the missing patterns are created.
    if (!song.patterns[p + 1]) song.patterns[p + 1] = std::make_unique<music::Pattern>();
    song.patterns[p + 1]->Set(1, 1, {static_cast<uint8_t>(blocks[p]), 4});
  }
  song.instruments[0] = 27;
  song.last_page = 5;
  ASSERT_EQ(music::SaveProject(song, "PAGINAS.SBP"), pc::dos::kOk);
  struct Case {
    const char* key;
    std::vector<int> key_ons;
  } cases[] = {{"F4", {0x25, 0x2D, 0x35, 0x25}}, {"Alt-F4", {0x25, 0x25, 0x25, 0x25}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Each case launches a fresh program, and removing fm.log first keeps KeyOns to this run
    // alone.
    std::filesystem::remove(dir_ + "/fm.log");
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("pautas", {}, dir_));
    ASSERT_TRUE(rig.WaitIdle());
    rig.Key("F3");
    rig.Text("paginas");
    rig.Keys({"Enter", "Ctrl-PgDn", "Ctrl-PgDn", "Ctrl-PgDn"});
    ASSERT_TRUE(rig.WaitIdle());
    // Columns 52..55 of row 25 show the page number, confirming page 3 before playing.
    ASSERT_EQ(rig.Row(25).substr(51, 4), "  3 ") << rig.Dump();
    rig.Key(c.key);
    ASSERT_TRUE(rig.WaitIdle());
    rig.AdvanceTicks(200);  // a page is 64 ticks
    ASSERT_TRUE(rig.WaitIdle());
    rig.Key("Enter");
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(KeyOns(), c.key_ons);
    rig.Keys({"Esc", "S"});
    EXPECT_EQ(rig.ExitCode(), 0);
  }
}

}  // namespace
}  // namespace pautas
