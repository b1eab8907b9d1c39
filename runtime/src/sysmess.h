// System messages: the runtime's own texts, by number. An adventure's
// ADV\S.IDX/S.PAK (compiled from its S.DEF) replaces them; without one the
// kit's own, and behind those the defaults built from data/S.DEF.
#pragma once
#include <string>

#include "sysmsg.h"

namespace rt {

using namespace defs;  // the numbers: definitions/src/sysmsg.h

// The kit's default text of a system message (CP850), "" beyond the list.
std::string DefaultSystemMessage(int n);

}  // namespace rt
