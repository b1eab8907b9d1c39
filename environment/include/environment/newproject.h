// Lays out a new project directory: the directory, its ADV subdirectory,
// the kit's data files and the example adventure's sources, taken from the
// kit's install directory.
#pragma once
#include <string>
#include <vector>

namespace vxr {

struct NewProjectReport {
  int error = 0;                     // DOS error that stopped it, 0 when done
  std::vector<std::string> copied;   // DOS names written, relative to the project
};
NewProjectReport NewProject(const std::string& directory, const std::string& kit_directory);

}  // namespace vxr
