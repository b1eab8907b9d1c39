// The adventure language's commands by name: the code each one has in a
// compiled process, generated from data/commands.tsv at build time (as the
// table of names and signatures, kCommands, is), so a case label reads as the
// command it runs: `case cmd::kChance:`.
#pragma once
#include <cstdint>

namespace rt::cmd {

enum Code : uint16_t {
#include "command_codes.inc"
};

}  // namespace rt::cmd
