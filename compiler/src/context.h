// The state of one compiler run: the tables built before the first file and
// used by every file, the file being compiled, its outputs, and the first
// error, which ends the run.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "constants.h"
#include "dbfiles.h"
#include "linemap.h"
#include "source.h"

namespace vxk {

struct CommandTable;  // commands.h
struct Context;

// The first error of a run. Thrown by Fail and caught only by the driver,
// which writes it to ERROR.TMP; nothing after it is compiled.
struct CompileError {
  std::string file;     // as listed in VXK.TMP, or "C.DAT"
  std::string message;  // cut to 80 characters in the record
  uint16_t line = 0;
};

enum class FileKind { kMacro, kResponses, kInput, kProcess };

// What one listed source compiles into. Texts of R.VXR go to 0.*, of I.VXR
// (and of 64.VXR) to 64.*.
struct OutputNames {
  FileKind kind = FileKind::kProcess;
  std::string stem;          // the name up to its first '.'
  std::string compiled;      // ADV\<stem>.XMP, or <stem>.MCP for a macro
  std::string text_index;    // ADV\<n>.IDX (processes only)
  std::string text_pack;     // ADV\<n>.PAK (processes only)
  std::string process_name;  // <stem>.PN (processes only)
  std::string line_map;      // ADV\<stem>.LIN (processes only)
};
OutputNames OutputsFor(std::string_view source_name);

// The rotating mark at the console cursor; does nothing without a machine.
class Progress {
 public:
  void Enable(bool on) { on_ = on; }
  void Step() {
    ++steps_;
    if (on_) Draw();
  }
  // The steps of a source compiled on another thread, drawn one by one.
  void Add(uint64_t steps) {
    if (!on_) {
      steps_ += steps;
      return;
    }
    for (uint64_t i = 0; i < steps; ++i) Step();
  }
  uint64_t steps() const { return steps_; }

 private:
  void Draw();
  bool on_ = false;
  uint64_t steps_ = 0;
  int phase_ = 0;  // the cycle's position persists for the whole run
};

// Compiled macros read during the run, so a macro called from every entry is
// read from disk once; compiling a macro drops its entry.
struct MacroCache {
  std::unordered_map<std::string, std::vector<uint8_t>> bytes;
  size_t total = 0;

  // Kept bytes by the name as a call spells it, so a call costs no string
  // work; emptied whenever a kept macro is dropped.
  const std::vector<uint8_t>* Spelled(std::string_view name) const {
    if (spelled_.empty() || name.size() > 16) return nullptr;
    const ShortKey key = ShortKey::Of(name);
    const size_t mask = spelled_.size() - 1;
    for (size_t i = key.Hash() & mask; spelled_[i].bytes != nullptr; i = (i + 1) & mask)
      if (spelled_[i].key == key) return spelled_[i].bytes;
    return nullptr;
  }
  void Spell(std::string_view name, const std::vector<uint8_t>* kept) {
    if (name.size() > 16) return;
    if ((spelled_count_ + 1) * 2 > spelled_.size()) {
      std::vector<Spelling> old = std::move(spelled_);
      spelled_.assign(std::max<size_t>(64, old.size() * 2), Spelling{});
      spelled_count_ = 0;
      for (const Spelling& s : old)
        if (s.bytes != nullptr) Put(s);
    }
    Put(Spelling{ShortKey::Of(name), kept});
  }
  void ForgetSpellings() {
    spelled_.clear();
    spelled_count_ = 0;
  }

 private:
  struct Spelling {
    ShortKey key;
    const std::vector<uint8_t>* bytes = nullptr;
  };
  void Put(const Spelling& s) {
    const size_t mask = spelled_.size() - 1;
    size_t i = s.key.Hash() & mask;
    while (spelled_[i].bytes != nullptr) i = (i + 1) & mask;
    spelled_[i] = s;
    ++spelled_count_;
  }
  std::vector<Spelling> spelled_;  // a power of 2, at most half full
  size_t spelled_count_ = 0;
};

// What a context compiling process sources on another thread shares with
// the run's own: the tables (read only), the kept macros (under the lock)
// and the macros staged earlier in the run (no macro is compiled while
// such contexts work).
struct SharedRun {
  const Context* tables = nullptr;
  MacroCache* macros = nullptr;
  std::mutex* macro_lock = nullptr;
  std::map<std::string, const pc::dos::StagedFile*> staged_macros;  // by canonical name
};

struct Context {
  Context() {
    out.SetRun(&staged);
    texts.SetRun(&staged);
  }
  // A context compiling beside `run` on another thread: it reads the run's
  // tables, so it builds no global table of its own.
  Context(const Context& run, const SharedRun* with) : globals(1), run_tables(&run), shared(with) {
    out.SetRun(&staged);
    texts.SetRun(&staged);
    spellings = &macros;
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;

  // Every output of the run, until the run ends and they replace the old
  // files together.
  RunOutputs staged;

  // Built before the first file, kept for the run.
  std::shared_ptr<CommandTable> commands;  // filled by LoadCommandTable
  GlobalConstants globals;
  WordList verbs, nouns, third;
  // Emptied when each process file starts; macros leave them as they are.
  LocalConstants locals;

  // The file being compiled.
  std::string file_name;  // as read from VXK.TMP (at most 12 characters)
  OutputNames outputs;
  SourceReader* source = nullptr;
  OutputBuffer out;  // the compiled process or macro file
  TextFiles texts;   // a process's text index and pack
  std::vector<LinePoint> line_points;  // a process's entries and instructions

  Progress progress;
  MacroCache macros;

  // The tables the compile reads: this context's own, or the run's when
  // compiling beside it (shared is set).
  const Context* run_tables = this;
  const SharedRun* shared = nullptr;
  // With shared set: this thread's own index of the run's kept macros by
  // the name as spelled, so a call finds them without the lock.
  MacroCache* spellings = nullptr;

  // Stops the run with an error at the current line of the current file.
  [[noreturn]] void Fail(std::string_view message) const;
  // Same, at a given line (the final label check).
  [[noreturn]] void FailAt(std::string_view message, uint16_t line) const;
  uint16_t line() const { return source != nullptr ? source->line() : 0; }
};

// Parameter names in order: local constants (first 15 characters), the
// global table (whole name), then verbs, nouns and the third list (first
// 5 characters). The value is 0-65535.
bool ResolveName(const Context& ctx, std::string_view name, uint16_t* value);

// A '#' line's text after the '#' (folded): adds a local constant or fails
// with the process file's line.
void DefineLocalConstant(Context& ctx, std::string_view definition);

// The stages the driver calls; defined in commands.cpp, process.cpp and
// macro.cpp. Each compile function starts by emptying the label table. The
// driver has set file_name and outputs, opened `source` and made sure it is
// not empty; the function writes the outputs (out, texts, .PN) and returns
// normally, or leaves through ctx.Fail. The driver abandons out and texts
// after a failure.
void LoadCommandTable(Context& ctx);  // ADV\VXR.CON into ctx.commands
void CompileProcess(Context& ctx);
void CompileMacro(Context& ctx);

}  // namespace vxk
