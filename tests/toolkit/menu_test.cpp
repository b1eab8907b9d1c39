#include "toolkit/menu.h"

#include "rig_fixture.h"

namespace {

namespace con = pc::console;
namespace rig = pc::rig;

tk::MenuTable ThreeItems(uint8_t exit_mode = 3) {
  tk::MenuTable t;
  t.item_count = 3;
  t.text_width = 10;
  t.exit_mode = exit_mode;
  t.items[0] = "#Abrir";
  t.items[1] = "Gu#ardar";
  t.items[2] = "#Salir";
  return t;
}

// Runs the menu; `look` sees the screen each time the menu waits for a key
// and returns the key to press next.
uint8_t RunMenu(int x, int y, const tk::MenuTable& t, std::function<std::string()> look) {
  rig::SetOnWait([look] { rig::PushKey(look()); });
  uint8_t result = tk::PopupMenu(x, y, t);
  rig::SetOnWait(nullptr);
  return result;
}

TEST_F(ScreenTest, MenuDrawsFrameItemsHotLettersAndShadowThenRestores) {
  std::string before = rig::ScreenText();
  tk::MenuTable t = ThreeItems();
  t.enabled[0] = 0xDF;  // item 2 disabled
  bool looked = false;
  uint8_t r = RunMenu(2, 2, t, [&] {
    looked = true;
    // Frame: columns 2 to 15, rows 2 to 6.
    EXPECT_EQ(Text(2, 2, 14), "\xDA" + std::string(12, '\xC4') + "\xBF");
    EXPECT_EQ(Text(2, 6, 14), "\xC0" + std::string(12, '\xC4') + "\xD9");
    EXPECT_EQ(Text(3, 3, 12), " Abrir      ");
    EXPECT_EQ(Text(3, 4, 12), " Guardar    ");
    EXPECT_EQ(rig::AttrAt(3, 3), 0x20);   // current
    EXPECT_EQ(rig::AttrAt(4, 3), 0x24);   // its hot letter in red
    EXPECT_EQ(rig::AttrAt(3, 4), 0x78);   // disabled, no red letter
    EXPECT_EQ(rig::AttrAt(6, 4), 0x78);
    EXPECT_EQ(rig::AttrAt(3, 5), 0x70);
    EXPECT_EQ(rig::AttrAt(4, 5), 0x74);
    EXPECT_EQ(rig::AttrAt(2, 2), 0x70);
    // Shadow: row 7 from column 4 to 17, columns 16-17 of rows 3 to 7.
    for (int c = 4; c <= 17; ++c) EXPECT_EQ(rig::AttrAt(c, 7), 0x08) << c;
    EXPECT_EQ(rig::AttrAt(3, 7), 0x1F);
    for (int row = 3; row <= 6; ++row) {
      EXPECT_EQ(rig::AttrAt(16, row), 0x08);
      EXPECT_EQ(rig::AttrAt(17, row), 0x08);
      EXPECT_EQ(rig::AttrAt(18, row), 0x1F);
    }
    EXPECT_EQ(rig::AttrAt(16, 2), 0x1F);
    EXPECT_FALSE(rig::CursorVisible());
    return "Esc";
  });
  EXPECT_TRUE(looked);
  EXPECT_EQ(r, tk::kMenuEsc);
  EXPECT_EQ(rig::ScreenText(), before);
  EXPECT_EQ(rig::AttrAt(16, 3), 0x1F);
  EXPECT_TRUE(rig::CursorVisible());
  EXPECT_EQ(con::TextAttr(), 0x1F);
}

TEST_F(ScreenTest, MenuSkipsDisabledItemsBothWays) {
  tk::MenuTable t = ThreeItems();
  t.enabled[0] = 0xBF;  // item 1 disabled: opens on item 2
  rig::PushKeys({"Enter"});
  EXPECT_EQ(tk::PopupMenu(2, 2, t), 2);
  rig::PushKeys({"Down", "Down", "Enter"});  // 2 → 3 → wraps past 1 to 2
  EXPECT_EQ(tk::PopupMenu(2, 2, t), 2);
  rig::PushKeys({"Up", "Enter"});  // 2 → back past 1 to 3
  EXPECT_EQ(tk::PopupMenu(2, 2, t), 3);
  rig::PushKeys({"Down", "Enter"});
  EXPECT_EQ(tk::PopupMenu(2, 2, ThreeItems()), 2);
}

TEST_F(ScreenTest, MenuHotLetters) {
  tk::MenuTable t = ThreeItems();
  rig::PushKeys({"s"});  // lower case selects like upper case
  EXPECT_EQ(tk::PopupMenu(2, 2, t), 3);
  rig::PushKeys({"A"});  // two items with A: the first wins
  EXPECT_EQ(tk::PopupMenu(2, 2, t), 1);
  t.enabled[0] = 0xBF;   // item 1 disabled: its letter goes to the next A
  rig::PushKeys({"a"});
  EXPECT_EQ(tk::PopupMenu(2, 2, t), 2);
  t.enabled[0] = 0xEF;   // item 3 disabled: its letter does nothing
  rig::PushKeys({"s"});
  rig::TypeText("\xA4x");
  rig::PushKeys({"Esc"});
  EXPECT_EQ(tk::PopupMenu(2, 2, t), 0);

  tk::MenuTable digits;
  digits.item_count = 2;
  digits.text_width = 8;
  digits.exit_mode = 1;
  digits.items[0] = "Proceso #1";
  digits.items[1] = "Proceso #2";
  rig::PushKeys({"2"});
  EXPECT_EQ(tk::PopupMenu(2, 2, digits), 2);
}

TEST_F(ScreenTest, MenuExitKeysByMode) {
  struct Case {
    uint8_t mode;
    std::string key;
    uint8_t result;
  } cases[] = {
      {3, "Left", 255}, {3, "Right", 254}, {3, "F1", 253}, {3, "Esc", 0},
      {2, "Left", 255}, {2, "Right", 254}, {1, "Esc", 0},  {0, "Enter", 1},
  };
  for (const Case& c : cases) {
    rig::PushKeys({c.key});
    EXPECT_EQ(tk::PopupMenu(2, 2, ThreeItems(c.mode)), c.result) << int(c.mode) << " " << c.key;
  }
  // Keys a mode does not take are ignored until one it takes.
  rig::PushKeys({"Left", "Right", "F1", "Esc", "Enter"});
  EXPECT_EQ(tk::PopupMenu(2, 2, ThreeItems(0)), 1);
  rig::PushKeys({"F1", "Down", "Esc"});
  EXPECT_EQ(tk::PopupMenu(2, 2, ThreeItems(2)), 0);
  rig::PushKeys({"Left", "Down", "Enter"});
  EXPECT_EQ(tk::PopupMenu(2, 2, ThreeItems(1)), 2);
}

TEST_F(ScreenTest, FirstMenuMakesFramesSingleForTheRest) {
  con::TextAttr(0x70);
  tk::DrawFrame(40, 10, 10, 3, tk::CurrentFrameStyle);
  EXPECT_EQ(rig::CharAt(40, 10), 0xC9);
  rig::PushKeys({"Esc"});
  tk::PopupMenu(2, 2, ThreeItems());
  tk::DrawFrame(40, 10, 10, 3, tk::CurrentFrameStyle);
  EXPECT_EQ(rig::CharAt(40, 10), 0xDA);
  tk::StartToolkit();
  EXPECT_EQ(tk::CurrentFrameStyle.pieces[0], "\xC9");
}

int g_saver_runs = 0;
void Saver() {
  ++g_saver_runs;
  tk::ResetIdle();
}

TEST_F(ScreenTest, IdleHookRunsInsideTheMenuAfter540Ticks) {
  g_saver_runs = 0;
  tk::SetIdleHook(Saver);
  int waits = 0;
  rig::SetOnWait([&] {
    ++waits;
    if (waits == 1) rig::AdvanceTicks(540);
    else if (waits == 2) rig::AdvanceTicks(1);
    else rig::PushKey("Esc");
  });
  tk::PopupMenu(2, 2, ThreeItems());
  rig::SetOnWait(nullptr);
  EXPECT_EQ(g_saver_runs, 1);
}

}  // namespace
