// The viewer on the headless machine: keys in, cells and attributes out.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "builder.h"
#include "help/help.h"
#include "help/page.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "test_dir.h"
#include "toolkit/screen.h"

namespace help {
namespace {

// These are the attributes the viewer must paint for the frame, plain text, an unselected link,
// the selected link and the shadow. SetUp fills the screen with 0x1F, so a cell still 0x1F was not
// touched.
constexpr uint8_t kFrame = 0x3F, kText = 0x30, kLink = 0x3E, kSelected = 0x0E, kShadow = 0x08;

// Each test runs in its own temporary directory, on a headless machine with a full-screen window
// cleared to 0x1F. TearDown removes the wait hook, so no step that captured a test's locals by
// reference runs after the test has ended.
class ViewerTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    pc::rig::StartHeadless();
    tk::StartToolkit();
    pc::console::Window(1, 1, 80, 25);
    pc::console::TextAttr(0x1F);
    pc::console::ClrScr();
  }
  void TearDown() override {
    pc::rig::SetOnWait(nullptr);
    TempDirTest::TearDown();
  }

  // Builds help files from page sources (UTF-8) into the current directory.
  void Install(const std::vector<std::string>& sources) {
    // Parses each source and builds the index and page files, then writes them as AYUDA.H00 and
    // AYUDA.H01 in the test directory, where the viewer reads them. An ASSERT failing here returns
    // only from Install, and errors[0] is printed only then.
    std::vector<std::string> errors;
    std::vector<builder::SourcePage> pages;
    for (const auto& s : sources) {
      builder::SourcePage p;
      ASSERT_TRUE(builder::ParsePageSource("t", s, &p, &errors)) << errors[0];
      pages.push_back(p);
    }
    builder::HelpFiles files;
    ASSERT_TRUE(builder::BuildHelpFiles(pages, {}, &files, &errors)) << errors[0];
    WriteRaw(dir_ + "/AYUDA.H00", std::string(files.index.begin(), files.index.end()));
    WriteRaw(dir_ + "/AYUDA.H01", std::string(files.pages.begin(), files.pages.end()));
  }

  // Each step runs when the viewer waits for a key with none queued.
  void OnWaits(std::vector<std::function<void()>> steps) {
    // The shared_ptr lets the hook, which outlives this call, own the queue. Each wait with no key
    // queued runs and removes one step. Once the queue is empty the hook does nothing, so the last
    // step must push the key that closes the viewer.
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    pc::rig::SetOnWait([queue] {
      if (queue->empty()) return;
      auto step = queue->front();
      queue->pop_front();
      step();
    });
  }

  // Columns and rows are 1-based as on the console, so column c is at index c - 1 of the row text.
  static std::string Text(int column, int row, int length) {
    return pc::rig::Row(row).substr(column - 1, length);
  }
  // Collects all 80 × 25 attributes row by row into one string, so whole screens can be compared
  // before and after.
  static std::string Attrs() {
    std::string a;
    for (int r = 1; r <= 25; ++r)
      for (int c = 1; c <= 80; ++c) a += static_cast<char>(pc::rig::AttrAt(c, r));
    return a;
  }
};

// Supplies the NOTFOUND page that failed look-ups end on. Tests that leave it out check what
// happens without it.
const std::string kNotFound = "@ NOTFOUND\nNada sobre eso.\n";

// This is the page measured in page_test: w 12 gives a frame 14 wide at column 34, and L 5 places
// it at row 10. The shadow falls one row below the bottom edge at row 15, from column 36 to 47,
// and in the two columns past the right edge, 48 and 49, from row 11 to 15. Cells 35 on row 15 and
// 48 on row 10 stay 0x1F.
TEST_F(ViewerTest, ThreeLinesOfTenMakeAFrame14By5AtColumn34Row10) {
  Install({"@ TRES\n0123456789\nabcdefghij\nABCDEFGHIJ\n", kNotFound});
  Topic topic("tres");
  std::string screen;
  OnWaits({[&] {
    // Frame x0 34, y0 10, 14 wide, 5 high; double lines before any menu.
    EXPECT_EQ(Text(34, 10, 14), "\xC9\xCD\xCD" " Ayuda " "\xCD\xCD\xCD\xBB");
    EXPECT_EQ(Text(34, 11, 14), "\xBA 0123456789 \xBA");
    EXPECT_EQ(Text(34, 13, 14), "\xBA ABCDEFGHIJ \xBA");
    EXPECT_EQ(Text(34, 14, 14), "\xC8" + std::string(12, '\xCD') + "\xBC");
    for (int c = 34; c <= 47; ++c) EXPECT_EQ(pc::rig::AttrAt(c, 10), kFrame) << c;
    for (int c = 35; c <= 46; ++c) EXPECT_EQ(pc::rig::AttrAt(c, 12), kText) << c;
    // Shadow: row 15 from column 36 to 47, columns 48-49 from row 11 to 15.
    EXPECT_EQ(pc::rig::AttrAt(35, 15), 0x1F);
    for (int c = 36; c <= 47; ++c) EXPECT_EQ(pc::rig::AttrAt(c, 15), kShadow) << c;
    for (int r = 11; r <= 15; ++r) {
      EXPECT_EQ(pc::rig::AttrAt(48, r), kShadow) << r;
      EXPECT_EQ(pc::rig::AttrAt(49, r), kShadow) << r;
      EXPECT_EQ(pc::rig::AttrAt(50, r), 0x1F) << r;
    }
    EXPECT_EQ(pc::rig::AttrAt(48, 10), 0x1F);
    pc::rig::PushKey("Esc");
  }});
  // Esc closes the page, and ShowHelp returns false. The window and text attribute must then be
  // back to what SetUp set.
  EXPECT_FALSE(ShowHelp(topic));
  int l, t, r, b;
  pc::console::WindowBounds(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{1, 1, 80, 25}));
  EXPECT_EQ(pc::console::TextAttr(), 0x1F);
}

// When the topic is not found, a ShowHelp call takes one look-up step, returns true with the new
// topic and draws nothing, so the caller has to loop. "xyz" shows that upper-casing and one
// shortening happen in the same call, and a single character goes straight to NOTFOUND.
TEST_F(ViewerTest, LookUpShortensStepByStepAndDrawsNothingMeanwhile) {
  Install({"@ PRINCIPA\nPantalla principal\n", kNotFound});
  const std::string before = pc::rig::ScreenText();
  struct Case {
    const char* asked;
    const char* next;
  } cases[] = {{"principal", "PRINCIPA"}, {"q", "NOTFOUND"}, {"xyz", "XY"}};
  for (const auto& c : cases) {
    Topic topic(c.asked);
    EXPECT_TRUE(ShowHelp(topic)) << c.asked;
    EXPECT_EQ(topic.view(), c.next) << c.asked;
  }
  EXPECT_EQ(pc::rig::ScreenText(), before);
}

// RunHelp loops the look-up until a page is closed, by Esc or by Space. Writing "debajo" at column
// 5 leaves the cursor at 5 + 6 = 11, and text, attributes and cursor must all be back once help
// ends.
TEST_F(ViewerTest, RunHelpReachesThePageAndPutsScreenAndCursorBack) {
  Install({"@ PRINCIPA\nPantalla principal\n", kNotFound});
  pc::console::GotoXY(5, 7);
  pc::console::Write("debajo");
  const std::string text = pc::rig::ScreenText(), attrs = Attrs();
  std::vector<std::string> shown;
  OnWaits({[&] {
             shown.push_back(pc::rig::ScreenText());
             pc::rig::PushKey("Esc");
           },
           [&] {
             shown.push_back(pc::rig::ScreenText());
             pc::rig::PushKey("Space");
           }});
  RunHelp("principal");
  RunHelp("q");
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_NE(shown[0].find("Pantalla principal"), std::string::npos);
  EXPECT_NE(shown[1].find("Nada sobre eso."), std::string::npos);
  EXPECT_EQ(pc::rig::ScreenText(), text);
  EXPECT_EQ(Attrs(), attrs);
  EXPECT_EQ(pc::console::WhereX(), 11);
  EXPECT_EQ(pc::console::WhereY(), 7);
}

// The line is 19 bytes plus CR and LF, so w is 21 and x0 = (81 - 21) / 2 = 30. The border is at
// column 30, a space at 31, and the text starts at 32, on row 12 just below y0 11. The lone bar
// lands at column 34, and the 8 characters of NOTFOUND fill columns 38 to 45.
TEST_F(ViewerTest, BarPairShowsOneBarAndMakesNoLink) {
  Install({"@ BARRA\na || b |NOTFOUND| c\n", kNotFound});
  Topic topic("BARRA");
  OnWaits({[&] {
    // w = 21 bytes, x0 = 30: text from column 32.
    EXPECT_EQ(Text(32, 12, 16), "a | b NOTFOUND c");
    EXPECT_EQ(pc::rig::AttrAt(34, 12), kText);  // the bar is plain text
    EXPECT_EQ(pc::rig::AttrAt(38, 12), kSelected);
    EXPECT_EQ(pc::rig::AttrAt(45, 12), kSelected);
    EXPECT_EQ(pc::rig::AttrAt(46, 12), kText);
    // With one link, Tab wraps back to it. Enter then follows it, so ShowHelp returns true with
    // the topic set to the link's target.
    pc::rig::PushKeys({"Tab", "Enter"});  // one link: Tab stays on it
  }});
  EXPECT_TRUE(ShowHelp(topic));
  EXPECT_EQ(topic.view(), "NOTFOUND");
}

// A page of links laid out so that the moves meet every rule:
//   row 1:  AA (col 1)   BB (col 11)   CC (col 21)
//   row 2:  (no links)
//   row 3:  DD (col 6)               EE (col 16)
//   row 4:  FF (col 11)
const std::string kGrid =
    "@ GRID\n|AA|        |BB|        |CC|\nsin enlaces\n     |DD|        |EE|\n          |FF|\n";

// Installs a one-shot hook: at the first wait it pushes the keys and then Enter, and removes
// itself. ShowHelp returns the followed link's target, as written and not yet upper-cased, which
// names the link that was selected.
std::string FollowAfter(std::initializer_list<std::string_view> keys) {
  Topic topic("GRID");
  pc::rig::SetOnWait([keys] {
    pc::rig::PushKeys(keys);
    pc::rig::PushKey("Enter");
    pc::rig::SetOnWait(nullptr);
  });
  EXPECT_TRUE(ShowHelp(topic));
  return std::string(topic.view());
}

// Besides the grid and NOTFOUND, there is one page per link, so any link that is followed lands on
// a page. Six Tabs over six links come back to AA. From AA at column 1, Down skips the empty row 2
// and takes DD at column 6, the closest on row 3.
TEST_F(ViewerTest, LinkMovesByKey) {
  std::vector<std::string> pages = {kGrid, kNotFound};
  for (const char* t : {"AA", "BB", "CC", "DD", "EE", "FF"}) pages.push_back(std::string("@ ") + t + "\nx\n");
  Install(pages);
  struct Case {
    const char* what;
    std::initializer_list<std::string_view> keys;
    const char* target;
  } cases[] = {
      {"first link selected at the start", {}, "AA"},
      {"Tab", {"Tab"}, "BB"},
      {"Tab after the last wraps", {"Tab", "Tab", "Tab", "Tab", "Tab", "Tab"}, "AA"},
      {"Shift+Tab before the first wraps", {"Shift-Tab"}, "FF"},
      {"Right", {"Right", "Right"}, "CC"},
      {"Right on the last stays", {"Shift-Tab", "Right"}, "FF"},
      {"Left on the first stays", {"Left"}, "AA"},
      {"Left", {"Tab", "Tab", "Left"}, "BB"},
      {"Down skips a row without links", {"Down"}, "DD"},
      {"Down from col 11: 6 and 16 tie, the left wins", {"Tab", "Down"}, "DD"},
      {"Down from col 21 takes the nearest, 16", {"Right", "Right", "Down"}, "EE"},
      {"Down on the last row stays", {"Shift-Tab", "Down"}, "FF"},
      {"Up from col 11: 6 and 16 tie, the right wins", {"Shift-Tab", "Up"}, "EE"},
      {"Up from col 16: 11 and 21 tie, the right wins", {"Tab", "Tab", "Tab", "Tab", "Up"}, "CC"},
      {"Up from col 6: 1 and 11 tie, the right wins", {"Down", "Up"}, "BB"},
      {"Up on the first row stays", {"Tab", "Up"}, "BB"},
  };
  for (const auto& c : cases) EXPECT_EQ(FollowAfter(c.keys), c.target) << c.what;
}

// The widest grid line is 28 bytes plus CR and LF, so w is 30 and x0 = (81 - 30) / 2 = 25, putting
// the text at column 27. With n 4 and L 6, y0 = (25 - 6) / 2 = 9, so the text starts on row 10.
// Bars are not drawn, so AA fills columns 27 and 28 and BB, ten columns later, fills 37 and 38.
// After Tab, the old link must be repainted as an unselected link and the cursor must sit on BB's
// first cell.
TEST_F(ViewerTest, AMoveRecoloursBothLinksAndPutsTheCursorOnTheNewOne) {
  std::vector<std::string> pages = {kGrid, kNotFound};
  for (const char* t : {"AA", "BB", "CC", "DD", "EE", "FF"}) pages.push_back(std::string("@ ") + t + "\nx\n");
  Install(pages);
  // w = 30 bytes: x0 = 25, y0 = 9 (n 4, L 6); text from column 27, row 10.
  Topic topic("GRID");
  OnWaits({[&] {
             EXPECT_EQ(Text(27, 10, 2), "AA");
             EXPECT_EQ(pc::rig::AttrAt(27, 10), kSelected);
             EXPECT_EQ(pc::rig::AttrAt(37, 10), kLink);
             pc::rig::PushKey("Tab");
           },
           [&] {
             EXPECT_EQ(pc::rig::AttrAt(27, 10), kLink);
             EXPECT_EQ(pc::rig::AttrAt(28, 10), kLink);
             EXPECT_EQ(pc::rig::AttrAt(37, 10), kSelected);
             EXPECT_EQ(pc::rig::AttrAt(38, 10), kSelected);
             EXPECT_EQ(pc::rig::AttrAt(29, 10), kText);
             EXPECT_EQ(pc::rig::CursorColumn(), 37);
             EXPECT_EQ(pc::rig::CursorRow(), 10);
             pc::rig::PushKey("Esc");
           }});
  EXPECT_FALSE(ShowHelp(topic));
}

// The link text "sonidoalto2" has 11 characters, and Enter follows its first eight, "sonidoal".
// ShowHelp returns before the next look-up, which would upper-case that to match SONIDOAL.
TEST_F(ViewerTest, EnterFollowsALongLinkByItsFirstEightCharacters) {
  Install({"@ LARGO\nver |sonidoalto2| o nada\n", "@ SONIDOAL\nx\n", kNotFound});
  Topic topic("LARGO");
  OnWaits({[] { pc::rig::PushKey("Enter"); }});
  EXPECT_TRUE(ShowHelp(topic));
  EXPECT_EQ(topic.view(), "sonidoal");  // upper-cased by the next look-up
}

// On a page without links, Enter and every move key leave the screen text and attributes as drawn.
// Only Esc or Space close it, ShowHelp returns false, and the topic stays as asked.
TEST_F(ViewerTest, APageWithoutLinksClosesOnlyWithEscOrSpace) {
  Install({"@ SOLO\nSin enlaces.\n", kNotFound});
  for (const char* closing : {"Esc", "Space"}) {
    Topic topic("SOLO");
    std::string drawn_text, drawn_attrs;
    OnWaits({[&] {
               drawn_text = pc::rig::ScreenText();
               drawn_attrs = Attrs();
               pc::rig::PushKeys({"Enter", "Tab", "Shift-Tab", "Up", "Down", "Left", "Right"});
             },
             [&] {
               EXPECT_EQ(pc::rig::ScreenText(), drawn_text);
               EXPECT_EQ(Attrs(), drawn_attrs);
               pc::rig::PushKey(closing);
             }});
    EXPECT_FALSE(ShowHelp(topic)) << closing;
    EXPECT_EQ(topic.view(), "SOLO");
  }
}

// With no files ShowHelp returns false. With an index that has no NOTFOUND record, RunHelp must
// return, and both viewers return false once the look-up ends on NOTFOUND.
TEST_F(ViewerTest, MissingFilesAndAnIndexWithoutNotFoundEndHelp) {
  Topic topic("PRINCIPAL");
  EXPECT_FALSE(ShowHelp(topic));  // no files at all
  Install({"@ EDITOR\nx\n"});
  RunHelp("zz");  // would loop for ever without the guard
  topic.Assign("NOTFOUND");
  EXPECT_FALSE(ShowHelp(topic));
  topic.Assign("zz");
  EXPECT_FALSE(ShowEditorHelp(topic));
}

TEST_F(ViewerTest, PagesBreakingTheRulesAreNeverDrawn) {
  // Writes a raw 17-byte record through WriteIndexRecord, with no checks, so the spans can be
  // impossible.
  auto record = [](const char* name, int32_t start, int32_t end) {
    pc::ByteWriter w;
    IndexRecord r;
    r.start = start;
    r.name.Assign(name);
    r.end = end;
    WriteIndexRecord(w, r);
    return std::string(w.bytes().begin(), w.bytes().end());
  };
  // The records point into this hand-made page file. Their spans include one of 1501 bytes, one
  // ending before it starts, one with a negative start and one past the end of the file. For every
  // one of them ShowHelp must return false and leave the screen exactly as it was.
  std::string pages = std::string(1600, 'x') + "ver |ABC\r\n." + std::string(80, 'y') + "\r\n.";
  WriteRaw(dir_ + "/AYUDA.H01", pages);
  WriteRaw(dir_ + "/AYUDA.H00", record("LARGA", 0, 1501) + record("ABIERTA", 1600, 1612) +
                                    record("ANCHA", 1612, 1695) + record("REVES", 20, 10) +
                                    record("NEGATIVA", -5, 10) + record("FUERA", 5000, 5100));
  const std::string before = pc::rig::ScreenText();
  for (const char* name : {"LARGA", "ABIERTA", "ANCHA", "REVES", "NEGATIVA", "FUERA"}) {
    Topic topic(name);
    EXPECT_FALSE(ShowHelp(topic)) << name;
    EXPECT_EQ(pc::rig::ScreenText(), before) << name;
  }
}

// Help is opened from inside an editor-sized window with the cursor on. The cursor must be hidden
// while the page shows, and afterwards the window, the cursor position and visibility, and the
// screen text must all be back.
TEST_F(ViewerTest, EditorVariantShortensAtOnceAndLeavesTheEditorWindow) {
  Install({"@ EDITOR\nTeclas del editor\n", kNotFound});
  pc::console::Window(3, 4, 78, 21);
  pc::console::GotoXY(10, 5);
  tk::CursorOn();
  const std::string text = pc::rig::ScreenText();
  bool hidden_while_shown = false;
  std::string shown;
  OnWaits({[&] {
    shown = pc::rig::ScreenText();
    hidden_while_shown = !pc::rig::CursorVisible();
    pc::rig::PushKey("Esc");
  }});
  RunEditorHelp("Editores");  // one shortening, done inside the viewer
  EXPECT_NE(shown.find("Teclas del editor"), std::string::npos);
  EXPECT_TRUE(hidden_while_shown);
  EXPECT_TRUE(pc::rig::CursorVisible());
  EXPECT_EQ(pc::rig::ScreenText(), text);
  int l, t, r, b;
  pc::console::WindowBounds(&l, &t, &r, &b);
  EXPECT_EQ((std::vector<int>{l, t, r, b}), (std::vector<int>{3, 4, 78, 21}));
  EXPECT_EQ(pc::console::WhereX(), 10);
  EXPECT_EQ(pc::console::WhereY(), 5);

  // Unlike ShowHelp, ShowEditorHelp finishes the whole look-up in one call: "zzz" reaches
  // NOTFOUND, its page shows, and Esc returns false with the topic left at NOTFOUND.
  Topic topic("zzz");
  OnWaits({[] { pc::rig::PushKey("Esc"); }});
  EXPECT_FALSE(ShowEditorHelp(topic));
  EXPECT_EQ(topic.view(), "NOTFOUND");
}

// The help files of the kit, as the build makes them.
class KitHelpTest : public ViewerTest {
 protected:
  // Copies the help files built for the kit into the test directory, because the viewer reads them
  // from the current directory.
  void SetUp() override {
    ViewerTest::SetUp();
    for (const char* f : {"AYUDA.H00", "AYUDA.H01"}) {
      const std::string bytes = ReadRaw(std::string(KIT_BIN_DIR) + "/" + f);
      ASSERT_FALSE(bytes.empty()) << f;
      WriteRaw(dir_ + "/" + f, bytes);
    }
  }
  // Follows the look-up of a topic as the environment does; the row of the
  // frame's title and the page text when it is shown.
  std::string Shown(const char* asked) {
    // Calls ShowHelp again while it returns true, once for each shortening step or followed link.
    // The single step captures the screen at the first wait, which is the first page drawn, and
    // then closes it with Esc.
    Topic topic(asked);
    std::string screen;
    OnWaits({[&] {
      screen = pc::rig::ScreenText();
      pc::rig::PushKey("Esc");
    }});
    while (ShowHelp(topic)) {
    }
    return screen;
  }
};

// Each asked topic must reach a page whose text contains the given words. "x" ends on the NOTFOUND
// page, and STACKEMPTY is reached only after shortening.
TEST_F(KitHelpTest, EveryTopicTheProgramsAskForShowsItsPage) {
  const struct {
    const char* asked;
    const char* shows;
  } cases[] = {
      {"PRINCIPAL", "el entorno para escribir aventuras"},
      {"MENUPROC", "Men\xA3 Procesos"},
      {"MENUDEFI", "Men\xA3 Definiciones"},
      {"MENUCOMP", "Men\xA3 Compilar"},
      {"MENUTEST", "Men\xA3 Test"},
      {"MENUUTIL", "Men\xA3 Utilidades"},
      {"MENUSETU", "Men\xA3 Setup"},
      {"Editor", "El editor EDVXR"},
      {"x", "No hay ayuda sobre ese tema"},
      {"notdone", "NOTDONE"},           // Ctrl+F1 on a command word
      {"STACKEMPTY", "STACKEMPTY"},     // longer than 8: reached by shortening
      {"write", "WRITE: escribir un texto"},
  };
  for (const auto& c : cases) {
    EXPECT_NE(Shown(c.asked).find(c.shows), std::string::npos) << c.asked;
  }
}

// Each topic is looked up twice, through the environment's loop and through ShowEditorHelp, from a
// cleared screen each time. The two screens must be the same and not empty.
TEST_F(KitHelpTest, TheEditorReachesTheSamePagesThroughItsSmallBuffer) {
  // The kit's index is many 512-byte buffers long, so records cross refills.
  for (const char* asked : {"Editor", "notdone", "STACKEMPTY", "jnotinset", "write", "lista11",
                            "Hola", "\xF5"}) {
    pc::console::Window(1, 1, 80, 25);
    pc::console::ClrScr();
    const std::string environment = Shown(asked);
    pc::console::ClrScr();
    Topic topic(asked);
    std::string editor;
    OnWaits({[&] {
      editor = pc::rig::ScreenText();
      pc::rig::PushKey("Esc");
    }});
    EXPECT_FALSE(ShowEditorHelp(topic)) << asked;
    EXPECT_FALSE(editor.empty()) << asked;
    EXPECT_EQ(editor, environment) << asked;
  }
}

// Walks every 17-byte record of the kit's index. Each page span must lie within the page file and
// pass CheckPage. Every link's target must resolve to a record, and not only by falling back to
// NOTFOUND.
TEST_F(KitHelpTest, EveryPageKeepsThePageRulesAndItsLinksLeadSomewhere) {
  const std::string index = ReadRaw(dir_ + "/AYUDA.H00");
  const std::string pages = ReadRaw(dir_ + "/AYUDA.H01");
  const auto* image = reinterpret_cast<const uint8_t*>(index.data());
  ASSERT_EQ(index.size() % kIndexRecordBytes, 0u);
  for (size_t at = 0; at < index.size(); at += kIndexRecordBytes) {
    pc::ByteReader r(image + at, kIndexRecordBytes);
    IndexRecord record;
    ReadIndexRecord(r, &record);
    const std::string name(record.name.view());
    ASSERT_TRUE(record.start >= 0 && record.end <= static_cast<int32_t>(pages.size())) << name;
    const auto* page = reinterpret_cast<const uint8_t*>(pages.data() + record.start);
    const int size = record.end - record.start;
    EXPECT_EQ(CheckPage(page, size), PageFault::kNone) << name;
    const LinkTable links = PageLinks(page, size);
    for (int k = 0; k < links.count; ++k) {
      Topic target = LinkTarget(links.links[k]);
      ASSERT_GE(ResolveTopic(image, index.size(), target), 0);
      EXPECT_NE(target.view(), kNotFoundTopic) << name << " |" << links.links[k].text.view() << "|";
    }
  }
}

// PRINCIPAL has nine characters, so the first call only shortens it to PRINCIPA and draws nothing.
// The second call draws the page, where Down and Enter follow a link and return true with its
// target. The loop then shows that target's page, which is captured.
TEST_F(KitHelpTest, LinksOfTheMainPageCanBeFollowed) {
  Topic topic("PRINCIPAL");
  ASSERT_TRUE(ShowHelp(topic));
  OnWaits({[] { pc::rig::PushKeys({"Down", "Enter"}); }});  // from Ficheros down to Procesos
  ASSERT_TRUE(ShowHelp(topic));
  std::string screen;
  OnWaits({[&] {
    screen = pc::rig::ScreenText();
    pc::rig::PushKey("Esc");
  }});
  while (ShowHelp(topic)) {
  }
  EXPECT_NE(screen.find("Men\xA3 Procesos"), std::string::npos);
}

}  // namespace
}  // namespace help
