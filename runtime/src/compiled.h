// Whether the database in ADV is the one its sources give. A project keeps
// its sources beside ADV; a folder with ADV alone (a published game) has
// none to compare with, and then nothing is asked.
#pragma once
#include <string>
#include <vector>

namespace rt {

// "la aventura no está compilada del todo: pulse F9", in CP850.
extern const char kNotCompiled[];

// The sources in `project` (the DOS name of the directory that holds ADV)
// the database in the current directory (ADV) does not reflect: those still
// marked as changed (their archive attribute set, as the environment counts
// them for F9: `*.VXR`, `*.DEF`, `*.MAC`), and those whose compiled process
// is empty though the source has entries (a compile killed after creating
// it). Empty when the database matches or there are no sources.
std::vector<std::string> UncompiledSources(const std::string& project);

// The message and the sources concerned, for a report or a finding; empty
// when there is nothing to say.
std::string NotCompiledReport(const std::vector<std::string>& sources);

}  // namespace rt
