/*
 * Handles what a kit program settles before it starts: --help or --version as its first word,
 * which language the locale asks for, whether standard output and standard error are one file, and
 * error lines written to standard error in UTF-8.
 */
#include "pc/shell.h"

#include "pc/cp850.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef KIT_VERSION
#define KIT_VERSION "0"
#endif

namespace pc::shell {
namespace {

bool WriteAll(std::string_view text, int fd = STDOUT_FILENO) {
  while (!text.empty()) {
    ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool ErrorLine(std::string_view cp850) { return WriteAll(cp850::ToUtf8(cp850) + "\n", STDERR_FILENO); }

bool OutputIsErrors() {
  struct stat out {}, err {};
  // The same device and inode means both descriptors reach one file or terminal, as after a
  // shell's 2>&1.
  return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
         out.st_ino == err.st_ino;
}

std::string_view Version() { return KIT_VERSION; }

bool Spanish() {
  // The first variable that is set and not empty decides alone; the C or POSIX locale, and no
  // variable set at all, count as Spanish.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    std::string_view v(value);
    if (v == "C" || v == "POSIX" || v.starts_with("C.")) return true;
    return v.starts_with("es");
  }
  return true;
}

// Only argv[1] is looked at, so "tester x --help" returns false and the program goes on.
bool InfoOption(int argc, const char* const* argv, const Help& help, int* exit_code) {
  if (argc < 2 || argv[1] == nullptr) return false;
  std::string_view word(argv[1]);
  std::string text;
  if (word == "--help") {
    text = Spanish() ? help.spanish : help.english;
    if (!text.empty() && text.back() != '\n') text += '\n';
  } else if (word == "--version") {
    text = std::string(help.program) + " (VXR) " + std::string(Version()) + "\n";
  } else {
    return false;
  }
  *exit_code = WriteAll(text) ? 0 : 1;
  return true;
}

}  // namespace pc::shell
