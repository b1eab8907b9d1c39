#include "workers.h"

#include <algorithm>
#include <unordered_set>

#include "pc/dos.h"

namespace vxk {

namespace {

constexpr unsigned kMaxThreads = 4;
// How far the threads may run ahead of the sources taken: a bound on the
// compiled bytes held in memory.
constexpr size_t kAhead = 32;

std::function<Turn(size_t)>& TestTurns() {
  static std::function<Turn(size_t)> turns;
  return turns;
}

}  // namespace

void SetTurnsForTesting(std::function<Turn(size_t)> turns) { TestTurns() = std::move(turns); }

unsigned CompileThreads() {
  // VXKIT_THREADS=1 compiles on one thread (to compare, or on a shared
  // machine); a number up to 16 is taken as it is.
  const std::string set = pc::dos::GetEnv("VXKIT_THREADS");
  if (!set.empty() && set.size() <= 2 && std::all_of(set.begin(), set.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    const unsigned n = static_cast<unsigned>(std::stoi(set));
    if (n >= 1 && n <= 16) return n;
  }
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
}

namespace {

// A name such as the environment lists ("12.VXR", "r.vxr"): one to eight
// letters, digits or '_', then ".VXR". Its base in upper case, packed in
// *key, tells it from any other such name.
bool PlainProcessName(const std::string& name, uint64_t* key) {
  if (name.size() < 5 || name.size() > 12) return false;
  const size_t dot = name.size() - 4;
  uint64_t k = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (i < dot ? !plain : c != ".VXR"[i - dot]) return false;
    if (i < dot) k = k << 8 | static_cast<uint8_t>(c);
  }
  *key = k;
  return true;
}

}  // namespace

size_t StretchEnd(const std::vector<std::string>& names, size_t begin, size_t end) {
  // Two listings of one file must not run apart: an empty source is
  // removed when it is applied, and the second listing must miss it.
  std::unordered_set<uint64_t> seen;
  seen.reserve(end - begin);
  uint64_t key = 0;
  size_t i = begin;
  for (; i < end; ++i)
    if (!PlainProcessName(names[i], &key) || !seen.insert(key).second) break;
  return i;
}

Workers::Workers(Context& run, const Stages& stages, const std::vector<std::string>& names, size_t begin,
                 size_t end, unsigned threads)
    : run_(&run), stages_(stages), names_(names), begin_(begin), end_(end), claimed_(begin), taken_(begin) {
  shared_.tables = &run;
  shared_.macros = &run.macros;
  shared_.macro_lock = &macro_lock_;
  shared_.staged_macros = run.staged.StagedEndingWith(".MCP");
  results_.resize(end - begin);
  if (const auto& turns = TestTurns()) {
    for (size_t i = begin; i < end; ++i) turns_.push_back(turns(i));
    // A late hand-over waits for the run's thread to take the next source
    // aside; with anyone else at it, it would wait for nothing.
    for (size_t i = 0; i < turns_.size(); ++i)
      if (turns_[i] == Turn::kWorkerLate && (i + 1 == turns_.size() || turns_[i + 1] != Turn::kRunAside))
        turns_[i] = Turn::kWorker;
  }
  threads = std::max(2u, std::min<unsigned>(threads, static_cast<unsigned>(end - begin)));
  for (unsigned t = 0; t + 1 < threads; ++t) asides_.push_back(std::make_unique<Aside>(run, &shared_));
  for (auto& aside : asides_) threads_.emplace_back(&Workers::Work, this, aside.get());
}

Workers::~Workers() {
  {
    std::lock_guard hold(lock_);
    stop_ = true;
  }
  room_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void Workers::Work(Aside* aside) {
  for (;;) {
    size_t i = 0;
    {
      std::unique_lock hold(lock_);
      room_.wait(hold, [&] {
        return stop_ || claimed_ >= end_ || (claimed_ < taken_ + kAhead && ForWorker(claimed_));
      });
      if (stop_ || claimed_ >= end_) return;
      i = claimed_++;
    }
    room_.notify_all();
    // With the turns forced, the run's thread may be waiting for the next
    // source to be claimed so that it can compile the one after it aside.
    if (!turns_.empty()) ready_.notify_all();
    std::unique_ptr<CompiledSource> done = CompileAside(*aside, i);
    {
      std::unique_lock hold(lock_);
      if (TurnOf(i) == Turn::kWorkerLate) {
        room_.wait(hold, [&] {
          return stop_ || (claimed_ > i + 1 && results_[i + 1 - begin_] != nullptr) || claimed_ >= taken_ + kAhead;
        });
      }
      results_[i - begin_] = std::move(done);
    }
    ready_.notify_one();
  }
}

std::unique_ptr<CompiledSource> Workers::CompileAside(Aside& aside, size_t i) {
  Context& ctx = aside.ctx;
  auto r = std::make_unique<CompiledSource>();
  const uint64_t steps = ctx.progress.steps();
  ctx.file_name = names_[i];
  ctx.staged.BeginSource();
  try {
    try {
      r->empty = !CompileSource(ctx, stages_, &aside.source);
    } catch (const CompileError& e) {
      r->error = e;
    } catch (const IoError& e) {
      if (e.writing) throw;
      // A read failure keeps the outputs as far as they went, as an error does.
      r->error = CompileError{ctx.file_name, e.message, ctx.line()};
    }
    if (r->error) {
      ctx.out.Abandon();
      ctx.texts.Abandon();
    }
    r->outputs = ctx.staged.HandOver();
  } catch (const IoError&) {
    // Written again in list order, where a run on one thread meets it.
    r->again = true;
  } catch (...) {
    r->failure = std::current_exception();
  }
  if (!r->empty && !r->again && !r->failure) r->locals.CopyFrom(ctx.locals);
  if (r->again || r->failure) {
    ctx.out.Discard();
    ctx.texts.Discard();
    ctx.staged.Clear();
    r->outputs.clear();
  }
  ctx.source = nullptr;
  r->steps = ctx.progress.steps() - steps;
  return r;
}

std::unique_ptr<CompiledSource> Workers::Take() {
  std::unique_lock hold(lock_);
  for (;;) {
    std::unique_ptr<CompiledSource>& next = results_[taken_ - begin_];
    if (next != nullptr || (claimed_ == taken_ && ForRunInPlace(taken_))) {
      // Compiled, or left for the caller to compile in place.
      std::unique_ptr<CompiledSource> r = std::move(next);
      if (claimed_ == taken_) ++claimed_;
      ++taken_;
      hold.unlock();
      room_.notify_all();
      return r;
    }
    if (claimed_ < end_ && claimed_ < taken_ + kAhead && ForRunAside(claimed_)) {
      // Waiting would leave this core idle: compile a later source aside.
      const size_t i = claimed_++;
      hold.unlock();
      room_.notify_all();
      if (!run_aside_) run_aside_ = std::make_unique<Aside>(*run_, &shared_);
      std::unique_ptr<CompiledSource> done = CompileAside(*run_aside_, i);
      hold.lock();
      results_[i - begin_] = std::move(done);
      if (!turns_.empty()) room_.notify_all();  // a late hand-over waits for it
      continue;
    }
    ready_.wait(hold);
  }
}

bool ApplyCompiled(Context& ctx, CompiledSource& source) {
  HideCursor();
  if (source.failure) std::rethrow_exception(source.failure);
  if (source.again) return false;
  ctx.progress.Add(source.steps);
  if (source.empty) {
    pc::dos::Delete(ctx.file_name);
    return true;
  }
  // What it left, as though it had been compiled in this context: a macro
  // after it sees these, whichever thread compiled it.
  ctx.locals.CopyFrom(source.locals);
  ctx.staged.Receive(std::move(source.outputs));
  if (source.error) throw *source.error;
  return true;
}

void ListCompiler::Compile(Context& ctx, size_t i, bool first) {
  if (workers_ && (workers_->run() != &ctx || workers_->next() != i || i >= workers_->end())) workers_.reset();
  if (!workers_ && threads_ > 1 && !first) {
    size_t end = StretchEnd(names_, i, names_.size());
    if (end - i >= 2) workers_ = std::make_unique<Workers>(ctx, stages_, names_, i, end, threads_);
  }
  if (workers_) {
    std::unique_ptr<CompiledSource> compiled = workers_->Take();
    if (compiled == nullptr) {
      // Next in line and not started: compiled here, straight into the
      // run's outputs, sharing the macro cache with the other threads.
      struct Sharing {
        Context& ctx;
        ~Sharing() {
          ctx.shared = nullptr;
          ctx.spellings = nullptr;
        }
      } sharing{ctx};
      ctx.shared = workers_->shared();
      ctx.spellings = workers_->spellings();
      CompileOne(ctx, stages_, false, source_);
      return;
    }
    if (ApplyCompiled(ctx, *compiled)) return;
    workers_.reset();
  }
  CompileOne(ctx, stages_, first, source_);
}

}  // namespace vxk
