// Utilidades, "Publicar para Linux" and "Publicar en la web": the game's
// title, its short name and the directory of the archive (or of the page),
// asked in three boxes of the environment's usual kind; the project is
// compiled first when a source changed, as before a test run.
#include <string>

#include "environment/actions.h"
#include "environment/game_settings.h"
#include "environment/publish.h"
#include "pc/console.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"

namespace vxr {
namespace {

namespace con = pc::console;

constexpr uint8_t kEsc = 27;
constexpr size_t kBoxText = 60;  // the longest line a message box shows well

// One field in a box at row 5; false when the author left it with Esc.
bool AskField(int width, std::string_view title, std::string& text, int maximum) {
  tk::ShowBaseScreen();
  con::TextAttr(0x70);
  tk::DrawFrame(5, 5, width, 3, tk::CurrentFrameStyle);
  con::GotoXY(6, 5);
  con::Write(title);
  con::GotoXY(6, 6);
  tk::CursorOn();
  uint8_t key = tk::EditLine(text, maximum, tk::FieldCase::kAsTyped);
  tk::CursorOff();
  // Overwrite mode pads the field; the blanks are no part of the text.
  text.erase(text.find_last_not_of(' ') + 1);
  return key != kEsc;
}

}  // namespace

void PublishGame(PublishTarget target) {
  if (HasChangedSources()) {
    CompileProject(0x20, false);
    if (HasChangedSources()) {
      tk::ShowBaseScreen();
      return;
    }
  }
  GameSettings settings = LoadGameSettings(kGameSettingsFile, pc::dos::CurrentDirectoryName());
  std::string title = settings.title, name = settings.short_name, where = ".";
  if (!AskField(62, " TITULO DEL JUEGO ", title, static_cast<int>(kTitleChars)) ||
      !AskField(34, " NOMBRE CORTO ", name, static_cast<int>(kShortNameChars)) ||
      !AskField(62, target == PublishTarget::kWeb ? " DIRECTORIO DE LA PAGINA " : " DIRECTORIO DEL ARCHIVO ", where, 60)) {
    tk::ShowBaseScreen();
    return;
  }
  if (!title.empty()) settings.title = CleanTitle(title);
  if (!name.empty()) settings.short_name = ShortNameFrom(name);
  if (where.empty()) where = ".";
  tk::ShowBaseScreen();
  if (SaveGameSettings(kGameSettingsFile, settings) != pc::dos::kOk) {
    tk::MessageBox("NO SE PUEDE ESCRIBIR JUEGO.CFG");
    tk::ShowBaseScreen();
    return;
  }
  con::TextAttr(0x1F);
  con::GotoXY(6, 9);
  con::Write("PUBLICANDO " + settings.short_name + "...");
  const bool web = target == PublishTarget::kWeb;
  PublishReport report = web ? PublishForWeb(pc::cp850::ToUtf8(where), pc::exec::InstallDirectory())
                             : PublishForLinux(pc::cp850::ToUtf8(where), pc::exec::InstallDirectory());
  tk::ShowBaseScreen();
  std::string shown = report.message;
  if (report.error == 0) {
    shown = web ? "PUBLICADO: index.html y " : "PUBLICADO: ";
    shown.append(settings.short_name).append(web ? "-web.zip" : "-linux.tar.gz");
  }
  if (shown.size() > kBoxText) {
    shown.resize(kBoxText - 3);
    shown.append("...");
  }
  tk::MessageBox(shown);
  tk::ShowBaseScreen();
}

}  // namespace vxr
