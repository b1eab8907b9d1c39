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
int FindInDirectory(const std::string& dir, const std::string& canonical, std::string* found);
std::string JoinPath(const std::string& dir, const std::string& name);
bool MatchesPattern(const std::string& canonical_name, const std::string& pattern);

}  // namespace pc::dos
