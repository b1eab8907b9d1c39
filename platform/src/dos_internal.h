#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

std::vector<std::string> SplitPath(std::string_view name, bool* absolute);
// Upper case, cut to 8.3; empty when DOS would refuse the component.
std::string CanonicalComponent(std::string_view component, bool allow_wildcards);
// The DOS name under which a Linux directory entry is seen; empty when DOS
// could not see it (long names, characters outside CP850 or refused by DOS).
std::string DosFormOfLinuxName(std::string_view linux_name);
// Resolve, and whether the run's listing cache already knows that the last
// component does not exist (no look at the disk needed to be sure), or that
// it is a regular file (*regular; false when the cache does not know).
int ResolveListed(std::string_view name, bool must_exist, std::string* linux_path, bool* absent,
                  bool* regular = nullptr);
int FindInDirectory(const std::string& dir, const std::string& canonical, std::string* found);
std::string JoinPath(const std::string& dir, const std::string& name);
bool MatchesPattern(const std::string& canonical_name, const std::string& pattern);

// The run's own changes to a directory it holds in the listing cache.
void NoteAdded(const std::string& linux_path, bool is_dir, bool regular = false);
void NoteRemoved(const std::string& linux_path);
// The working directory changed: relative listings no longer apply.
void ForgetListings();
// probe(dir), asked once per directory while listings are cached.
bool CachedWritable(const std::string& dir, bool (*probe)(const std::string&));

// Scratch names this process holds (dos_scratch.cpp): false when it holds
// the name already. While it holds one in a directory it keeps a shared
// lock on the directory, so no other run takes the scratch for a dead one's.
bool TakeScratchName(const std::string& scratch);
void ForgetScratch(const std::string& scratch);

}  // namespace pc::dos
