// The program MODO2.OVR: compiles one definitions file of the project in the
// current directory and leaves its verdict as the environment expects it.
#pragma once
#include <string>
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

// The 85-byte record of an error.
std::vector<uint8_t> ErrorRecord(const std::string& message, int32_t line);

}  // namespace defs
