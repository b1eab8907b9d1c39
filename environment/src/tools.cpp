// The Utilidades and Setup dialogs: DOS command, font editor, FLI header,
// tester memory, character set and external editor.
#include <string>
#include <vector>

#include "environment/actions.h"
#include "environment/config.h"
#include "environment/startup.h"
#include "pc/bytes.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace vxr {
namespace {

namespace con = pc::console;
namespace dos = pc::dos;

// Not a FLI (AF11h) nor a FLC (AF12h) type word: "VX", the kit's own mark,
// which whatever plays the changed animations must accept.
constexpr uint16_t kBrokenFliType = 0x5856;
constexpr size_t kFliTypeOffset = 4;
constexpr size_t kExtraParagraphsOffset = 12;  // in the DOS executable header

void DialogBox(int width, std::string_view title) {
  con::TextAttr(0x70);
  tk::DrawFrame(5, 5, width, 3, tk::CurrentFrameStyle);
  con::GotoXY(6, 5);
  con::Write(title);
  con::GotoXY(6, 6);
}

void Tell(std::string_view message) {
  tk::ShowBaseScreen();
  tk::MessageBox(message);
}

// Writes two bytes at `offset` of an existing file, the rest untouched; a
// file too short to hold them is left as it is rather than lengthened.
bool PatchWord(const std::string& name, size_t offset, uint16_t value) {
  dos::File file;
  if (dos::Open(name, dos::Access::kUpdate, &file) != dos::kOk) return false;
  int64_t size = 0;
  if (file.Size(&size) != dos::kOk || size < static_cast<int64_t>(offset + 2)) return false;
  uint8_t bytes[2];
  pc::PutU16(bytes, value);
  bool done = file.Seek(static_cast<int64_t>(offset)) == dos::kOk && file.Write(bytes, 2) == dos::kOk;
  return file.Close() == dos::kOk && done;
}

}  // namespace

void RunDosCommand() {
  DialogBox(62, " EJECUTAR ");
  std::string text;
  tk::EditLine(text, 60, tk::FieldCase::kAsTyped);
  // Overwrite mode pads the field; the blanks are no part of the command.
  text.erase(text.find_last_not_of(' ') + 1);
  con::TextAttr(0x07);
  if (!text.empty()) {
    con::ClrScr();
    ProgramRun run = StartProgram(kCommandInterpreter, "/c " + text);
    tk::ResetIdle();
    SetEnvironmentPalette();
    if (!run.started) con::WriteLine("No se puede ejecutar el int\x82rprete de comandos.");
    con::WriteLine("Pulse una tecla para volver a VXR...");
    tk::FlushKeys();
    tk::WaitKey();
    tk::FlushKeys();
  }
  tk::ShowBaseScreen();
}

void RunFontEditor() {
  DialogBox(12, " SET ");
  std::string text;
  tk::EditLine(text, 10);
  tk::NumberRead number = tk::ReadNumber(text);
  if (number.valid && (number.value & 0xFFFF) != 0) {
    ProgramRun run = StartProgram("GLIFOS.EXE", text);
    SetEnvironmentPalette();
    tk::ResetIdle();
    LoadCharacterSet(Run().config.character_set_name.view());
    TellIfNotStarted("GLIFOS.EXE", run);
  }
  tk::ShowBaseScreen();
}

void BreakFliHeader() {
  DialogBox(12, " N# FLI ");
  std::string text;
  tk::EditLine(text, 10);
  const std::string file = "ADV\\" + text + ".FLI";
  if (!dos::FileExists(file)) {
    Tell(" FICHERO NO SE ENCUENTRA ");
    tk::ShowBaseScreen();
    return;
  }
  con::TextAttr(0x1F);
  con::GotoXY(6, 9);
  con::Write("FICHERO " + text + ".FLI VA A SER CORROMPIDO. \xA8" "ESTA SEGURO? [ ]");
  tk::CursorOn();
  con::GotoXY(con::WhereX() - 2, con::WhereY());
  uint8_t answer = tk::WaitKey().character;
  if (answer == 'S' || answer == 's') PatchWord(file, kFliTypeOffset, kBrokenFliType);
  tk::CursorOff();
  tk::ShowBaseScreen();
}

void EditTesterMemory() {
  const std::string tester = "ADV\\TESTER.EXE";
  std::vector<uint8_t> header;
  // Without a readable header there is no value to show or change.
  if (dos::ReadFile(tester, &header) != dos::kOk || header.size() < kExtraParagraphsOffset + 2) {
    Tell("VALOR INVALIDO");
    tk::ShowBaseScreen();
    return;
  }
  DialogBox(12, " PARRAFOS ");
  std::string text = std::to_string(pc::GetU16(header.data() + kExtraParagraphsOffset));
  tk::EditLine(text, 10);
  tk::NumberRead number = tk::ReadNumber(text);
  if (!number.valid) Tell("VALOR INVALIDO");
  else PatchWord(tester, kExtraParagraphsOffset, static_cast<uint16_t>(number.value));
  tk::ShowBaseScreen();
}

void ChooseCharacterSet() {
  DialogBox(20, " FICHERO ");
  std::string text(Run().config.character_set_name.view());
  tk::EditLine(text, 18);
  // The set is what gets loaded: its name (cut as VXR.CFG keeps it) plus
  // ".FNT", whatever extension was typed, so a run never starts on a set
  // that is not there.
  std::string set_name = text.substr(0, text.find('.')).substr(0, 8);
  if (set_name.empty() || !dos::FileExists(set_name + ".FNT")) {
    tk::ShowBaseScreen();
    tk::Beep();
    tk::MessageBox("NO SE ENCUENTRA FICHERO");
  } else {
    Run().config.character_set_name.Assign(set_name);
    LoadCharacterSet(set_name);
  }
  SaveConfiguration();
  tk::ShowBaseScreen();
}

void ChooseExternalEditor() {
  DialogBox(60, " EDITOR ");
  std::string text(Run().config.editor_program.view());
  tk::EditLine(text, 58, tk::FieldCase::kAsTyped);
  text.erase(text.find_last_not_of(' ') + 1);
  // Linux programs have no extension: a name that exists as typed is kept.
  if (text.find('.') == std::string::npos && !dos::FileExists(text)) text += ".EXE";
  Run().config.editor_program.Assign(text);
  if (!dos::FileExists(text)) {
    tk::ShowBaseScreen();
    Run().config.use_built_in_editor = 1;
    tk::MessageBox("NO SE ENCUENTRA EDITOR");
  }
  tk::ShowBaseScreen();
}

}  // namespace vxr
