#include "environment/startup.h"

#include <vector>

#include "environment/config.h"
#include "environment/mainscreen.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"

namespace vxr {
namespace {

namespace con = pc::console;

constexpr uint64_t kLowSpace = 1000000;
constexpr uint64_t kCompressedLowSpace = 1500000;
constexpr uint64_t kExpectedDrop = 35000;  // of the 40,960 zero bytes written
constexpr size_t kProbeBytes = 40960;
constexpr size_t kFontHeader = 16;

uint64_t RealFreeSpace() { return pc::dos::FreeSpace(); }
FreeSpaceProbe g_free_space = RealFreeSpace;

// FatalError loads NORMAL itself; a broken NORMAL.FNT must not lead back here.
bool g_in_fatal_error = false;

// The original refused the 8086 and 80186; every Linux processor is newer.
bool ProcessorIs286OrBetter() { return true; }

void WritableDirectoryTest() {
  pc::dos::File file;
  if (pc::dos::Create("VXR.TMP", &file) != pc::dos::kOk) {
    WarningPanel(Panel::kNotWritable);
  } else {
    file.Close();
    pc::dos::Delete("VXR.TMP");
  }
  con::GotoXY(1, con::WhereY() > 1 ? con::WhereY() - 1 : 1);
}

void ChooseTempPrefix() {
  std::string prefix = pc::dos::GetEnv("TEMP").substr(0, 128);
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  pc::dos::File file;
  if (pc::dos::Create(prefix + "VXR.$$$", &file) != pc::dos::kOk) {
    prefix.clear();
  } else {
    file.Close();
    pc::dos::Delete(prefix + "VXR.$$$");
  }
  Run().temp_prefix = prefix;
}

void SetUpVideo() {
  // The 400-scan-line request that preceded mode 3 changes nothing on a VGA
  // and is not made.
  pc::SetVideoMode(3);
  SetEnvironmentPalette();
  tk::CursorOff();
  con::TextAttr(0x07);
}

// The probe is written where the space is measured, the current directory:
// under TEMP on another file system (on Linux, /tmp by default) it would never
// lower the measured space, and every nearly full disk would look compressed.
void CompressedDiskTest() {
  const std::string name = "VXR.$$$";
  uint64_t before = g_free_space();
  pc::dos::File file;
  bool written = false;
  if (pc::dos::Create(name, &file) == pc::dos::kOk) {
    std::vector<uint8_t> zeros(kProbeBytes, 0);
    written = file.Write(zeros.data(), zeros.size()) == pc::dos::kOk;
    written = file.Close() == pc::dos::kOk && written;
  }
  uint64_t after = g_free_space();
  uint64_t drop = before > after ? before - after : 0;
  // Gone before the panel, which may end the run.
  pc::dos::Delete(name);
  // A probe that could not be written measured nothing.
  if (written && drop < kExpectedDrop && after < kCompressedLowSpace)
    WarningPanel(Panel::kCompressedDisk);
}

void EndTheRun() {
  Configuration& config = Run().config;
  config.run_count = static_cast<uint8_t>(config.run_count + 1);
  SaveConfiguration();
  LoadCharacterSet("NORMAL");
  tk::CursorOn();
  con::TextAttr(0x07);
  con::ClrScr();
  pc::SetVideoMode(3);
  con::TextAttr(0x07);
  if (config.run_count % 15 == 0) {
    con::WriteLine();
    con::WriteLine("NO OLVIDE GRABAR LA BASE DE DATOS EN DISQUETE PERIODICAMENTE.");
  }
}

}  // namespace

std::string_view FatalMessage(int code) {
  switch (code) {
    case 1: return "Imposible grabar fichero de configuaci\xA2n. \xA8" "Disco lleno?";
    case 2: return "No se encuentra juego de caracteres.";
    case 3: return "Se requiere 286 o superior.";
    default: return "";
  }
}

void FatalError(int code) {
  con::Window(1, 1, 80, 25);
  con::TextAttr(0x07);
  con::ClrScr();
  if (!g_in_fatal_error) {
    g_in_fatal_error = true;
    LoadCharacterSet("NORMAL");
  }
  con::Write("Error: ");
  con::WriteLine(FatalMessage(code));
  throw EndOfRun{code};
}

void LoadCharacterSet(std::string_view name) {
  const std::string file_name = std::string(name) + ".FNT";
  pc::dos::File file;
  if (pc::dos::Open(file_name, pc::dos::Access::kRead, &file) != pc::dos::kOk) {
    if (name == "NORMAL" || g_in_fatal_error) return;
    FatalError(2);
  }
  int64_t size = -1;
  if (file.Size(&size) != pc::dos::kOk) size = -1;
  std::vector<uint8_t> patterns(pc::kFontBytes);
  bool good = size == static_cast<int64_t>(kCharacterSetBytes) && file.Seek(kFontHeader) == 0 &&
              file.ReadExact(patterns.data(), patterns.size()) == pc::dos::kOk;
  file.Close();
  if (good) {
    pc::LoadUserFont(patterns.data(), 0, 256);
    tk::CursorOff();
    return;
  }
  tk::Beep();
  if (g_in_fatal_error) return;
  // "Normal" in mixed case is the fallback itself: failing again would go
  // round for ever, so a malformed NORMAL.FNT ends the run.
  if (name == "Normal") FatalError(2);
  LoadCharacterSet("Normal");
}

void SetEnvironmentPalette() {
  tk::SetDacColour(1, 0, 0, 20);
  tk::SetDacColour(3, 0, 30, 40);
}

void SetFreeSpaceProbe(FreeSpaceProbe probe) { g_free_space = probe ? probe : RealFreeSpace; }
uint64_t MeasureFreeSpace() { return g_free_space(); }

int RunEnvironment() {
  g_in_fatal_error = false;
  Run() = RunState{};
  ResetSaverSequence();
  try {
    tk::StartToolkit();
    WritableDirectoryTest();
    if (!ProcessorIs286OrBetter()) FatalError(3);
    tk::SetIdleHook(ScreenSaver);
    Run().last_edited.clear();
    ChooseTempPrefix();
    SetUpVideo();
    LoadConfiguration();
    tk::InsertMode = true;
    if (g_free_space() < kLowSpace) WarningPanel(Panel::kLowSpace);
    CompressedDiskTest();
    LoadCharacterSet(Run().config.character_set_name.view());
    MainLoop();
    EndTheRun();
    return 0;
  } catch (const EndOfRun& end) {
    return end.exit_code;
  }
}

}  // namespace vxr
