/*
 * Tests the toolkit's screen and keyboard primitives on the ScreenTest fixture: frame drawing,
 * saving and restoring the screen, single-cell attributes, cursor shape, key polling and flushing,
 * and the idle hook, which is driven by the tick count.
 */
#include "rig_fixture.h"

namespace {

namespace con = pc::console;
namespace rig = pc::rig;

TEST_F(ScreenTest, DrawFrameCentresOnANegativeColumnAndKeepsTheInside) {
  con::GotoXY(35, 6);
  con::Write("inside");
  con::TextAttr(0x70);
  // A column of -1 centres the frame: (80 - 20) / 2 puts it at columns 30 to 49. The border takes
  // the current attribute 0x70, while the inside keeps its text and its 0x1F.
  tk::DrawFrame(-1, 5, 20, 4, tk::SingleFrame);
  EXPECT_EQ(Text(30, 5, 20), "\xDA" + std::string(18, '\xC4') + "\xBF");
  EXPECT_EQ(Text(30, 8, 20), "\xC0" + std::string(18, '\xC4') + "\xD9");
  EXPECT_EQ(rig::CharAt(30, 6), 0xB3);
  EXPECT_EQ(rig::CharAt(49, 7), 0xB3);
  EXPECT_EQ(Text(35, 6, 6), "inside");
  EXPECT_EQ(rig::AttrAt(35, 6), 0x1F);
  EXPECT_EQ(rig::AttrAt(30, 5), 0x70);
  EXPECT_EQ(rig::CharAt(29, 5), ' ');

  tk::DrawFrame(1, 2, 80, 22, tk::DoubleFrame);
  EXPECT_EQ(rig::CharAt(1, 2), 0xC9);
  EXPECT_EQ(rig::CharAt(80, 2), 0xBB);
  EXPECT_EQ(rig::CharAt(1, 23), 0xC8);
  EXPECT_EQ(rig::CharAt(80, 23), 0xBC);
  EXPECT_EQ(rig::CharAt(80, 12), 0xBA);
}

TEST_F(ScreenTest, SavedScreenComesBackWithItsCursor) {
  con::GotoXY(10, 4);
  con::Write("before");
  con::GotoXY(7, 9);
  tk::SavedScreen saved;
  tk::SetSavedSize(80, 25, saved);
  tk::SaveScreen(saved);
  // 80 x 25 cells at two bytes each give 4000 bytes.
  EXPECT_EQ(saved.byte_count, 4000);
  EXPECT_EQ(saved.video_segment, 0xB800);
  con::TextAttr(0x4E);
  con::ClrScr();
  // ShowSavedScreen redraws the screen and puts the cursor back but keeps the copy. RestoreScreen
  // then redraws and empties the copy.
  tk::ShowSavedScreen(saved);
  EXPECT_EQ(Text(10, 4, 6), "before");
  EXPECT_EQ(rig::AttrAt(10, 4), 0x1F);
  EXPECT_EQ(rig::CursorColumn(), 7);
  EXPECT_EQ(rig::CursorRow(), 9);
  con::ClrScr();
  tk::RestoreScreen(saved);
  EXPECT_EQ(Text(10, 4, 6), "before");
  EXPECT_TRUE(saved.copy.empty());
}

TEST_F(ScreenTest, SetCellAttributeKeepsTheCharacter) {
  con::GotoXY(5, 5);
  con::Write("A");
  tk::SetCellAttribute(5, 5, 0x08);
  EXPECT_EQ(rig::CharAt(5, 5), 'A');
  EXPECT_EQ(rig::AttrAt(5, 5), 0x08);
  tk::SetCellAttribute(81, 5, 0x08);  // off the screen: nothing
  tk::SetCellAttribute(1, 26, 0x08);
  // Cell (1, 6) is where column 81 of row 5 would land in an 80-column buffer, and it stays 0x1F.
  EXPECT_EQ(rig::AttrAt(1, 6), 0x1F);
}

TEST_F(ScreenTest, CursorHidesAndShows) {
  tk::CursorOff();
  EXPECT_FALSE(rig::CursorVisible());
  tk::CursorOn();
  EXPECT_TRUE(rig::CursorVisible());
  EXPECT_EQ(pc::CursorType(), 0x0607);
}

TEST_F(ScreenTest, PollKeyKeepsTheExtendedFlagUntilTheNextKey) {
  tk::PolledKey key;
  rig::PushKeys({"Down"});
  ASSERT_TRUE(tk::PollKey(key));
  EXPECT_TRUE(key.extended);
  EXPECT_EQ(key.scan, 0x50);
  // With no key waiting, PollKey returns false. After an extended key the flag stays set but scan
  // is cleared; after a plain key, the fields stay as they were.
  EXPECT_FALSE(tk::PollKey(key));
  EXPECT_TRUE(key.extended);
  EXPECT_EQ(key.scan, 0);
  rig::PushKeys({"a"});
  ASSERT_TRUE(tk::PollKey(key));
  EXPECT_FALSE(key.extended);
  EXPECT_EQ(key.character, 'a');
  EXPECT_FALSE(tk::PollKey(key));
  EXPECT_EQ(key.character, 'a');  // left as it was
  EXPECT_FALSE(key.extended);
}

TEST_F(ScreenTest, FlushKeysEmptiesTheBuffer) {
  rig::PushKeys({"a", "b", "Enter"});
  tk::FlushKeys();
  rig::PushKeys({"z"});
  tk::PolledKey key;
  ASSERT_TRUE(tk::PollKey(key));
  EXPECT_EQ(key.character, 'z');
}

int g_hook_calls = 0;
void CountingHook() { ++g_hook_calls; }

TEST_F(ScreenTest, IdleHookFiresAfter540TicksAndNotAcrossMidnight) {
  g_hook_calls = 0;
  rig::SetTicks(1000);
  tk::SetIdleHook(CountingHook);
  // SetIdleHook stamps the current tick count.
  EXPECT_EQ(tk::IdleStamp, 1000u);
  rig::SetTicks(1540);
  // 540 ticks after the stamp are not enough; the hook fires only at 541.
  tk::IdleTest();
  EXPECT_EQ(g_hook_calls, 0);
  rig::SetTicks(1541);
  tk::IdleTest();
  EXPECT_EQ(g_hook_calls, 1);

  // A key just before midnight, then the count wraps to 0.
  rig::SetTicks(pc::kTicksPerDay - 10);
  tk::ResetIdle();
  rig::SetTicks(0);
  rig::AdvanceTicks(5000);
  // A stamp taken before the count wrapped to 0 never fires, even 5000 ticks later. A new stamp
  // taken after midnight fires again after 541 ticks.
  tk::IdleTest();
  EXPECT_EQ(g_hook_calls, 1);
  tk::ResetIdle();  // a key after midnight
  rig::AdvanceTicks(541);
  tk::IdleTest();
  EXPECT_EQ(g_hook_calls, 2);
}

}  // namespace
