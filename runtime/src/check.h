// The check of a whole database before play (diagnostics mode): what an
// author would want to know is broken or unused before playing.
#pragma once
#include <string>
#include <vector>

#include "adventure.h"

namespace rt {

// A long list is cut here; the last line says how many were left out.
constexpr size_t kMaxFindings = 5000;

// Findings of a loaded database, one Spanish line each (CP850), in the order
// processes, locations, objects, words.
std::vector<std::string> CheckDatabase(const Database& db);

// Loads the database of the current directory and checks it. A database the
// loader refuses answers its message as the only finding and `playable` false.
std::vector<std::string> DiagnoseDirectory(Database* db, const std::string& kit_dir, bool* playable);

}  // namespace rt
