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
#include "pc/machine.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"

namespace vxr {
namespace {

namespace con = pc::console;
namespace dos = pc::dos;

constexpr const char* kListFile = "VXK.TMP";
constexpr const char* kErrorFile = "ERROR.TMP";
constexpr const char* kWarningFile = "AVISOS.TMP";
constexpr size_t kVxkRecord = 98;
constexpr size_t kModo2Record = 85;

struct CompileError {
  std::string file;
  std::string message;
  int32_t line = 0;
};
CompileError g_error;
constexpr int kErrorRow = 24;

std::vector<std::string> Qualifying(std::string_view pattern, uint8_t mask) {
  std::vector<std::string> names;
  dos::FindData found;
  for (int e = dos::FindFirst(pattern, mask, &found); e == dos::kOk; e = dos::FindNext(&found)) {
    if ((found.attributes & (dos::kDirectory | dos::kVolumeLabel)) != 0) continue;
    if ((found.attributes & mask) == mask) names.push_back(found.name);
  }
  return names;
}

// The compiler's warnings of this compile (AVISOS.TMP, "FILE:LINE: text"
// lines appended by each of its runs): advice that changes no verdict.
std::vector<std::string> ReadWarnings() {
  std::vector<uint8_t> bytes;
  std::vector<std::string> lines;
  if (dos::ReadFile(kWarningFile, &bytes) != dos::kOk) return lines;
  std::string line;
  for (uint8_t b : bytes) {
    if (b == '\n') {
      if (!line.empty()) lines.push_back(line);
      line.clear();
    } else if (b != '\r') {
      line += static_cast<char>(b);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Row 24 holds what fits of the text: written through the console, a
// longer one would wrap onto the footer of row 25 (the whole text is in the
// editor's file, in AVISOS.TMP and in vxk's FILE:LINE: line from a shell).
// The cells are put straight into the row so that even the 80th leaves the
// cursor there.
void ShowRow24(uint8_t attribute, std::string text) {
  con::Window(1, 1, 80, 25);
  text.resize(pc::kTextColumns, ' ');
  uint8_t* row = pc::TextMemory() + (kErrorRow - 1) * pc::kTextColumns * 2;
  for (int c = 0; c < pc::kTextColumns; ++c) {
    row[c * 2] = static_cast<uint8_t>(text[c]);
    row[c * 2 + 1] = attribute;
  }
  con::GotoXY(pc::kTextColumns, kErrorRow);
  con::TextAttr(0x1F);
}

void ShowErrorLine() {
  std::string text = "Error en l\xA1nea " + std::to_string(g_error.line) + " : " + g_error.message;
  // A warning at the failing line says what is likely missing ("falta
  // done..."), which the record's message cannot.
  const std::string at = g_error.file + ":" + std::to_string(g_error.line) + ": ";
  for (const std::string& w : ReadWarnings())
    if (w.starts_with(at)) {
      text += "; " + w.substr(at.size());
      break;
    }
  ShowRow24(0x4E, text);
}

void ShowWarnings() {
  std::vector<std::string> warnings = ReadWarnings();
  if (warnings.empty()) return;
  std::string text = "Aviso: " + warnings[0];
  if (warnings.size() > 1) text = "(" + std::to_string(warnings.size()) + " avisos, en AVISOS.TMP) " + text;
  ShowRow24(0x70, text);
}

std::vector<uint8_t> TakeErrorFile() {
  std::vector<uint8_t> bytes;
  dos::ReadFile(kErrorFile, &bytes);
  dos::Delete(kErrorFile);
  return bytes;
}

// A phase ends with everything compiled, at an error in a source (the
// editor opens there), or with a compiler that did not finish: then no
// source counts as compiled, whatever its run left behind.
enum class Outcome { kCompiled, kSourceError, kUnfinished };

// Why a compile could not write, where the disk tells: nothing left on it,
// or the project (or its ADV) taking no new file.
std::string WhyNoWrite() {
  if (MeasureFreeSpace() < 4096) return ": DISCO LLENO";
  for (const char* probe : {kErrorFile, "ADV\\ERROR.TMP"}) {
    dos::StagedFile scratch;
    if (scratch.Create(probe) == dos::kAccessDenied) return ": DISCO PROTEGIDO";
  }
  return "";
}

Outcome Unfinished(const std::string& message) {
  dos::Delete(kErrorFile);  // whatever a broken run left is no verdict
  con::Window(1, 1, 80, 25);
  tk::ShowBaseScreen();
  tk::MessageBox(message);
  return Outcome::kUnfinished;
}

// The compiler's own account of its run, before its ERROR.TMP is read: a
// program that never started or was killed, or an exit status without a
// complete record, is not a compile.
Outcome Started(std::string_view program, const ProgramRun& run) {
  if (!run.started) {
    bool missing = run.error == dos::kFileNotFound || run.error == dos::kPathNotFound;
    return Unfinished((missing ? "NO SE ENCUENTRA " : "NO SE PUEDE EJECUTAR ") + std::string(program));
  }
  if (run.exit_status >= 0x100) return Unfinished(std::string(program) + " NO TERMINO: INTERRUMPIDO");
  return Outcome::kCompiled;
}

Outcome Incomplete(std::string_view program, const ProgramRun& run) {
  std::string why = WhyNoWrite();
  if (why.empty() && run.exit_status != 0) why = " (CODIGO " + std::to_string(run.exit_status) + ")";
  return Unfinished(std::string(program) + " NO TERMINO" + why);
}

Outcome StartCompiler(std::string_view program, const std::string& command_line, ProgramRun* run) {
  // A record left by an earlier run must not pass for this one's.
  dos::Delete(kErrorFile);
  *run = StartProgram(program, command_line);
  tk::ResetIdle();
  Outcome o = Started(program, *run);
  if (o != Outcome::kCompiled) return o;
  if (!dos::FileExists(kErrorFile) && run->exit_status != 0) return Incomplete(program, *run);
  return Outcome::kCompiled;
}

Outcome VxkPhase(std::string_view pattern, uint8_t mask) {
  std::vector<std::string> names = Qualifying(pattern, mask);
  std::string list;
  for (const std::string& name : names) list += name + "\r\n";
  if (dos::ReplaceFile(kListFile, list.data(), list.size()) != dos::kOk)
    return Unfinished(std::string("NO SE PUEDE CREAR ") + kListFile + WhyNoWrite());
  ProgramRun run;
  Outcome o = StartCompiler("VXK.EXE", std::to_string(names.size()) + " QTW", &run);
  if (o != Outcome::kCompiled) return o;
  if (!dos::FileExists(kErrorFile)) {
    for (const std::string& name : names) dos::SetAttributes(name, 0);
    return Outcome::kCompiled;
  }
  std::vector<uint8_t> bytes = TakeErrorFile();
  // The compiler makes an empty ERROR.TMP first and fills it at its end.
  if (bytes.size() < kVxkRecord) return Incomplete("VXK.EXE", run);
  Run().compile_failed = true;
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
  return Outcome::kSourceError;
}

Outcome DefinitionsPhase(uint8_t mask) {
  for (const std::string& name : Qualifying("*.DEF", mask)) {
    char letter = name[0] >= 'A' && name[0] <= 'Z' ? static_cast<char>(name[0] + 32) : name[0];
    ProgramRun run;
    Outcome o = StartCompiler("MODO2.OVR", std::string(1, letter) + " QTW", &run);
    if (o != Outcome::kCompiled) return o;
    if (!dos::FileExists(kErrorFile)) {
      dos::SetAttributes(name, 0);
      continue;
    }
    std::vector<uint8_t> bytes = TakeErrorFile();
    if (bytes.size() < kModo2Record) return Incomplete("MODO2.OVR", run);
    // The editor knows the definitions files by their upper-case names.
    dos::SetAttributes(name, mask);
    Run().compile_failed = true;
    pc::ByteReader r(bytes);
    pc::PString<80> message;
    message.Read(r);
    g_error = {name, message.str(), static_cast<int32_t>(r.U32())};
    ShowErrorLine();
    return Outcome::kSourceError;
  }
  return Outcome::kCompiled;
}

void EditAtError() {
  Run().compile_failed = false;
  const std::string& file = g_error.file;
  if (file.find(".VXR") != std::string::npos || file.find(".MAC") != std::string::npos)
    Run().last_edited = file.substr(0, 12);
  const Configuration& config = Run().config;
  std::string_view editor = config.use_built_in_editor ? "EDVXR.EXE" : config.editor_program.view();
  ProgramRun run =
      config.use_built_in_editor
          ? StartProgram(editor, file + " QTW " + std::to_string(static_cast<uint16_t>(g_error.line)))
          : StartExternalEditor(editor, file, g_error.line);
  tk::ResetIdle();
  TellIfNotStarted(editor, run);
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
  dos::Delete(kWarningFile);  // the compiler appends this compile's own
  con::TextAttr(0x70);
  tk::DrawFrame(30, 8, 20, 7, tk::CurrentFrameStyle);
  con::GotoXY(35, 8);
  con::Write(" COMPILAR ");
  con::Window(31, 9, 48, 13);
  con::ClrScr();
  con::Write("Macros.........");
  Outcome o = VxkPhase("*.MAC", mask);
  if (o == Outcome::kCompiled) {
    con::WriteLine("OK.");
    con::Write("Definiciones...");
    o = DefinitionsPhase(mask);
  }
  if (o == Outcome::kCompiled) {
    con::WriteLine("OK.");
    con::Write("Procesos.......");
    o = VxkPhase("*.VXR", mask);
  }
  if (o == Outcome::kSourceError) {
    con::Window(1, 1, 80, 25);
    EditAtError();
    return;
  }
  if (o == Outcome::kUnfinished) return;  // its box said why; nothing more counts
  con::WriteLine("OK.");
  con::WriteLine();
  con::WriteLine("     FICHEROS ");
  con::WriteLine("    COMPILADOS");
  tk::FlushKeys();
  if (wait) ShowWarnings();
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
  TellIfNotStarted("TESTER.EXE", run);
  LoadCharacterSet(Run().config.character_set_name.view());
  tk::ShowBaseScreen();
}

}  // namespace vxr
