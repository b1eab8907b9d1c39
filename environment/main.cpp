// vxr: the authoring environment. "vxr --new DIR" lays out a new project.
#include <algorithm>
#include <string>
#include <vector>

#include "environment/game_settings.h"
#include "environment/newproject.h"
#include "environment/publish.h"
#include "environment/startup.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "pc/shell.h"

namespace {

// What the run left on the screen above the cursor (the closing reminder, a
// fatal error, "OK. VXR abortado."): on DOS it stayed in view after the exit,
// so it is written to the real terminal once the machine's screen is gone.
std::vector<std::string> ClosingText() {
  int row0 = 0, column0 = 0;
  pc::CursorPosition(&row0, &column0);
  std::vector<std::string> lines;
  for (int row = 0; row < row0; ++row) {
    const uint8_t* cells = pc::TextMemory() + row * pc::kTextColumns * 2;
    std::string line;
    for (int c = 0; c < pc::kTextColumns; ++c) line.push_back(static_cast<char>(cells[c * 2]));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\0')) line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A word the author can paste into a shell as it is.
std::string ShellWord(const std::string& word) {
  if (!word.empty() && word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_-./+,:@%") == std::string::npos)
    return word;
  std::string quoted = "'";
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// "vxr" when the shell found it on PATH; otherwise the path that starts this
// very program, which still holds after the cd.
std::string VxrCommand(const char* invoked_as) {
  std::string name = invoked_as != nullptr ? invoked_as : "vxr";
  if (name.find('/') == std::string::npos) return "vxr";
  return ShellWord(pc::exec::InstallDirectory() + "/vxr");
}

int NewProjectCommand(const std::string& directory, const char* invoked_as) {
  vxr::NewProjectReport report = vxr::NewProject(directory, pc::exec::InstallDirectory());
  // The kit's DOS names (ADV\\V.DAT) as the Linux paths the author types.
  for (std::string name : report.copied) {
    std::replace(name.begin(), name.end(), '\\', '/');
    pc::OutLine(directory + "/" + name);
  }
  if (report.error != pc::dos::kOk) {
    // The file it stopped at, as the author would type it, and why; what
    // was made before it is gone again.
    std::string where = directory;
    if (!report.failed.empty()) {
      std::string failed = report.failed;
      std::replace(failed.begin(), failed.end(), '\\', '/');
      where = failed.front() == '/' ? failed : directory + "/" + failed;
    }
    pc::OutLine("Error " + std::to_string(report.error) + " al crear " + where + ": " + report.cause);
    pc::OutLine("No se ha creado el proyecto " + directory + ".");
    return report.error;
  }
  pc::OutLine("Proyecto creado en " + directory + ".");
  // The next step, so a newcomer is not left at the prompt wondering.
  pc::OutLine("Para empezar:  cd " + ShellWord(directory));
  pc::OutLine("               " + VxrCommand(invoked_as) + "    (F9 compila, F5 juega)");
  return 0;
}

// The project's game as a Linux folder in an archive and as a web page,
// from a shell. A kit without the web runtime still publishes for Linux:
// the missing page is said on stderr and the status is 0, since what the
// kit can make was made.
int PublishCommand(const std::string& directory) {
  vxr::PublishReport report = vxr::PublishForLinux(directory, pc::exec::InstallDirectory());
  if (report.error != 0) {
    pc::shell::ErrorLine("vxr: " + report.message);
    return 1;
  }
  pc::OutLine(report.message);
  vxr::PublishReport page = vxr::PublishForWeb(directory, pc::exec::InstallDirectory());
  if (page.error != 0) {
    pc::shell::ErrorLine("vxr: " + page.message);
    return page.unavailable ? 0 : 1;
  }
  pc::OutLine(page.message);
  return 0;
}

}  // namespace

namespace {

constexpr pc::shell::Help kHelp{"vxr",
    "Uso: vxr\n"
    "       vxr --new DIRECTORIO\n"
    "       vxr --publicar DIRECTORIO\n"
    "El entorno de autor de VXR: menús, ficheros del proyecto, compilación y pruebas\n"
    "de una aventura. Se arranca en el directorio del proyecto.\n"
    "  --new DIR   crea el proyecto DIR con los datos del kit y la aventura de ejemplo\n"
    "  --publicar DIR  escribe DIR/NOMBRE-linux.tar.gz: el juego del proyecto, que se\n"
    "              juega en Linux sin el kit (también --publish); y para la web,\n"
    "              DIR/index.html, una página que lo lleva todo, y DIR/NOMBRE-web.zip\n"
    "  --help      muestra esta ayuda\n"
    "  --version   muestra la versión\n",
    "Usage: vxr\n"
    "       vxr --new DIRECTORY\n"
    "       vxr --publish DIRECTORY\n"
    "The VXR authoring environment: menus, project files, compiling and testing an\n"
    "adventure. Start it in the project's directory.\n"
    "  --new DIR   lays out project DIR with the kit's data and the example adventure\n"
    "  --publish DIR  writes DIR/NAME-linux.tar.gz: the project's game, played on\n"
    "              Linux without the kit (also --publicar); and for the web,\n"
    "              DIR/index.html, one self-contained page, and DIR/NAME-web.zip\n"
    "  --help      shows this help\n"
    "  --version   shows the version\n"};

}  // namespace

int main(int argc, char** argv) {
  if (int code = 0; pc::shell::InfoOption(argc, argv, kHelp, &code)) return code;
  std::vector<std::string> words = pc::dos::CommandWords(argc, argv);
  if (!words.empty() && words[0] == "--new") {
    if (words.size() < 2) {
      pc::OutLine("Uso: vxr --new DIRECTORIO");
      return 1;
    }
    return NewProjectCommand(words[1], argc > 0 ? argv[0] : nullptr);
  }
  // The directory is a Linux path as typed (UTF-8, spaces and all).
  if (argc >= 2 && (std::string_view(argv[1]) == "--publicar" || std::string_view(argv[1]) == "--publish")) {
    if (argc != 3 || argv[2][0] == '\0') {
      pc::OutLine("Uso: vxr --publicar DIRECTORIO");
      return 1;
    }
    return PublishCommand(argv[2]);
  }
  // A window shows the project's game title.
  pc::SetWindowTitle("VXR - " + vxr::LoadGameSettings(vxr::kGameSettingsFile, pc::dos::CurrentDirectoryName()).title);
  if (!pc::StartMachine()) {
    pc::OutLine("VXR necesita un terminal de al menos 80x25.");
    return 1;
  }
  int code = vxr::RunEnvironment();
  std::vector<std::string> closing = ClosingText();
  pc::StopMachine();
  for (const std::string& line : closing) pc::OutLine(line);
  pc::FlushOut();
  return code;
}
