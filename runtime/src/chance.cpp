/*
 * Chooses where a run's chance starts: FreshSeed draws a seed from the system's random source or
 * else the clock, and TakeSeedWords strips a /SEMILLA switch from the command words, parsing its
 * number with ParseSeed.
 */
#include "chance.h"

#include <chrono>
#include <random>

#include "adventure.h"
#include "pc/cp850.h"

namespace rt {

namespace {

constexpr char kSeedWord[] = "SEMILLA";

// A number of decimal digits only, within 32 bits.
bool ParseSeed(const std::string& text, uint32_t* out) {
  // Ten digits at most keeps the 64-bit sum from overflowing before the range check; 4294967296
  // passes this test and fails that one.
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > UINT32_MAX) return false;
  *out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

uint32_t FreshSeed() {
  try {
    std::random_device source;
    return source() % kFreshSeeds;
  } catch (const std::exception&) {
    // No random source on this system: the clock still differs game to game.
    auto ns = std::chrono::system_clock::now().time_since_epoch().count();
    return static_cast<uint32_t>(static_cast<uint64_t>(ns) / 1000 % kFreshSeeds);
  }
}

std::string TakeSeedWords(std::vector<std::string>* words, std::optional<uint32_t>* seed) {
  const std::string bad = Cp("TESTER: /SEMILLA espera un número de 0 a 4294967295");
  for (size_t i = 0; i < words->size();) {
    const std::string up = pc::cp850::DosUpper((*words)[i]);
    // One for the '/' or '-' plus the seven letters of kSeedWord: index 8, just past the name.
    const size_t name_end = 1 + sizeof(kSeedWord) - 1;
    if (up.size() < name_end || (up[0] != '/' && up[0] != '-') || up.compare(1, name_end - 1, kSeedWord) != 0 ||
        (up.size() > name_end && up[name_end] != ':' && up[name_end] != '=')) {
      ++i;
      continue;
    }
    if (seed->has_value()) return "TESTER: /SEMILLA dada dos veces";
    std::string number;
    size_t taken = 1;
    // The number follows ':' or '=' in the same word, else it is the next word; with neither it
    // stays empty and ParseSeed refuses it.
    if (up.size() > name_end) {
      number = up.substr(name_end + 1);
    } else if (i + 1 < words->size()) {
      number = (*words)[i + 1];
      taken = 2;
    }
    uint32_t v = 0;
    if (!ParseSeed(number, &v)) return bad;
    *seed = v;
    // i stays where it is, so the word that slides into place is checked next and a second
    // /SEMILLA is caught.
    words->erase(words->begin() + static_cast<std::ptrdiff_t>(i), words->begin() + static_cast<std::ptrdiff_t>(i + taken));
  }
  return "";
}

}  // namespace rt
