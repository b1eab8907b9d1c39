// vxr: the authoring environment. "vxr --new DIR" lays out a new project.
#include <string>

#include "environment/newproject.h"
#include "environment/startup.h"
#include "pc/dos.h"
#include "pc/exec.h"
#include "pc/machine.h"
#include "pc/out.h"

namespace {

int NewProjectCommand(const std::string& directory) {
  vxr::NewProjectReport report = vxr::NewProject(directory, pc::exec::InstallDirectory());
  for (const std::string& name : report.copied) pc::OutLine(directory + "\\" + name);
  if (report.error != pc::dos::kOk) {
    pc::OutLine("Error " + std::to_string(report.error) + " al crear " + directory);
    return report.error;
  }
  pc::OutLine("Proyecto creado en " + directory + ".");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words = pc::dos::CommandWords(argc, argv);
  if (!words.empty() && words[0] == "--new") {
    if (words.size() < 2) {
      pc::OutLine("Uso: vxr --new DIRECTORIO");
      return 1;
    }
    return NewProjectCommand(words[1]);
  }
  if (!pc::StartMachine()) {
    pc::OutLine("VXR necesita un terminal de al menos 80x25.");
    return 1;
  }
  int code = vxr::RunEnvironment();
  pc::StopMachine();
  return code;
}
