#include "environment/newproject.h"

#include "pc/dos.h"

namespace vxr {
namespace {

namespace dos = pc::dos;

// Data the kit ships: project-level files, then the ones that live in ADV.
const char* const kProjectData[] = {"NORMAL.FNT", "AYUDA.H00", "AYUDA.H01"};
const char* const kAdvData[] = {"VXR.CON", "SBLASTER.DRV"};
// The example adventure in the kit directory, laid out as a project.
constexpr const char* kExampleFolder = "EXAMPLE";

std::string Join(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  char last = a.back();
  return (last == '\\' || last == '/') ? a + b : a + "\\" + b;
}

// Copies when the source exists; an existing target is left alone, so a
// project laid out again never loses the author's work.
int CopyIfPresent(const std::string& from, const std::string& to, const std::string& shown,
                  NewProjectReport& report) {
  if (!dos::FileExists(from) || dos::FileExists(to)) return dos::kOk;
  std::vector<uint8_t> bytes;
  int error = dos::ReadFile(from, &bytes);
  if (error == dos::kOk) error = dos::ReplaceFile(to, bytes);
  if (error == dos::kOk) report.copied.push_back(shown);
  return error;
}

int CopyFolder(const std::string& from, const std::string& to, const std::string& shown_prefix,
               NewProjectReport& report) {
  dos::FindData found;
  int error = dos::FindFirst(Join(from, "*.*"), 0, &found);
  while (error == dos::kOk) {
    int e = CopyIfPresent(Join(from, found.name), Join(to, found.name),
                          shown_prefix + found.name, report);
    if (e != dos::kOk) return e;
    error = dos::FindNext(&found);
  }
  return dos::kOk;
}

bool Exists(const std::string& name) {
  std::string path;
  return dos::Resolve(name, true, &path) == dos::kOk;
}

int MakeDirectoryIfMissing(const std::string& name) {
  if (Exists(name)) return dos::kOk;
  return dos::MakeDirectory(name);
}

}  // namespace

NewProjectReport NewProject(const std::string& directory, const std::string& kit) {
  NewProjectReport report;
  const std::string adv = Join(directory, "ADV");
  report.error = dos::MakeHostDirectory(directory);
  if (report.error == dos::kOk) report.error = MakeDirectoryIfMissing(adv);
  if (report.error != dos::kOk) return report;
  for (const char* name : kProjectData) {
    report.error = CopyIfPresent(Join(kit, name), Join(directory, name), name, report);
    if (report.error != dos::kOk) return report;
  }
  for (const char* name : kAdvData) {
    std::string from = Join(Join(kit, "ADV"), name);
    if (!dos::FileExists(from)) from = Join(kit, name);
    report.error = CopyIfPresent(from, Join(adv, name), std::string("ADV\\") + name, report);
    if (report.error != dos::kOk) return report;
  }
  const std::string example = Join(kit, kExampleFolder);
  report.error = CopyFolder(example, directory, "", report);
  if (report.error == dos::kOk)
    report.error = CopyFolder(Join(example, "ADV"), adv, "ADV\\", report);
  return report;
}

}  // namespace vxr
