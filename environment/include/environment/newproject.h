// Lays out a new project directory: the directory, its ADV subdirectory,
// the kit's data files and the example adventure's sources, taken from the
// kit's install directory. Nothing is left half made: a new directory is
// laid out under a scratch name beside it and renamed when complete; in an
// existing one, what this run made is removed again after a failure.
#pragma once
#include <string>
#include <vector>

namespace vxr {

struct NewProjectReport {
  int error = 0;                     // DOS error that stopped it, 0 when done
  std::vector<std::string> copied;   // DOS names written, relative to the project
  // On an error: the file or directory it stopped at ("ADV\\VXR.CON",
  // relative to the project; empty for the project's directory itself) and
  // why ("disco lleno").
  std::string failed;
  std::string cause;
};
NewProjectReport NewProject(const std::string& directory, const std::string& kit_directory);

}  // namespace vxr
