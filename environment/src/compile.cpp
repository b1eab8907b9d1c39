// The compile driver: macros, definitions and processes in three phases,
// each source marked as changed by its archive attribute, the compilers'
// verdicts read back from ERROR.TMP.
//
// ERROR.TMP from VXK.EXE, 98 bytes:      ERROR.TMP from MODO2.OVR, 85 bytes:
//    0  13  file name (length, 12)          0  81  message (length, 80)
//   13  81  message (length, 80)           81   4  line, signed 32-bit
//   94   4  line, signed 32-bit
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

namespace vxr {
namespace {

namespace con = pc::console;
namespace dos = pc::dos;

constexpr const char* kListFile = "VXK.TMP";
constexpr const char* kErrorFile = "ERROR.TMP";

struct CompileError {
  std::string file;
  std::string message;
  int32_t line = 0;
};
CompileError g_error;

std::vector<std::string> Qualifying(std::string_view pattern, uint8_t mask) {
  std::vector<std::string> names;
  dos::FindData found;
  for (int e = dos::FindFirst(pattern, mask, &found); e == dos::kOk; e = dos::FindNext(&found)) {
    if ((found.attributes & (dos::kDirectory | dos::kVolumeLabel)) != 0) continue;
    if ((found.attributes & mask) == mask) names.push_back(found.name);
  }
  return names;
}

void ShowErrorLine() {
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x4E);
  con::GotoXY(1, 24);
  con::Write("Error en l\xA1nea " + std::to_string(g_error.line) + " : " + g_error.message);
  con::ClrEol();
  con::TextAttr(0x1F);
}

std::vector<uint8_t> TakeErrorFile() {
  std::vector<uint8_t> bytes;
  dos::ReadFile(kErrorFile, &bytes);
  dos::Delete(kErrorFile);
  return bytes;
}

// True when the phase stopped at an error.
bool VxkPhase(std::string_view pattern, uint8_t mask) {
  std::vector<std::string> names = Qualifying(pattern, mask);
  std::string list;
  for (const std::string& name : names) list += name + "\r\n";
  dos::ReplaceFile(kListFile, list.data(), list.size());
  StartProgram("VXK.EXE", std::to_string(names.size()) + " QTW");
  tk::ResetIdle();
  if (!dos::FileExists(kErrorFile)) {
    for (const std::string& name : names) dos::SetAttributes(name, 0);
    return false;
  }
  Run().compile_failed = true;
  std::vector<uint8_t> bytes = TakeErrorFile();
  pc::ByteReader r(bytes);
  pc::PString<12> file;
  pc::PString<80> message;
  file.Read(r);
  message.Read(r);
  g_error = {file.str(), message.str(), static_cast<int32_t>(r.U32())};
  // The names before the failing one compiled; an error in the constants
  // stops everything before any of them counts.
  if (g_error.file != "C.DAT") {
    for (const std::string& name : names) {
      if (name == g_error.file) break;
      dos::SetAttributes(name, 0);
    }
  }
  ShowErrorLine();
  return true;
}

bool DefinitionsPhase(uint8_t mask) {
  for (const std::string& name : Qualifying("*.DEF", mask)) {
    char letter = name[0] >= 'A' && name[0] <= 'Z' ? static_cast<char>(name[0] + 32) : name[0];
    StartProgram("MODO2.OVR", std::string(1, letter) + " QTW");
    tk::ResetIdle();
    if (!dos::FileExists(kErrorFile)) {
      dos::SetAttributes(name, 0);
      continue;
    }
    // The editor knows the definitions files by their upper-case names.
    dos::SetAttributes(name, mask);
    Run().compile_failed = true;
    std::vector<uint8_t> bytes = TakeErrorFile();
    pc::ByteReader r(bytes);
    pc::PString<80> message;
    message.Read(r);
    g_error = {name, message.str(), static_cast<int32_t>(r.U32())};
    ShowErrorLine();
    return true;
  }
  return false;
}

void EditAtError() {
  Run().compile_failed = false;
  const std::string& file = g_error.file;
  if (file.find(".VXR") != std::string::npos || file.find(".MAC") != std::string::npos)
    Run().last_edited = file.substr(0, 12);
  const Configuration& config = Run().config;
  if (config.use_built_in_editor)
    StartProgram("EDVXR.EXE", file + " QTW " + std::to_string(static_cast<uint16_t>(g_error.line)));
  else
    StartProgram(config.editor_program.view(), file);
  tk::ResetIdle();
  tk::ShowBaseScreen();
}

}  // namespace

bool HasChangedSources() {
  for (const char* pattern : {"*.VXR", "*.DEF", "*.MAC"}) {
    dos::FindData found;
    uint8_t all = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;
    for (int e = dos::FindFirst(pattern, all, &found); e == dos::kOk; e = dos::FindNext(&found))
      if (found.attributes == dos::kArchive) return true;
  }
  return false;
}

void CompileProject(uint8_t mask, bool wait) {
  Run().compile_failed = false;
  con::TextAttr(0x70);
  tk::DrawFrame(30, 8, 20, 7, tk::CurrentFrameStyle);
  con::GotoXY(35, 8);
  con::Write(" COMPILAR ");
  con::Window(31, 9, 48, 13);
  con::ClrScr();
  con::Write("Macros.........");
  bool failed = VxkPhase("*.MAC", mask);
  if (!failed) {
    con::WriteLine("OK.");
    con::Write("Definiciones...");
    failed = DefinitionsPhase(mask);
  }
  if (!failed) {
    con::WriteLine("OK.");
    con::Write("Procesos.......");
    failed = VxkPhase("*.VXR", mask);
  }
  if (failed) {
    con::Window(1, 1, 80, 25);
    EditAtError();
    return;
  }
  con::WriteLine("OK.");
  con::WriteLine();
  con::WriteLine("     FICHEROS ");
  con::WriteLine("    COMPILADOS");
  tk::FlushKeys();
  if (wait) {
    tk::WaitKey();
    tk::FlushKeys();  // a second flush with nothing between would find nothing
  }
  tk::ShowBaseScreen();
  con::Window(1, 1, 80, 25);
}



// A test run compiles what changed first, and does not start on sources that
// did not compile.
void RunTester(std::string_view word) {
  if (HasChangedSources()) {
    CompileProject(0x20, false);
    if (HasChangedSources()) {
      tk::ShowBaseScreen();
      return;
    }
  }
  con::TextAttr(0x07);
  con::ClrScr();
  ProgramRun run = StartProgram("TESTER.EXE",
                                std::string(Run().config.tester_arguments.view()) + std::string(word),
                                "ADV");
  SetEnvironmentPalette();
  tk::ResetIdle();
  if (run.started && run.exit_status != 0) tk::WaitKey();
  LoadCharacterSet(Run().config.character_set_name.view());
  tk::ShowBaseScreen();
}

}  // namespace vxr
