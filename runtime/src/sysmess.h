// System messages: the runtime's own texts, by number. An adventure's
// ADV\S.IDX/S.PAK (compiled from its S.DEF) replaces them; without one the
// kit's own, and behind those the defaults built from data/S.DEF.
#pragma once
#include <string>

namespace rt {

enum SystemMessage : int {
  kSysDark = 0,
  kSysYouSee = 1,
  kSysPrompt = 2,
  kSysDontUnderstand = 3,
  kSysCantDo = 4,
  kSysPardon = 5,
  kSysMore = 6,
  kSysSure = 7,
  kSysAgain = 8,
  kSysScore = 9,
  kSysTurns = 10,
  kSysCarrying = 11,
  kSysCarryNothing = 12,
  kSysWornMark = 13,
  kSysAlreadyHave = 14,
  kSysNotHere = 15,
  kSysTooMany = 16,
  kSysTooHeavy = 17,
  kSysTaken = 18,
  kSysDontHave = 19,
  kSysDropped = 20,
  kSysCantWear = 21,
  kSysWorn = 22,
  kSysNotWorn = 23,
  kSysRemoved = 24,
  kSysAlreadyWorn = 25,
  kSysTakeOffFirst = 26,
  kSysOk = 27,
  kSysFileName = 28,
  kSysSaved = 29,
  kSysSaveFailed = 30,
  kSysLoaded = 31,
  kSysBadSave = 32,
  kSysExits = 33,
  kSysNoExits = 34,
  kSysNothing = 35,
  kSysNoRamSave = 36,
  kSysPercent = 37,
  kSysPutIn = 38,
  kSysTakenOut = 39,
  kSysNotInside = 40,
  kSysNotContainer = 41,
  kSysEmptyHands = 42,
  kSysEnd = 43,
};
constexpr int kSystemMessages = kSysEnd;

// The kit's default text of a system message (CP850), "" beyond the list.
std::string DefaultSystemMessage(int n);

}  // namespace rt
