// TESTER: plays the compiled adventure of ADV. Started by the environment
// with ADV as current directory (F5, Test menu); from a shell, in ADV or in
// the project directory. Words: a walkthrough file to play, "/S" for a run
// without screen that prints the transcript, "/SEMILLA n" for the seed of
// the game's chance (chance.h), and the environment's mode words QTW / WTQ.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "adventure.h"
#include "chance.h"
#include "check.h"
#include "compiled.h"
#include "diagscreen.h"
#include "environment/game_settings.h"
#include "game.h"
#include "pc/beside.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "pc/plain.h"
#include "pc/shell.h"

namespace {

constexpr pc::shell::Help kHelp{"tester",
    "Uso: tester [recorrido] [/S] [/SEMILLA n] [QTW | WTQ]\n"
    "Juega la aventura compilada en ADV (en el directorio actual o debajo de él).\n"
    "  recorrido   juega las órdenes del fichero y comprueba sus líneas ? y !\n"
    "  /S          sin pantalla: imprime el texto del juego; sin recorrido se juega\n"
    "              en texto llano, una orden por línea de la entrada (también\n"
    "              --texto, y siempre que la entrada no sea un terminal)\n"
    "  /SEMILLA n  el azar empieza en n (0-4294967295): la partida se repite;\n"
    "              sin ella cada partida es distinta y un recorrido usa 12345\n"
    "  --ventana   en una ventana (SDL2) donde hay escritorio\n"
    "  QTW         diagnósticos: revisa la base de datos antes de jugar\n"
    "  WTQ         paso a paso: muestra cada instrucción antes de ejecutarla\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: tester [walkthrough] [/S] [/SEMILLA n] [QTW | WTQ]\n"
    "Plays the compiled adventure in ADV (in the current directory or below it).\n"
    "  walkthrough plays the file's orders and checks its ? and ! lines\n"
    "  /S          without a screen: prints the game's text; without a walkthrough\n"
    "              plays in plain text, one order per input line (also --text,\n"
    "              and whenever the input is not a terminal)\n"
    "  /SEMILLA n  chance starts from seed n (0-4294967295): the game repeats;\n"
    "              without it every game differs and a walkthrough uses 12345\n"
    "  --window    in a window (SDL2) where there is a desktop\n"
    "  QTW         diagnostics: checks the database before play\n"
    "  WTQ         step by step: shows each instruction before it runs\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

// Started by a kit program, the runtime shares that program's screen.
bool attached = false;
// Plain-text play: what is not the game's text goes to standard error.
bool plain = false;

// The words that ask for a run without a screen, and for the window.
bool NoScreenWord(const std::string& up) {
  return up == "/S" || up == "-S" || up == "--TEXTO" || up == "--TEXT";
}
bool WindowWord(const std::string& up) { return up == "--VENTANA" || up == "--WINDOW"; }

// A published game: the runtime, under the game's name, beside JUEGO.CFG
// and the game's ADV, wherever the player unpacked it. It plays that ADV
// from any current directory, and writes only in the player's data
// directory, since the game's folder may be read-only.
struct Published {
  bool found = false;
  std::string folder;  // the runtime's own directory (Linux path)
  vxr::GameSettings settings;
};

Published FindPublishedGame() {
  Published p;
  p.folder = pc::exec::InstallDirectory();
  uint8_t attributes = 0;
  if (p.folder.empty() || !pc::dos::FileExists(p.folder + "/" + vxr::kGameSettingsFile) ||
      pc::dos::GetAttributes(p.folder + "/ADV", &attributes) != pc::dos::kOk ||
      !(attributes & pc::dos::kDirectory))
    return p;
  p.found = true;
  p.settings = vxr::LoadGameSettings(p.folder + "/" + vxr::kGameSettingsFile, "");
  return p;
}

// A message the player must see before the run ends: on the machine's
// screen (the environment waits for a key after a failed run), or printed.
void Report(const std::string& text) {
  // Started from a shell the runtime owns the terminal: the message goes to
  // the terminal once it is restored, where the author still reads it.
  if (pc::HaveMachine() && !attached) pc::StopMachine();
  if (plain) {
    pc::FlushOut();
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      pc::shell::ErrorLine(line);
      start = end + 1;
    }
  } else if (pc::HaveMachine()) {
    uint8_t* cells = pc::TextMemory();
    int rows = 1, col = 0;
    for (char ch : text) {
      if (ch == '\n' || ++col > pc::kTextColumns) {
        ++rows;
        col = ch == '\n' ? 0 : 1;
      }
    }
    int row = std::max(0, pc::kTextRows - std::max(rows, 2));
    const int first = row;
    col = 0;
    for (int c = 0; c < pc::kTextColumns * (pc::kTextRows - first); ++c) {
      cells[(row * pc::kTextColumns + c) * 2] = ' ';
      cells[(row * pc::kTextColumns + c) * 2 + 1] = 0x4E;
    }
    for (size_t i = 0; i < text.size() && row < pc::kTextRows; ++i) {
      char ch = text[i];
      if (ch == '\r') continue;
      if (ch == '\n' || col >= pc::kTextColumns) {
        ++row;
        col = 0;
        if (ch == '\n') continue;
        if (row >= pc::kTextRows) break;
      }
      cells[(row * pc::kTextColumns + col) * 2] = static_cast<uint8_t>(ch);
      cells[(row * pc::kTextColumns + col) * 2 + 1] = 0x4E;
      ++col;
    }
    pc::SetCursorPosition(pc::kTextRows - 1, pc::kTextColumns - 1);
    pc::Idle();
  } else {
    pc::Out(text);
    pc::Out("\n");
    pc::FlushOut();
  }
}

// The walkthrough as the author knows it: its name on disk, seen from the
// project directory. Typed in vxr's argument line (which lowers it) and run
// from ADV, "..\\roto.rec" is ROTO.REC.
std::string ShownWalkName(const std::string& name, bool in_adv) {
  std::string path;
  if (pc::dos::Resolve(name, true, &path) == pc::dos::kOk) {
    std::string cp;
    pc::cp850::FromUtf8(path, &cp);
    path = cp;
  } else {
    path = name;
  }
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  if (in_adv && !path.empty() && path[0] != '/')
    path = path.rfind("../", 0) == 0 ? path.substr(3) : "ADV/" + path;
  return path;
}

// "1 orden", "3 órdenes".
std::string Count(size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + rt::Cp(n == 1 ? one : many);
}

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  std::vector<std::string> words = pc::dos::CommandWords(argc, argv);
  std::optional<uint32_t> seed;
  const std::string seed_error = rt::TakeSeedWords(&words, &seed);
  std::string walk_name;
  bool script = false;
  bool diagnostics = false;
  bool stepper = false;
  for (const std::string& w : words) {
    std::string up = pc::cp850::DosUpper(w);
    if (up == "QTW") {
      diagnostics = true;
      continue;
    }
    if (up == "WTQ") {
      stepper = true;
      continue;
    }
    if (NoScreenWord(up)) {
      script = true;
      continue;
    }
    if (WindowWord(up)) {
      pc::PreferWindow();
      continue;
    }
    if (walk_name.empty()) walk_name = w;
  }

  // The database is in ADV: the current directory when the environment
  // starts the runtime, or below it when an author runs it in the project.
  std::string save_dir = "..";
  uint8_t attributes = 0;
  if (!pc::dos::FileExists("R.XMP") && pc::dos::GetAttributes("ADV", &attributes) == pc::dos::kOk &&
      (attributes & pc::dos::kDirectory)) {
    save_dir = "";
  }
  rt::Walkthrough walk;
  std::string walk_error;
  if (!walk_name.empty()) {
    std::string name = walk_name;
    if (!pc::dos::FileExists(name) && !save_dir.empty() && pc::dos::FileExists(save_dir + "\\" + name))
      name = save_dir + "\\" + name;
    walk_error = rt::LoadWalkthrough(name, &walk, ShownWalkName(name, !save_dir.empty()));
  }
  // The window shows the game's title: a published game's, or the project's.
  const Published published = FindPublishedGame();
  if (published.found) {
    pc::SetWindowTitle(published.settings.title);
  } else if (std::string cfg = (save_dir.empty() ? "" : save_dir + "\\") + vxr::kGameSettingsFile;
             pc::dos::FileExists(cfg)) {
    pc::SetWindowTitle(vxr::LoadGameSettings(cfg, "").title);
  }
  if (published.found) {
    pc::dos::ChangeDirectory(published.folder + "/ADV");
    int error = pc::dos::UserDataDirectory(published.settings.short_name, &save_dir);
    if (error != pc::dos::kOk) {
      // Play goes on; a save then says it could not be made.
      std::string shown;
      pc::cp850::FromUtf8(save_dir, &shown);
      pc::shell::ErrorLine(rt::Cp("No se pueden guardar partidas en ") + shown + " (error " +
                           std::to_string(error) + rt::Cp("): se juega sin guardar."));
    }
  } else if (save_dir.empty()) {
    pc::dos::ChangeDirectory("ADV");
    save_dir = "..";
  }

  // Started by the environment the runtime always plays on its screen (its
  // standard output is that screen too). From a shell a walkthrough, or /S,
  // is a check: it prints, it does not draw. Without a walkthrough, where no
  // usable screen is (a pipe, a dumb or small terminal) or /S asks, the game
  // is played in plain text.
  const pc::plain::Screen screen = pc::plain::ScreenFor();
  if (walk_name.empty() && screen != pc::plain::Screen::kInherited && (script || screen == pc::plain::Screen::kNone)) {
    script = true;
  } else if (pc::StartMachine()) {
    attached = pc::ErrorsToSink();
    if (attached) {
      script = false;
    } else if (script || !walk_name.empty()) {
      pc::StopMachine();
      script = true;
    }
  } else {
    script = true;
  }
  if (!seed_error.empty()) {
    Report(seed_error);
    return 1;
  }
  if (!walk_error.empty()) {
    Report(walk_error);
    return 1;
  }
  plain = script && walk_name.empty();

  // A database its sources no longer give (sources changed since, or a
  // compile killed half way) is never played as if it were the adventure.
  if (std::string stale = rt::NotCompiledReport(rt::UncompiledSources(save_dir)); !stale.empty()) {
    if (diagnostics && !script) {
      rt::ShowFindings({stale}, false);
    } else {
      Report(stale);
    }
    return 1;
  }

  static rt::Database db;
  std::string error;
  if (diagnostics) {
    bool playable = false;
    std::vector<std::string> findings = rt::DiagnoseDirectory(&db, pc::exec::InstallDirectory(), &playable);
    if (script) {
      for (const std::string& f : findings) pc::Out(f + "\n");
      pc::FlushOut();
      if (!playable) return 1;
    } else if (!rt::ShowFindings(findings, playable)) {
      return playable ? 0 : 1;
    }
  } else {
    error = rt::LoadDatabase(&db, pc::exec::InstallDirectory());
  }
  if (!error.empty()) {
    Report("No se puede jugar la aventura: " + error);
    return 1;
  }
  rt::Game game(&db, save_dir);
  game.SetHeadless(script);
  game.SetDiagnostics(diagnostics);
  game.SetStepper(stepper);
  if (!walk_name.empty()) game.UseWalkthrough(&walk, !script);
  game.SetPlainText(plain);
  if (seed) game.SetSeed(*seed);
  // A frontend that shows the text beside the screen (the web page) reads it.
  pc::ShareTranscript(&game.screen().transcript);
  int status = game.Play();
  pc::ShareTranscript(nullptr);
  if (plain) {
    game.PlainFlush();
    const std::string& t = game.screen().transcript;
    if (!t.empty() && t.back() != '\n') pc::plain::Write("\n");
  } else if (script) {
    const std::string& t = game.screen().transcript;
    pc::Out(t);
    // Where the messages below land on the same terminal or file, they start
    // a line of their own, not after the game's last "¿Otra vez? no"; a
    // transcript kept apart stays as the game wrote it.
    if (!t.empty() && t.back() != '\n' && pc::shell::OutputIsErrors()) pc::Out("\n");
    pc::FlushOut();
  }
  if (!game.media().notes.empty()) {
    std::string notes;
    for (const std::string& n : game.media().notes) notes += (notes.empty() ? "" : "\n") + ("Aviso: " + n);
    Report(notes);
  }
  if (!game.error().empty()) Report(game.error());
  if (!game.failure().empty()) Report(game.failure());
  // A check from a shell says it passed, not only by its exit code.
  if (script && !walk_name.empty() && status == 0 && game.failure().empty() && game.error().empty()) {
    size_t orders = 0, checks = 0;
    for (const rt::Walkthrough::Line& l : walk.lines) (l.kind == 'o' ? orders : checks) += 1;
    pc::FlushOut();
    pc::shell::ErrorLine(rt::Cp("Recorrido cumplido: ") + Count(orders, "orden", "órdenes") + ", " +
                         Count(checks, "comprobación", "comprobaciones"));
  }
  if (pc::HaveMachine() && status == 0) pc::SetCursorType(0x0607);
  return status;
}
