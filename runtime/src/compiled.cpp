/*
 * Lists the sources of a project that the database in the current directory does not reflect, and
 * turns the list into one report. UncompiledSources gathers names in two passes: archive-marked
 * sources in the project, then empty compiled processes whose source still has entries. A set
 * keeps a name found by both passes from being listed twice. NotCompiledReport joins the names
 * under kNotCompiled.
 */
#include "compiled.h"

#include <set>

#include "pc/dos.h"
#include "pc/textfile.h"

namespace rt {

const char kNotCompiled[] = "la aventura no est\xA0 compilada del todo: pulse F9";

namespace {

namespace dos = pc::dos;

constexpr size_t kNamesShown = 8;

std::string In(const std::string& directory, const std::string& name) {
  return directory.empty() ? name : directory + "\\" + name;
}

// An entry header is a top-level line opening with '-' once leading blanks
// are gone; a comment (from ';') is no line.
bool HasEntries(const std::string& source) {
  dos::File file;
  // A source that cannot be opened counts as having no entries, so its empty process is not
  // reported.
  if (dos::Open(source, dos::Access::kRead, &file) != dos::kOk) return false;
  dos::TextReader reader(&file);
  std::string line;
  while (reader.ReadLine(&line)) {
    size_t first = line.find_first_not_of(" \t");
    if (first != std::string::npos && line[first] == '-') return true;
  }
  return false;
}

}  // namespace

std::vector<std::string> UncompiledSources(const std::string& project) {
  std::vector<std::string> names;
  // Every project has its response table; a folder without one holds no
  // sources of this database.
  if (!dos::FileExists(In(project, "R.VXR"))) return names;
  std::set<std::string> seen;
  const uint8_t all = dos::kReadOnly | dos::kHidden | dos::kSystem | dos::kArchive;
  for (const char* pattern : {"*.VXR", "*.DEF", "*.MAC"}) {
    dos::FindData found;
    // Only files whose attributes are exactly the archive bit are listed; a read-only, hidden or
    // system one is found by the search but left out.
    for (int e = dos::FindFirst(In(project, pattern), all, &found); e == dos::kOk; e = dos::FindNext(&found))
      if (found.attributes == dos::kArchive && seen.insert(found.name).second) names.push_back(found.name);
  }
  dos::FindData found;
  // The compiled processes are searched in the current directory, where ADV is, not in the project
  // folder.
  for (int e = dos::FindFirst("*.XMP", 0, &found); e == dos::kOk; e = dos::FindNext(&found)) {
    if (found.size != 0) continue;
    std::string source = found.name.substr(0, found.name.find('.')) + ".VXR";
    if (seen.contains(source) || !HasEntries(In(project, source))) continue;
    seen.insert(source);
    names.push_back(source);
  }
  return names;
}

std::string NotCompiledReport(const std::vector<std::string>& sources) {
  if (sources.empty()) return "";
  std::string list;
  // At most kNamesShown names; ", ..." follows when more were found.
  for (size_t i = 0; i < sources.size() && i < kNamesShown; ++i) list += (i ? ", " : "") + sources[i];
  if (sources.size() > kNamesShown) list += ", ...";
  return std::string(kNotCompiled) + " (" + list + ")";
}

}  // namespace rt
