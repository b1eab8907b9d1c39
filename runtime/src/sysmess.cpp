#include "sysmess.h"

#include <array>

#include "adventure.h"
#include "pc/cp850.h"

namespace rt {

namespace {

// Code page 850, as modo2 compiles data/S.DEF.
const char* const kDefaults[] = {
#include "system_messages.inc"
};
constexpr int kDefaultCount = static_cast<int>(sizeof(kDefaults) / sizeof(kDefaults[0]));
static_assert(kDefaultCount == defs::kSystemMessages, "data/S.DEF and the runtime's list differ");

}  // namespace

std::string Cp(std::string_view utf8) {
  std::string out;
  pc::cp850::FromUtf8(utf8, &out);
  return out;
}

std::string DefaultSystemMessage(int n) {
  if (n < 0 || n >= kDefaultCount) return "";
  return kDefaults[n];
}

}  // namespace rt
