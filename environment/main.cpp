// vxr: the authoring environment. "vxr --new DIR" lays out a new project.
#include <string>

#include "environment/newproject.h"
#include "environment/startup.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/out.h"

int main(int argc, char** argv) {
  std::vector<std::string> words = pc::dos::CommandWords(argc, argv);
  if (!words.empty() && words[0] == "--new") {
    if (words.size() < 2) {
      pc::OutLine("Uso: vxr --new DIRECTORIO");
      return 1;
    }
    vxr::NewProjectReport report =
        vxr::NewProject(words[1], vxr::KitDirectoryFrom(argc > 0 ? argv[0] : nullptr));
    for (const std::string& name : report.copied) pc::OutLine(words[1] + "\\" + name);
    if (report.error != pc::dos::kOk) {
      pc::OutLine("Error " + std::to_string(report.error) + " al crear " + words[1]);
      return report.error;
    }
    pc::OutLine("Proyecto creado en " + words[1] + ".");
    return 0;
  }
  if (!pc::StartMachine()) return 1;
  int code = vxr::RunEnvironment();
  pc::StopMachine();
  return code;
}
