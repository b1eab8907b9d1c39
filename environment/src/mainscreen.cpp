/*
 * Draws the environment's main screen and runs its key loop. A letter key opens the pull-down
 * whose letter matches, and left or right results from that menu walk to the neighbouring menus. A
 * chosen item is dispatched by its menu and its 1-based position. Extended keys also pass through
 * a table of accelerators, which reach the same actions without a menu. The menu tables are
 * constant; TableAsOpened derives the enabled bytes from run state each time a menu opens. The
 * file also holds the two about boxes and a screen saver that runs an external program chosen by a
 * generator.
 */
#include "environment/mainscreen.h"

#include "environment/actions.h"
#include "environment/config.h"
#include "environment/startup.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"

namespace vxr {
namespace {

namespace con = pc::console;

// An extended key with this scan ends MainLoop, checked after Accelerator has been given the key.
constexpr uint8_t kAltX = 0x2D;

// Items are stored from index 0 in the order given. item_count is the list's length.
tk::MenuTable Table(uint8_t width, std::initializer_list<std::string_view> items) {
  tk::MenuTable t;
  t.item_count = static_cast<uint8_t>(items.size());
  t.text_width = width;
  t.exit_mode = 3;
  int i = 0;
  for (std::string_view item : items) t.items[i++] = item;
  return t;
}

// Each entry holds the key letter matched in MainLoop, the column at which the menu pops up on row
// 2, the help topic, and the table.
const std::array<PullDown, kMenuCount> kPullDowns{{
    {'P', 2, "MENUPROC",
     Table(19, {"#Respuestas  (Alt-R)", "Proceso #1   (Alt-1)", "Proceso #2   (Alt-2)",
                "Proceso 25#5 (Alt-5)", "Proc. #Input (Alt-I)", "#Procesos    (Alt-P)",
                "#Crear Proceso", "#Macro", "#Nueva Macro", "#Ultimo      (Alt-U)"})},
    {'D', 13, "MENUDEFI",
     Table(19, {"#Localidades (Alt-L)", "#Objetos     (Alt-O)", "#Vocabulario (Alt-V)",
                "#Mensajes    (Alt-M)", "#Windows     (Alt-W)", "#Funci\xA2n     (Alt-F)",
                "#Constantes  (Alt-C)"})},
    {'C', 28, "MENUCOMP", Table(19, {"#Compilar      (F9)", "Compilar #Todo"})},
    {'T', 39, "MENUTEST",
     Table(17, {"#Diagn\xA2sticos (F5)", "#Normal   ", "#Paso a Paso", "#L\xA1nea de comandos"})},
    {'U', 46, "MENUUTIL",
     Table(19, {"#Ejecutar", "#Caracteres", "#Icon", "#Key", "#Pautas", "#FLI Break", "#Hex",
                "#Grab", "#Notas (Alt-N)", "Publicar para #Linux", "Publicar en la #web"})},
    {'S', 59, "MENUSETU",
     Table(14, {"#Memoria", "#Font", "#Editor Externo", "#Cambiar Editor", "#SVGA",
                "#Acerca de"})},
}};

// Drawn left to right in the same order as kPullDowns, so index m in both arrays is the same
// MenuIndex.
const char* const kBarLabels[kMenuCount] = {
    " ~P\xE2rocesos  ",   " ~D\xE2" "efiniciones  ", " ~C\xE2ompilar  ",
    " ~T\xE2" "est  ",    " ~U\xE2tilidades  ",      " ~S\xE2" "etup  ",
};

// Item numbers are 1-based positions in that menu's item list. A number with no case does nothing.
void ItemAction(MenuIndex menu, int item) {
  switch (menu) {
    case kProcesos:
      switch (item) {
        case 1: return EditFile("R.VXR");
        case 2: return EditFile("1.VXR");
        case 3: return EditFile("2.VXR");
        case 4: return EditFile("255.VXR");
        case 5: return EditFile("I.VXR");
        case 6: return ListAndEdit("VXR");
        case 7: return NewProcess();
        case 8: return ListAndEdit("MAC");
        case 9: return NewMacro();
        case 10: return EditLastEdited();
      }
      return;
    case kDefiniciones:
      switch (item) {
        case 1: return EditFile("L.DEF");
        case 2: return EditFile("O.DEF");
        case 3: return EditFile("V.DEF");
        case 4: return EditFile("M.DEF");
        case 5: return EditWindowTable();
        case 6: return EditFunctionKeys();
        case 7: return EditFile("C.DAT");
      }
      return;
    case kCompilar:
      // Item 1 passes 0x20 and item 2 passes 0. The F9 accelerator below makes the same call as
      // item 1.
      if (item == 1) CompileProject(0x20, true);
      if (item == 2) CompileProject(0, true);
      return;
    case kTest:
      switch (item) {
        case 1: return RunTester(" QTW");
        case 2: return RunTester("");
        case 3: return RunTester(" WTQ");
        case 4: return EditTesterArguments();
      }
      return;
    case kUtilidades:
      switch (item) {
        case 1: return RunDosCommand();
        case 2: return RunFontEditor();
        case 3: return StartIcon();
        case 4: return StartKey();
        case 5: return StartPautas();
        case 6: return BreakFliHeader();
        case 7: return HexConverter();
        case 8: return StartGrab();
        case 9: return EditFile("NOTAS.TXT");
        case 10: return PublishGame(PublishTarget::kLinux);
        case 11: return PublishGame(PublishTarget::kWeb);
      }
      return;
    case kSetup:
      switch (item) {
        case 1: return EditTesterMemory();
        case 2: return ChooseCharacterSet();
        case 3: return ChooseExternalEditor();
        case 4: return ToggleEditor();
        case 5: return StartVidsel();
        case 6: return SecondAboutBox();
      }
      return;
    default:
      return;
  }
}

// Returns the menu's result; an item chosen has had its action run.
uint8_t OpenPullDown(MenuIndex menu) {
  // The help result runs help for this menu's topic and reopens the same menu, so asking for help
  // never closes the menu.
  const PullDown& pull = kPullDowns[menu];
  uint8_t result;
  do {
    result = tk::PopupMenu(pull.column, 2, TableAsOpened(menu));
    tk::CursorOff();
    if (result == tk::kMenuHelp) RunHelp(pull.help_topic);
  } while (result == tk::kMenuHelp);
  // The base screen is restored before the action runs, so the action starts on a screen without
  // the menu. Any other result, such as 0 or a value with the high bit set, goes back to the
  // caller unhandled.
  if (result >= 1 && result <= tk::kMenuItems) {
    tk::ShowBaseScreen();
    tk::CursorOff();
    ItemAction(menu, result);
  }
  return result;
}

// Handles extended scans only, reaching the same actions as menu items and F-keys without opening
// a menu.
void Accelerator(uint8_t scan) {
  switch (scan) {
    case 0x13: return EditFile("R.VXR");
    case 0x78: return EditFile("1.VXR");
    case 0x79: return EditFile("2.VXR");
    case 0x7C: return EditFile("255.VXR");
    case 0x17: return EditFile("I.VXR");
    case 0x19: return ListAndEdit("VXR");
    case 0x16: return EditLastEdited();
    case 0x26: return EditFile("L.DEF");
    case 0x18: return EditFile("O.DEF");
    case 0x2F: return EditFile("V.DEF");
    case 0x32: return EditFile("M.DEF");
    case 0x11: return EditWindowTable();
    case 0x21: return EditFunctionKeys();
    case 0x2E: return EditFile("C.DAT");
    case 0x31: return EditFile("NOTAS.TXT");
    case 0x3B: return RunHelp("PRINCIPAL");
    case 0x3F: return RunTester(" QTW");
    case 0x43: return CompileProject(0x20, true);
    default:
      // Scans 0x68 to 0x71 map to processes 1 to 10: 0x68 minus 0x67 gives 1, and 0x71 gives 10.
      if (scan >= 0x68 && scan <= 0x71) EditNumberedProcess(scan - 0x67);
  }
}

void WriteAt(int column, int row, std::string_view text) {
  con::GotoXY(column, row);
  con::Write(text);
}

// Darkens columns 52 and 53 on rows first_row to last_row, and columns 30 to 53 on bottom_row.
// These positions fit only the 24-wide boxes framed from column 28.
void Shadow(int first_row, int last_row, int bottom_row) {
  for (int r = first_row; r <= last_row; ++r) {
    tk::SetCellAttribute(52, r, 0x08);
    tk::SetCellAttribute(53, r, 0x08);
  }
  for (int c = 30; c <= 53; ++c) tk::SetCellAttribute(c, bottom_row, 0x08);
}

// The run's savers come from a generator that is never seeded from the
// clock: Turbo Pascal's, from seed 0.
uint32_t g_saver_seed = 0;

}  // namespace

const std::array<PullDown, kMenuCount>& PullDowns() { return kPullDowns; }

// Works on a copy, so kPullDowns never changes. For Procesos, byte 1 is 0xDF while nothing has
// been edited and 0xFF otherwise. For Setup, byte 0 is 0xF7 when the configured editor program
// file is not found.
tk::MenuTable TableAsOpened(MenuIndex menu) {
  tk::MenuTable table = kPullDowns[menu].table;
  if (menu == kProcesos) table.enabled[1] = Run().last_edited.empty() ? 0xDF : 0xFF;
  if (menu == kSetup) {
    bool found = pc::dos::FileExists(Run().config.editor_program.view());
    table.enabled[0] = found ? 0xFF : 0xF7;
  }
  return table;
}

// Its last step saves the whole 80 by 25 screen into tk::BaseScreen. That save must happen before
// anything shows the base screen, which is why MainLoop calls this first.
void DrawMainScreen() {
  con::TextAttr(0x1F);
  con::ClrScr();
  tk::DrawFrame(1, 2, 80, 22, tk::CurrentFrameStyle);
  con::TextAttr(0x70);
  con::GotoXY(1, 1);
  con::ClrEol();
  for (const char* label : kBarLabels) tk::BarLabel(label);
  con::TextAttr(0x70);
  con::GotoXY(1, 24);
  con::ClrEol();
  tk::BarLabel(" ~Alt-X\xE2 Salir  ");
  tk::BarLabel("~F1\xE2 Ayuda");
  con::TextAttr(0x00);
  con::GotoXY(1, 25);
  con::ClrEol();
  tk::SetSavedSize(80, 25, tk::BaseScreen);
  tk::SaveScreen(tk::BaseScreen);
}

// Waits for one key, then flushes any further typed keys before returning to the base screen.
void FirstAboutBox() {
  con::TextAttr(0x70);
  tk::DrawFrame(28, 9, 24, 7, tk::CurrentFrameStyle);
  WriteAt(29, 10, "      VX  PARSER      ");
  WriteAt(29, 11, std::string(22, ' '));
  WriteAt(29, 12, "     Versi\xA2n  5.02    ");
  WriteAt(29, 13, std::string(22, ' '));
  WriteAt(29, 14, "   1995  VX Software  ");
  Shadow(10, 15, 16);
  tk::Glint(28, 9, 52, 16, 15);
  tk::ResetIdle();
  tk::WaitKey();
  tk::FlushKeys();
  tk::ShowBaseScreen();
}

// Unlike the first box, it flushes before waiting as well, so only a key pressed after it appears
// closes it.
void SecondAboutBox() {
  con::TextAttr(0x70);
  tk::DrawFrame(28, 8, 24, 9, tk::CurrentFrameStyle);
  WriteAt(29, 9, "    VX  PARSER 5.02   ");
  WriteAt(29, 10, std::string(22, ' '));
  WriteAt(29, 11, " Dise\xA4o y programaci\xA2n");
  WriteAt(29, 12, std::string(22, ' '));
  WriteAt(29, 13, "   1995  VX Software  ");
  WriteAt(29, 14, std::string(22, ' '));
  WriteAt(29, 15, " Revisi\xA2n:  1-11-1995 ");
  Shadow(9, 16, 17);
  tk::Glint(28, 9, 52, 17, 15);
  tk::FlushKeys();
  tk::WaitKey();
  tk::FlushKeys();
  tk::ShowBaseScreen();
  tk::ResetIdle();
}

void MainLoop() {
  DrawMainScreen();
  FirstAboutBox();
  tk::PolledKey key;
  for (;;) {
    for (;;) {
      con::TextAttr(0x70);
      tk::IdleTest();
      // A new CloseKeyScope is made on each polling pass and ends before the next one.
      pc::CloseKeyScope close_key;
      if (tk::PollKey(key)) break;
    }
    tk::ResetIdle();
    // Closing the window ends the run as Alt-X does: the main screen holds
    // nothing unsaved (every table and file is written when it is left).
    if (key.extended && key.scan << 8 == pc::kCloseKey) return;

    // Only ASCII letters are raised, so 'p' and 'P' both open Procesos.
    uint8_t upper = key.character >= 'a' && key.character <= 'z'
                        ? static_cast<uint8_t>(key.character - 32)
                        : key.character;
    int menu = -1;
    for (int m = 0; m < kMenuCount; ++m)
      if (kPullDowns[m].letter == upper) menu = m;
    uint8_t result = 0;
    if (menu >= 0) {
      result = OpenPullDown(static_cast<MenuIndex>(menu));
      // A result with the high bit set moves to another menu. kMenuLeft goes one menu back, so the
      // first menu wraps to the last; any other such result goes one forward with the same wrap.
      while (result & 0x80) {
        menu = result == tk::kMenuLeft ? (menu + kMenuCount - 1) % kMenuCount
                                       : (menu + 1) % kMenuCount;
        result = OpenPullDown(static_cast<MenuIndex>(menu));
      }
    }
    // Result stays 0 both when no menu opened and when a menu closed without a choice; either way
    // the base screen is shown before the accelerators run.
    if (result == 0) tk::ShowBaseScreen();

    // The kAltX scan has no case in Accelerator and lies outside 0x68 to 0x71, so Accelerator does
    // nothing for it before the return below.
    if (key.extended) Accelerator(key.scan);
    if (key.extended && key.scan == kAltX) return;
  }
}

// The generator steps first and then scales to 1 to 3, since (seed*3)>>32 is 0, 1 or 2. From seed
// 0 the first step gives 1 and the second gives 134775814; both times seed*3 stays below 2^32, so
// the first two savers are both Saver1.
int NextSaverNumber() {
  g_saver_seed = g_saver_seed * 134775813u + 1u;
  return static_cast<int>((static_cast<uint64_t>(g_saver_seed) * 3u) >> 32) + 1;
}

// Makes the next saver numbers repeat the sequence from its start.
void ResetSaverSequence() { g_saver_seed = 0; }

// The saver is run with an empty command line, and whether it started is not checked.
void ScreenSaver() {
  tk::SavedScreen saved;
  tk::SetSavedSize(80, 25, saved);
  tk::SaveScreen(saved);
  std::string name = "Saver" + std::to_string(NextSaverNumber()) + ".sav";
  StartProgram(name, "");
  // After the program's run, the video mode, palette, cursor, saved screen and character set are
  // all set again.
  pc::SetVideoMode(3);
  SetEnvironmentPalette();
  tk::CursorOff();
  tk::RestoreScreen(saved);
  LoadCharacterSet(Run().config.character_set_name.view());
  tk::ResetIdle();
}

}  // namespace vxr
