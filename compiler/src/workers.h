// Process sources of one run compiled on other threads, each with outputs
// staged in a run of its own; the run's own thread takes them over in list
// order, so the files, the first error and what counts as compiled are
// those of a run on one thread.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "context.h"
#include "driver.h"

namespace vxk {

// The threads a run compiles on: as many as the machine has, at most 4.
unsigned CompileThreads();

// One source compiled on another thread.
struct CompiledSource {
  RunOutputs::Handed outputs;         // staged or unchanged, as far as it got
  std::optional<CompileError> error;  // its first error
  bool again = false;                 // an output could not be written: compile it again in order
  std::exception_ptr failure;         // anything else that stopped it
  bool empty = false;                 // no line: the source is to be removed
  uint64_t steps = 0;                 // the spinner's steps
  // The local constants it left, which a macro listed after it reads.
  LocalConstants locals;
};

// Who compiles a source of a stretch. A run leaves it to timing (kAny);
// tests force each choice, since the outcome must not depend on it.
enum class Turn : uint8_t {
  kAny,
  kInPlace,     // the run's thread, straight into the run's outputs
  kWorker,      // another thread
  kWorkerLate,  // another thread, which hands it over only once the run's
                // thread has compiled the next source aside (kRunAside)
  kRunAside,    // the run's thread, aside, while an earlier one is not ready
};
// The turn of names[i] in the stretches of the runs that follow; an empty
// function gives kAny. For tests only.
void SetTurnsForTesting(std::function<Turn(size_t)> turns);

// Sources from `begin` that may be compiled on other threads: process
// sources (.VXR) that follow one another, each named once, up to `end`.
// Macros stay on the run's thread, since later sources copy what they make.
size_t StretchEnd(const std::vector<std::string>& names, size_t begin, size_t end);

// Compiles names[begin, end) on `threads` threads in all, the run's own
// among them, a bounded way ahead of what the run's thread has taken. The
// tables are those of `run`, which must load no table and compile no macro
// while they work.
class Workers {
 public:
  Workers(Context& run, const Stages& stages, const std::vector<std::string>& names, size_t begin,
          size_t end, unsigned threads);
  // Stops the threads; what was not taken is dropped.
  ~Workers();
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  const Context* run() const { return run_; }
  // What the run's context shares with the threads while it compiles a
  // source of the stretch itself.
  const SharedRun* shared() const { return &shared_; }
  // That context's own index of the kept macros while it does.
  MacroCache* spellings() { return &run_spellings_; }
  // The index Take answers next; the stretch ends at end().
  size_t next() const { return taken_; }
  size_t end() const { return end_; }
  // names[next()] compiled by another thread; null when no thread has
  // started it, so the caller compiles it itself. While another thread is
  // at it, the caller compiles later sources aside instead of waiting.
  std::unique_ptr<CompiledSource> Take();

 private:
  struct Aside {
    Aside(const Context& run, const SharedRun* shared) : ctx(run, shared) {}
    Context ctx;
    SourceReader source;
  };
  void Work(Aside* aside);
  std::unique_ptr<CompiledSource> CompileAside(Aside& aside, size_t i);
  Turn TurnOf(size_t i) const { return turns_.empty() ? Turn::kAny : turns_[i - begin_]; }
  bool ForWorker(size_t i) const {
    const Turn t = TurnOf(i);
    return t == Turn::kAny || t == Turn::kWorker || t == Turn::kWorkerLate;
  }
  bool ForRunAside(size_t i) const {
    const Turn t = TurnOf(i);
    return t == Turn::kAny || t == Turn::kRunAside;
  }
  bool ForRunInPlace(size_t i) const { return !ForWorker(i) || TurnOf(i) == Turn::kAny; }

  const Context* run_;
  const Stages stages_;
  const std::vector<std::string>& names_;
  const size_t begin_, end_;
  SharedRun shared_;
  std::mutex macro_lock_;
  MacroCache run_spellings_;

  std::mutex lock_;
  std::condition_variable ready_, room_;
  std::vector<Turn> turns_;  // by index - begin; empty: every one kAny
  std::vector<std::unique_ptr<CompiledSource>> results_;  // by index - begin
  size_t claimed_;  // the next index a thread takes up
  size_t taken_;    // the next index handed over
  bool stop_ = false;

  std::vector<std::unique_ptr<Aside>> asides_;  // one a thread
  std::unique_ptr<Aside> run_aside_;            // the run's thread's, made when it is needed
  std::vector<std::thread> threads_;
};

// Applies a source compiled aside to ctx (whose file_name names it) as
// compiling it here would: its outputs taken over, its spinner steps drawn,
// an empty source removed; then throws its error, if any, as CompileOne
// would. False when one of its outputs could not be written (a full or
// protected disk, or room taken by sources compiled ahead): nothing of it
// was kept, and the caller, once the other threads stopped, compiles it on
// this thread, where the failure is met as a run on one thread meets it.
bool ApplyCompiled(Context& ctx, CompiledSource& source);

// Compiles the sources of a list one after another into a run's context,
// each as CompileOne does; a stretch of process sources is compiled ahead
// on other threads when there are two or more.
class ListCompiler {
 public:
  // `source` reads what this thread compiles; it outlives the list
  // compiler, since an error's line is read from it after.
  ListCompiler(const Stages& stages, const std::vector<std::string>& names, unsigned threads,
               SourceReader* source)
      : stages_(stages), names_(names), threads_(threads), source_(source) {}
  // names[i] into ctx (ctx.file_name set, its outputs begun). Throws as
  // CompileOne does.
  void Compile(Context& ctx, size_t i, bool first);
  // Stops the threads; before the run's outputs are placed, or after an
  // error that leaves the sources after it uncompiled.
  void Stop() { workers_.reset(); }

 private:
  const Stages& stages_;
  const std::vector<std::string>& names_;
  const unsigned threads_;
  SourceReader* source_;
  std::unique_ptr<Workers> workers_;
};

}  // namespace vxk
