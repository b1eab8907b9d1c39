// Numbers of the system messages: the runtime's own texts ("no veo eso",
// the prompt, ...). The kit's Spanish set is data/S.DEF, compiled into the
// kit's ADV\S.IDX/S.PAK; a project's own S.DEF overrides it. A number never
// changes its meaning; "_" in a text stands for the object, number or list
// the message speaks of.
#pragma once

namespace defs {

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
};
// A project's S.DEF must hold every one of them.
constexpr int kSystemMessages = 43;

}  // namespace defs
