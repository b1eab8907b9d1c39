// GRF pictures: PCX files whose first three bytes (manufacturer, version and
// encoding) are replaced by "VXR", so picture programs no longer take them.
#pragma once
#include <string>
#include <vector>

namespace converters {

inline constexpr char kGrfMark[] = "VXR";
constexpr size_t kGrfMarkSize = 3;

// The program: command-line words in, exit code out.
int RunVelado(const std::vector<std::string>& args);

}  // namespace converters
