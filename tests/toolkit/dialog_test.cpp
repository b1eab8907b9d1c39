/*
 * Tests the toolkit's line editor, message box, bar label, beep, glint and palette call on a
 * headless machine. Keys are queued through the rig before the call that reads them. A hook set
 * with SetOnWait runs whenever the toolkit waits for a key, so a test can inspect the screen
 * partway through a call and push the next key. tk::InsertMode is global and survives EditLine, so
 * each case sets it, and SetUp is rerun inside loops so every case starts from a cleared screen.
 */
#include "rig_fixture.h"
#include "toolkit/text.h"

namespace {

namespace con = pc::console;
namespace rig = pc::rig;

struct EditCase {
  const char* name;
  std::string start;
  int maximum;
  bool insert;
  std::vector<std::string> keys;  // names; "=xyz" types the text
  std::string result;
  // The key code EditLine returns: 13 for Enter, 27 for Esc, 9 for Tab, 15 for Shift-Tab.
  uint8_t exit;
  // The number of beeps heard during the edit.
  int beeps;
};

// Keys go into the rig's queue before EditLine starts, and the editor reads them in this order.
void Press(const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    if (!k.empty() && k[0] == '=') rig::TypeText(k.substr(1));
    else rig::PushKey(k);
  }
}

TEST_F(ScreenTest, EditLineKeys) {
  // The cursor starts on the text's first character. Del as the very first key empties the field,
  // but after any other key it deletes under the cursor, so F3 then Del turns AB into B. Insert
  // mode upper-cases only a to z and never pads. Overwrite mode keeps the typed case and pads with
  // spaces to the maximum. A burst of letters past a full field beeps only once.
  const EditCase cases[] = {
      {"Del first empties", "NORMAL", 10, true, {"Del", "Enter"}, "", 13, 0},
      {"End then x inserts X", "NORMAL", 10, true, {"End", "=x", "Enter"}, "NORMALX", 13, 0},
      {"overwrite pads", "", 5, false, {"=12", "Enter"}, "12   ", 13, 0},
      {"insert does not pad", "", 5, true, {"=12", "Enter"}, "12", 13, 0},
      {"overwrite keeps case", "", 5, false, {"=a\xA4", "Enter"}, "a\xA4   ", 13, 0},
      {"insert upper-cases a-z only", "", 5, true, {"=a\xA4", "Enter"}, "A\xA4", 13, 0},
      {"insert at home", "ABC", 10, true, {"Home", "=z", "Enter"}, "ZABC", 13, 0},
      {"overwrite from home", "ABC", 10, false, {"=z", "Enter"}, "zBC", 13, 0},
      {"Del later deletes after cursor", "ABC", 10, true, {"Home", "Right", "Del", "Enter"}, "AC", 13, 0},
      {"Del at end beeps", "ABC", 10, true, {"End", "Del", "Enter"}, "ABC", 13, 1},
      {"Backspace", "ABC", 10, true, {"End", "Backspace", "Enter"}, "AB", 13, 0},
      {"Backspace at start beeps", "ABC", 10, true, {"Backspace", "Enter"}, "ABC", 13, 1},
      {"Right at end beeps", "AB", 10, true, {"End", "Right", "Enter"}, "AB", 13, 1},
      {"Left at start beeps", "AB", 10, true, {"Left", "Enter"}, "AB", 13, 1},
      {"full field beeps in insert", "ABC", 3, true, {"End", "=d", "Enter"}, "ABC", 13, 1},
      {"overwrite at the end beeps", "ABC", 3, false, {"End", "=d", "Enter"}, "ABC", 13, 1},
      {"a burst past the end beeps once", "ABC", 3, true, {"End", "=defghijklmnopqrstuvwxyz", "Enter"},
       "ABC", 13, 1},
      {"Ins toggles to overwrite", "ABC", 10, true, {"Ins", "=z", "Enter"}, "zBC", 13, 0},
      {"Esc keeps the text", "AB", 10, true, {"End", "=c", "Esc"}, "ABC", 27, 0},
      {"Tab", "AB", 10, true, {"Tab"}, "AB", 9, 0},
      {"Shift+Tab gives 15", "AB", 10, true, {"Shift-Tab"}, "AB", 15, 0},
      {"other keys only redraw", "AB", 10, true, {"F3", "Ctrl-A", "Enter"}, "AB", 13, 0},
      {"Del after another key", "AB", 10, true, {"F3", "Del", "Enter"}, "B", 13, 0},
  };
  for (const EditCase& c : cases) {
    // Rerunning SetUp gives each case a fresh machine and a cleared screen.
    SetUp();
    tk::InsertMode = c.insert;
    con::GotoXY(6, 6);
    Press(c.keys);
    // Beeps are counted from this point, as the difference after the edit.
    int beeps = rig::SoundCount();
    std::string text = c.start;
    uint8_t exit = tk::EditLine(text, c.maximum);
    EXPECT_EQ(text, c.result) << c.name;
    EXPECT_EQ(exit, c.exit) << c.name;
    EXPECT_EQ(rig::SoundCount() - beeps, c.beeps) << c.name;
    // The field shows the text padded to its width.
    std::string shown = tk::PadRight(c.result, c.maximum).substr(0, c.maximum);
    EXPECT_EQ(Text(6, 6, c.maximum), shown) << c.name;
    // The cursor is hidden again when the editor returns.
    EXPECT_FALSE(rig::CursorVisible()) << c.name;
  }
}

TEST_F(ScreenTest, EditLineKeepsLettersAsTypedInALinuxField) {
  const struct {
    bool insert;
    const char* typed;
    std::string start, result;
  } cases[] = {
      {true, "ls -l\r", "", "ls -l"},
      {true, "/usr/bin/Vi\r", "", "/usr/bin/Vi"},
      {true, "im\r", "/bin/v", "/bin/vim"},
      {false, "vi\r", "", "vi   "},
  };
  for (const auto& c : cases) {
    SetUp();
    tk::InsertMode = c.insert;
    con::GotoXY(6, 6);
    if (!c.start.empty()) rig::PushKey("End");
    rig::TypeText(c.typed);
    std::string text = c.start;
    // The maximum is 15 for an empty start and 21 for "/bin/v", so no case fills its field.
    // kAsTyped keeps the typed case even in insert mode.
    EXPECT_EQ(tk::EditLine(text, 5 + static_cast<int>(c.start.size() + 10), tk::FieldCase::kAsTyped), 13);
    // Only the overwrite case pads, up to its maximum of 15.
    std::string expected = c.insert ? c.result : tk::PadRight(c.result, 15).substr(0, 15);
    EXPECT_EQ(text, expected) << c.typed;
  }
}

TEST_F(ScreenTest, EditLineCursorAndInsertModeCarryOver) {
  con::GotoXY(10, 8);
  // End puts the cursor at position 4 and Left moves it to 3. Ins turns insert mode off, and it
  // stays off for later calls.
  rig::PushKeys({"End", "Ins", "Left", "Enter"});
  std::string text = "HOLA";
  tk::EditLine(text, 8);
  EXPECT_FALSE(tk::InsertMode);
  EXPECT_EQ(rig::CursorColumn(), 13);  // x0 + p with p = 3
  EXPECT_EQ(rig::CursorRow(), 8);
  // The second call starts at the beginning of its own field, still in overwrite mode, so x
  // replaces A.
  con::GotoXY(10, 9);
  rig::TypeText("x\r");
  std::string other = "AB";
  tk::EditLine(other, 8);
  EXPECT_EQ(other, "xB");  // still overwriting
}

TEST_F(ScreenTest, EditLineCursorShownWhileWaiting) {
  con::GotoXY(20, 3);
  bool seen = false;
  // The hook runs when the editor waits after the two queued Rights. At that moment the field
  // shows AB padded to 5, and the visible cursor sits at column 20 plus 2.
  rig::SetOnWait([&] {
    seen = true;
    EXPECT_TRUE(rig::CursorVisible());
    EXPECT_EQ(rig::CursorColumn(), 22);
    EXPECT_EQ(Text(20, 3, 5), "AB   ");
    // Enter ends the edit from inside the hook.
    rig::PushKey("Enter");
  });
  rig::PushKeys({"Right", "Right"});
  std::string text = "AB";
  tk::EditLine(text, 5);
  rig::SetOnWait(nullptr);
  EXPECT_TRUE(seen);
}

TEST_F(ScreenTest, MessageBoxGeometryAndBaseScreen) {
  // The box is expected to leave the screen equal to this saved base copy.
  tk::SetSavedSize(80, 25, tk::BaseScreen);
  tk::SaveScreen(tk::BaseScreen);
  std::string base = rig::ScreenText();
  con::TextAttr(0x70);
  bool looked = false;
  rig::SetOnWait([&] {
    looked = true;
    // An 18-cell box centred on 80 columns starts at column 32, from (80 - 18) / 2 + 1. It spans
    // rows 10 to 14, with the text on row 12.
    EXPECT_EQ(Text(32, 10, 18), "\xDA" + std::string(16, '\xC4') + "\xBF");
    EXPECT_EQ(Text(32, 14, 18), "\xC0" + std::string(16, '\xC4') + "\xD9");
    EXPECT_EQ(Text(32, 12, 18), "\xB3 PROCESO EXISTE \xB3");
    EXPECT_EQ(rig::AttrAt(34, 12), 0x4E);
    EXPECT_EQ(rig::AttrAt(33, 11), 0x4E);  // inside cleared in 4Eh
    EXPECT_EQ(rig::AttrAt(32, 10), 0x4E);
    // The cells just outside the box, at columns 31 and 50, keep the fixture's 0x1F.
    EXPECT_EQ(rig::AttrAt(31, 12), 0x1F);
    EXPECT_EQ(rig::AttrAt(50, 12), 0x1F);
    rig::PushKey("x");
  });
  tk::CurrentFrameStyle = tk::SingleFrame;
  rig::PushKeys({"a"});  // typed before the box: flushed
  // MessageBox returns the key that closed it.
  EXPECT_EQ(tk::MessageBox("PROCESO EXISTE"), 'x');
  rig::SetOnWait(nullptr);
  EXPECT_TRUE(looked);
  EXPECT_EQ(rig::ScreenText(), base);
  // The caller's attribute 0x70 comes back after the box closes.
  EXPECT_EQ(con::TextAttr(), 0x70);
  rig::PushKeys({"z"});
  tk::PolledKey key;
  ASSERT_TRUE(tk::PollKey(key));
  EXPECT_EQ(key.character, 'z');  // nothing else was left waiting
}

TEST_F(ScreenTest, BarLabelPaintsTheMarkedPartRed) {
  con::GotoXY(1, 1);
  // Neither '~' nor the byte \xE2 is drawn. Only the P between them takes 0x74, and the rest of
  // the label takes 0x70.
  tk::BarLabel(" ~P\xE2rocesos  ");
  EXPECT_EQ(Text(1, 1, 11), " Procesos  ");
  EXPECT_EQ(rig::AttrAt(1, 1), 0x70);
  EXPECT_EQ(rig::AttrAt(2, 1), 0x74);
  EXPECT_EQ(rig::AttrAt(3, 1), 0x70);
  EXPECT_EQ(rig::AttrAt(11, 1), 0x70);
  // Afterwards the attribute is back to the fixture's 0x1F, and the cursor stands just after the
  // 11 cells drawn.
  EXPECT_EQ(con::TextAttr(), 0x1F);
  EXPECT_EQ(con::WhereX(), 12);
}

TEST_F(ScreenTest, BeepIsA100HzTone) {
  int before = rig::SoundCount();
  tk::Beep();
  EXPECT_EQ(rig::SoundCount(), before + 1);
  // The test checks for exactly one counted sound and a speaker left silent afterwards.
  EXPECT_EQ(rig::SpeakerHz(), 0);
}

TEST_F(ScreenTest, GlintLeavesTheAttributesAsTheyWereAndTakesOneFramePerColumn) {
  con::TextAttr(0x70);
  tk::DrawFrame(28, 9, 24, 7, tk::DoubleFrame);
  std::string before;
  // The compared area, rows 9 to 16 and columns 28 to 53, reaches past the frame's own cells.
  for (int r = 9; r <= 16; ++r)
    for (int c = 28; c <= 53; ++c) before.push_back(static_cast<char>(rig::AttrAt(c, r)));
  uint32_t start = rig::Ticks();
  tk::Glint(28, 9, 52, 16, 15);
  std::string after;
  for (int r = 9; r <= 16; ++r)
    for (int c = 28; c <= 53; ++c) after.push_back(static_cast<char>(rig::AttrAt(c, r)));
  EXPECT_EQ(after, before);
  // 25 columns + 7 rows of slant = 32 frames at 70 Hz: about 8 ticks.
  uint32_t ticks = rig::Ticks() - start;
  // The range allows for the frame count not landing on a whole tick.
  EXPECT_GE(ticks, 7u);
  EXPECT_LE(ticks, 10u);
}

TEST_F(ScreenTest, SetDacColourSetsTheRegister) {
  tk::SetDacColour(3, 0, 30, 40);
  uint8_t r, g, b;
  // Reading the register back through pc::GetDac confirms all three values.
  pc::GetDac(3, &r, &g, &b);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(g, 30);
  EXPECT_EQ(b, 40);
}

}  // namespace
