// Files named by Linux paths whose names are not DOS's to choose.
#pragma once
#include <cstddef>
#include <string_view>

namespace pc::dos {

// A published page's `index.html`: replaced as ReplaceFile does (written
// beside and renamed over, never half-written), under the name exactly as
// given, never cut to 8.3. A new file made for it is removed again when the
// replacement fails.
int ReplaceHostFile(std::string_view linux_path, const void* data, size_t n);

}  // namespace pc::dos
