/*
 * Menu actions of the environment: each starts an outside program or changes a setting, then
 * restores what that program may have changed (palette, character set, cursor), resets the idle
 * timer, says if the program could not start, and redraws the base screen. Editing goes through
 * EditFile, which remembers .VXR and .MAC names as the last edited file and picks either the
 * built-in EDVXR.EXE or the configured editor. The small dialogs share DialogBox's layout and
 * store their results in the configuration of the shared run state.
 */
#include "environment/actions.h"

#include <string>

#include "environment/config.h"
#include "environment/startup.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace vxr {
namespace {

namespace con = pc::console;

// Waits only when the program ran and exited non-zero, so its output stays in view until a key is
// pressed; callers do this before ShowBaseScreen redraws over it.
void WaitKeyIfFailed(const ProgramRun& run) {
  if (run.started && run.exit_status != 0) tk::WaitKey();
}

// A small dialog: box at (5, 5), title over its top border, field at (6, 6).
void DialogBox(int width, std::string_view title) {
  con::TextAttr(0x70);
  tk::DrawFrame(5, 5, width, 3, tk::CurrentFrameStyle);
  con::GotoXY(6, 5);
  con::Write(title);
  con::GotoXY(6, 6);
}

// Digits 0-9 and A-F without leading zeros, made even with one leading "0".
std::string HexText(uint16_t v) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string digits;
  // The do-while loop makes zero give "0", which is then padded to "00"; for example, 0x1A3 gives
  // "1A3", which becomes "01A3".
  do {
    digits.insert(digits.begin(), kDigits[v & 0xF]);
    v = static_cast<uint16_t>(v >> 4);
  } while (v != 0);
  if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
  return digits;
}

}  // namespace

void EditFile(const std::string& name) {
  // Only names containing .VXR or .MAC become the last edited file, cut to their first 12
  // characters.
  if (name.find(".VXR") != std::string::npos || name.find(".MAC") != std::string::npos)
    Run().last_edited = name.substr(0, 12);
  const Configuration& config = Run().config;
  std::string_view editor = config.use_built_in_editor ? "EDVXR.EXE" : config.editor_program.view();
  ProgramRun run = config.use_built_in_editor ? StartProgram(editor, name + " QTW")
                                               : StartExternalEditor(editor, name, 0);
  tk::ResetIdle();
  TellIfNotStarted(editor, run);
  tk::CursorOff();
  tk::ShowBaseScreen();
}

void EditLastEdited() {
  if (Run().last_edited.empty()) {
    tk::Beep();
    return;
  }
  EditFile(Run().last_edited);
}

void EditNumberedProcess(int n) {
  std::string name = std::to_string(n) + ".VXR";
  if (pc::dos::FileExists(name)) EditFile(name);
}

void StartIcon() {
  ProgramRun run = StartProgram("ICON.EXE", "");
  // ICON and GRAB are followed by setting the palette and reloading the configured character set,
  // so the screen is restored before any wait or redraw.
  SetEnvironmentPalette();
  tk::ResetIdle();
  LoadCharacterSet(Run().config.character_set_name.view());
  WaitKeyIfFailed(run);
  TellIfNotStarted("ICON.EXE", run);
  tk::ShowBaseScreen();
}

void StartKey() {
  ProgramRun run = StartProgram("KEY.EXE", "");
  tk::ResetIdle();
  TellIfNotStarted("KEY.EXE", run);
  tk::ShowBaseScreen();
}

void StartPautas() {
  ProgramRun run = StartProgram("PAUTAS.EXE", "");
  SetEnvironmentPalette();
  tk::CursorOff();
  tk::ResetIdle();
  TellIfNotStarted("PAUTAS.EXE", run);
  tk::ShowBaseScreen();
}

void StartGrab() {
  ProgramRun run = StartProgram("GRAB.EXE", "");
  SetEnvironmentPalette();
  tk::ResetIdle();
  LoadCharacterSet(Run().config.character_set_name.view());
  WaitKeyIfFailed(run);
  TellIfNotStarted("GRAB.EXE", run);
  tk::ShowBaseScreen();
}

// VIDSEL runs in ADV, where EXEC looks for it first. The environment never
// leaves the project directory, so nothing can strand it in ADV.
void StartVidsel() {
  ProgramRun run = StartProgram("VIDSEL.EXE", "", "ADV");
  tk::ResetIdle();
  TellIfNotStarted("VIDSEL.EXE", run);
  tk::ShowBaseScreen();
}

void ToggleEditor() {
  uint8_t& flag = Run().config.use_built_in_editor;
  // Switches the stored byte between 1 and 0.
  flag = static_cast<uint8_t>(1 - flag);
}

void EditTesterArguments() {
  DialogBox(42, " LINEA COMANDOS ");
  // The arguments are shown in upper case while edited and stored in lower case; 40 characters fit
  // inside the 42-wide box.
  std::string text = tk::UpperSpanish(Run().config.tester_arguments.view());
  tk::EditLine(text, 40);
  Run().config.tester_arguments.Assign(tk::LowerSpanish(text));
  tk::ShowBaseScreen();
}

void HexConverter() {
  DialogBox(8, " HEX ");
  for (;;) {
    con::TextAttr(0x70);
    con::GotoXY(6, 6);
    con::Write("      ");
    con::GotoXY(6, 6);
    std::string text;
    // Accepts up to 5 characters, inside the 6 blanks just written.
    tk::EditLine(text, 5);
    con::TextAttr(0x07);
    tk::NumberRead number = tk::ReadNumber(text);
    // Input that is not a number beeps and closes the dialog. A valid number is shown in hex, and
    // any key but Esc (27) asks for another.
    if (!number.valid) {
      tk::Beep();
      tk::ShowBaseScreen();
      return;
    }
    con::GotoXY(6, 6);
    con::TextAttr(0x70);
    // Only the low 16 bits of the value are shown, padded and cut to the 5-column field.
    con::Write(tk::PadRight(HexText(static_cast<uint16_t>(number.value)), 5).substr(0, 5));
    if (tk::WaitKey().character == 27) {
      tk::ShowBaseScreen();
      return;
    }
  }
}

}  // namespace vxr
