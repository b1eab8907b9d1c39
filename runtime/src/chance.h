// Where a game's chance starts. `chance`, `jchance`, `random` and `randset`
// draw from one generator per run of the runtime, seeded once: a game started
// again ("¿Otra vez?", `restart`) goes on with the same sequence rather than
// repeating the first game's.
//
// - A played game takes a fresh seed from the system's random source, so two
//   games differ; the diagnostics status row shows it ("S<seed>").
// - A walkthrough takes kWalkthroughSeed, so its expectations hold run after run.
// - "/SEMILLA n" on the command line fixes the seed of any run: a game seen
//   in the diagnostics mode is played again with the same chance.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rt {

// The seed the runtime always used before seeds were drawn, kept for
// walkthroughs so those written against it keep passing.
constexpr uint32_t kWalkthroughSeed = 12345;
// Fresh seeds are below this: five digits, short to read off the status
// row and to type after /SEMILLA.
constexpr uint32_t kFreshSeeds = 100000;

// A seed from the system's random source (the clock where there is none).
uint32_t FreshSeed();

// Takes "/SEMILLA n" ("-SEMILLA", "/SEMILLA:n" and "/SEMILLA=n" too, any case)
// out of the command words, setting *seed to n (0-4294967295). Answers "" or
// the Spanish message for a missing or bad number or a second /SEMILLA.
std::string TakeSeedWords(std::vector<std::string>* words, std::optional<uint32_t>* seed);

}  // namespace rt
