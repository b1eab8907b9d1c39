// What a kit program answers from a shell before anything DOS-like: --help
// and --version. A DOS name cannot start with "--", so no described command
// line is taken for one of these.
#pragma once
#include <string_view>

namespace pc::shell {

// The user's language from the first of LC_ALL, LC_MESSAGES, LANG that is
// set: English when it names a language other than Spanish; Spanish, the
// kit's own language, when it names Spanish or none ("C", "POSIX", unset).
bool Spanish();

// Help texts in UTF-8, as they are printed on the terminal.
struct Help {
  std::string_view program;  // as typed in a shell: "vxk"
  std::string_view spanish;
  std::string_view english;
};

// When the first word is --help or --version, prints the answer on standard
// output and returns true with the exit code in *exit_code (0, or 1 when the
// output could not be written).
bool InfoOption(int argc, const char* const* argv, const Help& help, int* exit_code);

// A line of CP850 text on standard error, in UTF-8 as terminals and editors
// read it. False when it could not be written.
bool ErrorLine(std::string_view cp850);

// Standard output and standard error are one terminal or one file, so a
// line on the one may land after an unfinished line of the other.
bool OutputIsErrors();

// The version of the kit the programs were built from.
std::string_view Version();

}  // namespace pc::shell
