// One run of `VXK count QTW` in the current directory: refusal without the
// launch token, ERROR.TMP protocol, list file, run-wide tables and dispatch
// by file kind.
#pragma once
#include <string>
#include <vector>

#include "context.h"

namespace vxk {

// The compile stages, passed in so the driver can be exercised on its own.
struct Stages {
  void (*load_commands)(Context&) = nullptr;
  void (*compile_process)(Context&) = nullptr;
  void (*compile_macro)(Context&) = nullptr;
};

// The exit code of a run that could not write an output or its error
// record (a full or write-protected disk): the number of DOS's disk write
// error. Every other run ends with 0 and its outcome is in the files.
constexpr int kExitCannotWrite = 101;

// The command line's words (CP850). Answers the program's exit code.
// With `threads` above 1, stretches of process sources are compiled on that
// many threads (every result as on one).
int RunCompiler(const std::vector<std::string>& words, const Stages& stages, unsigned threads = 1);

// The compiler from a shell, outside the environment's protocol: anything
// but a launch (a first word, then "QTW"; or a count and another word, a
// mistyped launch refused as described). No words is a usage error.
bool IsShellRun(const std::vector<std::string>& words);
// "[--changed] [--all] FILE...": compiles the named sources (and
// with --changed the macros, then processes, marked changed), each error
// given to `report` as "FILE:LINE: message"; without --all the run stops at
// the first. A compiled source is no longer marked changed, as after F9.
// Each source's traps (traps.h) follow it as "FILE:LINE: aviso: ...".
// "--check" is the old spelling of a plain list. Returns the exit code: 0
// (warnings or not), 1 after an error, 2 for a wrong command line.
int RunShell(const std::vector<std::string>& words, const Stages& stages,
             bool (*report)(std::string_view cp850_line), unsigned threads = 1);

// One listed source into ctx (file_name set, its outputs begun); `first`
// loads the run-wide tables before it. An empty source is removed.
void CompileOne(Context& ctx, const Stages& stages, bool first, SourceReader* source);
// The source alone, the tables loaded: false, with nothing compiled and
// nothing removed, when it holds no line.
bool CompileSource(Context& ctx, const Stages& stages, SourceReader* source);

// Run-wide tables from C.DAT (with max_obj and max_loc) and from the word
// lists of ADV, as the driver loads them before the first file.
void LoadConstants(Context& ctx);
void LoadWordLists(Context& ctx);
// One word list from a started reader: 7-byte records to the end, a step of
// the spinner for each; a short record at the end is no word.
void ReadWordList(BlockReader& reader, WordList* list, Progress* progress);

// The console, when this process runs on a machine; a no-op otherwise.
bool ConsoleAttached();
void HideCursor();

// Word 2 is exactly "QTW".
bool HasLaunchToken(const std::vector<std::string>& words);

// The four lines shown when the launch token is missing.
extern const char* const kBannerLines[4];

// Writes the 98-byte record: name (12), message (80), 32-bit line.
std::vector<uint8_t> ErrorRecord(const CompileError& error);

}  // namespace vxk
