/*
 * Reads a file's DOS attributes from its stat and stores them; its per-directory index entry can
 * be dropped or moved to a new name.
 */
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "pc/dos.h"

namespace pc::dos {

uint8_t AttributesOf(const std::string& linux_path, const struct stat& st);
int StoreAttributes(const std::string& linux_path, uint8_t attributes);
void ForgetAttributes(const std::string& linux_path);
void MoveAttributes(const std::string& from, const std::string& to);

}  // namespace pc::dos
