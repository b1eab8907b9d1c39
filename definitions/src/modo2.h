// The program MODO2.OVR: compiles one definitions file of the project in the
// current directory and leaves its verdict as the environment expects it.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace defs {

// words: the letter of the file, then the launch token "QTW" when the
// environment started us. With the token an error goes to ERROR.TMP (85
// bytes: message as length byte + 80 characters, signed 32-bit line) and
// nothing is printed; without it (a shell, the build) the verdict is printed.
// Answers the exit code: 0 when the verdict was delivered (with the token)
// or the file compiled (without it).
// `to_screen` is called before the one message a launched run can print
// (ERROR.TMP cannot be written), so it shows where the environment draws.
int RunModo2(const std::vector<std::string>& words, void (*to_screen)() = nullptr);

// From a shell with an option first (a DOS command line never starts with
// "--"): "[--check] [--changed] [--all] FILE...", FILE a definitions file
// (L.DEF) or its letter. Each error goes to `report` as "FILE:LINE: message";
// without --all the run stops at the first. --changed adds the definitions
// files marked changed; a file that compiled is no longer marked, as after
// F9. Answers 0, 1 after an error, 2 for a wrong command line.
bool IsShellRun(const std::vector<std::string>& words);
int RunShell(const std::vector<std::string>& words, bool (*report)(std::string_view cp850_line));

// The 85-byte record of an error.
std::vector<uint8_t> ErrorRecord(const std::string& message, int32_t line);

}  // namespace defs
