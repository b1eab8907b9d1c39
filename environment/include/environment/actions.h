// What each menu item and accelerator does. Every action ends with the main
// screen shown again.
#pragma once
#include <string>
#include <cstdint>
#include <string_view>

namespace vxr {

// Starting another program; `started` false when it could not be started,
// with the DOS error of the start (2: not found, 5: not executable).
struct ProgramRun {
  bool started = false;
  int exit_status = 0;  // 100h plus the signal for a program ended by one
  int error = 0;
};
// `directory` (a DOS name, empty for this one) is the child's current
// directory; this program's own stays where it is.
ProgramRun StartProgram(std::string_view program, std::string_view command_line,
                        std::string_view directory = {});
// The command interpreter (COMSPEC) as a program name; its command line is
// "/c " and the command.
constexpr const char* kCommandInterpreter = "COMSPEC";
// Tests watch the starts through their own starter; null puts the loader back.
using ProgramStarter = ProgramRun (*)(std::string_view program, std::string_view command_line,
                                      std::string_view directory);
void SetProgramStarter(ProgramStarter starter);
// A program the author asked for that could not be started is named in a
// message box ("NO SE ENCUENTRA ICON.EXE"); true when it started.
bool TellIfNotStarted(std::string_view program, const ProgramRun& run);

// An outside editor on a project source, at `line` ("+N FILE") when above
// 0; a code page 850 source is edited as a UTF-8 copy (`Utf8CopyName`)
// that goes back only when changed and fully representable.
ProgramRun StartExternalEditor(std::string_view editor, const std::string& file, int32_t line);
std::string Utf8CopyName(const std::string& file);

// Help on a topic; returns at once while the help files are missing.
void RunHelp(std::string_view topic);

// Project files, processes and macros.
void EditFile(const std::string& name);
void EditLastEdited();  // beeps while nothing was edited
void EditNumberedProcess(int n);  // Alt-F1 ... Alt-F10, only an existing file
// The chosen file ("12.VXR"), empty on Esc, "##" when there is nothing to list.
std::string ChooseFromList(std::string_view kind);
void ListAndEdit(std::string_view kind);
void NewProcess();
void NewMacro();

// Window table and function-key texts.
void EditWindowTable();
void EditFunctionKeys();

// Compiling and test runs. Mask 20h compiles the changed sources, 0 all.
void CompileProject(uint8_t mask, bool wait);
// A source with exactly the archive attribute (changed, nothing else set).
bool HasChangedSources();
void RunTester(std::string_view word);
// Utilidades, "Publicar para Linux" (src/publish_menu.cpp).
enum class PublishTarget { kLinux, kWeb };
void PublishGame(PublishTarget target);
void EditTesterArguments();

// Tools.
void RunDosCommand();
void RunFontEditor();
void StartIcon();
void StartKey();
void StartPautas();
void BreakFliHeader();
void HexConverter();
void StartGrab();

// Setup.
void EditTesterMemory();
void ChooseCharacterSet();
void ChooseExternalEditor();
void ToggleEditor();
void StartVidsel();

}  // namespace vxr
