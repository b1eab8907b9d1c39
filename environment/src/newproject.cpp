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

// One layout into `root` (the project, or its scratch stand-in): each file
// and directory it made, for taking them back.
struct Layout {
  std::string root;
  NewProjectReport& report;
  std::vector<std::string> made_files;  // relative DOS names
  bool made_adv = false;

  int Fail(int error, const std::string& shown) {
    report.cause = dos::FailureCause(error);
    report.failed = shown;
    return error;
  }

  // Copies when the source exists; an existing target is left alone, so a
  // project laid out again never loses the author's work.
  int CopyIfPresent(const std::string& from, const std::string& shown) {
    const std::string to = Join(root, shown);
    if (!dos::FileExists(from) || dos::FileExists(to)) return dos::kOk;
    std::vector<uint8_t> bytes;
    int error = dos::ReadFile(from, &bytes);
    if (error != dos::kOk) return Fail(error, from);  // the kit's own file
    error = dos::ReplaceFile(to, bytes);
    if (error != dos::kOk) return Fail(error, shown);
    made_files.push_back(shown);
    report.copied.push_back(shown);
    return dos::kOk;
  }

  int CopyFolder(const std::string& from, const std::string& shown_prefix) {
    dos::FindData found;
    int error = dos::FindFirst(Join(from, "*.*"), 0, &found);
    while (error == dos::kOk) {
      int e = CopyIfPresent(Join(from, found.name), shown_prefix + found.name);
      if (e != dos::kOk) return e;
      error = dos::FindNext(&found);
    }
    return dos::kOk;
  }

  int Run(const std::string& kit) {
    const std::string adv = Join(root, "ADV");
    std::string path;
    if (dos::Resolve(adv, true, &path) != dos::kOk) {
      int error = dos::MakeDirectory(adv);
      if (error != dos::kOk) return Fail(error, "ADV");
      made_adv = true;
    }
    for (const char* name : kProjectData) {
      int error = CopyIfPresent(Join(kit, name), name);
      if (error != dos::kOk) return error;
    }
    for (const char* name : kAdvData) {
      std::string from = Join(Join(kit, "ADV"), name);
      if (!dos::FileExists(from)) from = Join(kit, name);
      int error = CopyIfPresent(from, std::string("ADV\\") + name);
      if (error != dos::kOk) return error;
    }
    const std::string example = Join(kit, kExampleFolder);
    int error = CopyFolder(example, "");
    if (error == dos::kOk) error = CopyFolder(Join(example, "ADV"), "ADV\\");
    return error;
  }

  // An existing project gets back what it was.
  void TakeBack() {
    for (auto f = made_files.rbegin(); f != made_files.rend(); ++f) dos::Delete(Join(root, *f));
    if (made_adv) dos::RemoveDirectory(Join(root, "ADV"));
    report.copied.clear();
  }
};

std::string WithoutTrailingSlashes(std::string s) {
  while (s.size() > 1 && (s.back() == '/' || s.back() == '\\')) s.pop_back();
  return s;
}

}  // namespace

NewProjectReport NewProject(const std::string& directory, const std::string& kit) {
  NewProjectReport report;
  const std::string target = WithoutTrailingSlashes(directory);
  if (dos::HostPathExists(target)) {
    // Laid out again over the author's files: only missing ones are added.
    report.error = dos::MakeHostDirectory(target);
    if (report.error != dos::kOk) {
      report.cause = dos::FailureCause(report.error);
      return report;
    }
    Layout layout{target, report, {}, false};
    report.error = layout.Run(kit);
    if (report.error != dos::kOk) layout.TakeBack();
    return report;
  }
  // A new project appears whole or not at all: laid out beside its place
  // under a scratch name (a kill leaves that name, never a half project).
  const std::string scratch = dos::HostScratchName(target);
  dos::RemoveHostTree(scratch);  // a dead run's with our pid
  report.error = dos::MakeHostDirectory(scratch);
  if (report.error != dos::kOk) {
    report.cause = dos::FailureCause(report.error);
    return report;
  }
  Layout layout{scratch, report, {}, false};
  report.error = layout.Run(kit);
  if (report.error == dos::kOk) {
    report.error = dos::RenameHostDirectory(scratch, target);
    if (report.error != dos::kOk) report.cause = dos::FailureCause(report.error);
  }
  if (report.error != dos::kOk) {
    dos::RemoveHostTree(scratch);
    report.copied.clear();
  }
  return report;
}

}  // namespace vxr
