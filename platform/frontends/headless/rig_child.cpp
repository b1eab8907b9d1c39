// The rig for whole programs: a kit program runs as a child process on a
// headless machine that this process made, on a virtual clock.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <deque>
#include <stdexcept>

#include "../../src/exec_internal.h"
#include "../../src/keys.h"
#include "pc/exec.h"
#include "pc/rig.h"
#include "rig_common.h"

namespace pc::rig {

// Holds the machine map shared with the child, the child's pid, and whether it has been reaped
// together with its wait status. It also holds keys waiting for room in the child's key buffer and
// the path of the file that collects the child's output.
struct Rig::Impl {
  internal::MachineMap map;
  pid_t pid = -1;
  bool ended = false;
  int status = 0;
  std::deque<uint16_t> pending;
  std::string output_path;

  internal::MachineState* M() {
    if (map.state == nullptr) throw std::logic_error("the rig has no program: call Launch first");
    return map.state;
  }
  void Feed() {
    while (!pending.empty() && internal::PushKeyTo(M(), pending.front())) pending.pop_front();
  }
  // Returns whether the child has ended, blocking only when flags is 0. After the first successful
  // waitpid the status is kept and waitpid is not called again. A Rig that never launched counts
  // as ended.
  bool Reap(int flags) {
    if (ended || pid < 0) return true;
    int st = 0;
    pid_t r = waitpid(pid, &st, flags);
    if (r == pid) {
      ended = true;
      status = st;
    }
    return ended;
  }
};

namespace {

// Monotonic seconds for the timeouts, so they are unaffected by changes to the wall clock.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

uint16_t Named(std::string_view name) {
  uint16_t key = KeyByName(name);
  if (key == 0) throw std::invalid_argument("no key is named '" + std::string(name) + "'");
  return key;
}

}  // namespace

Rig::Rig() : impl_(new Impl) {
  // Programs under the rig make no sound unless a test asks for it.
  setenv("KIT_AUDIO", "none", 0);
}

Rig::~Rig() {
  // The child is killed and reaped before the shared map is freed.
  Kill();
  if (!impl_->output_path.empty()) unlink(impl_->output_path.c_str());
  internal::FreeMachine(&impl_->map);
  delete impl_;
}

bool Rig::Launch(const std::string& program, const std::vector<std::string>& args,
                 const std::string& directory) {
  // Each Rig launches at most once; a second call returns false.
  if (impl_->pid >= 0) return false;
  std::string path = exec::InstallDirectory() + "/" + program;
  bool kit = false;
  std::string found = exec::FindProgram(program, &kit);
  if (!kit) {
    // Only the install directory's programs run on the rig's machine.
    std::string lower;
    // A name outside the kit's programs loses its extension and is lowercased, so "PLAY.EXE"
    // becomes install directory + "/play". A name without a dot is kept whole.
    for (char c : program.substr(0, program.find('.'))) lower.push_back(c >= 'A' && c <= 'Z' ? c + 32 : c);
    path = exec::InstallDirectory() + "/" + lower;
  } else {
    path = found;
  }
  if (access(path.c_str(), X_OK) != 0) return false;
  impl_->map = internal::MakeMachine(true);
  if (impl_->map.state == nullptr) return false;

  char tmpl[] = "/tmp/kit-rig-out-XXXXXX";
  int out = mkostemp(tmpl, O_CLOEXEC);
  // If mkostemp fails, out stays negative and the output path stays empty, so Output returns
  // nothing.
  if (out >= 0) impl_->output_path = tmpl;

  internal::SpawnPlan plan;
  plan.path = path;
  plan.argv.push_back(path);
  for (const auto& a : args) plan.argv.push_back(a);
  plan.env = internal::ChildEnvironment(impl_->map.fd);
  plan.inherit_fd = impl_->map.fd;
  plan.directory = directory;
  // The child's stdout and stderr share one file. The parent closes its own descriptor after the
  // spawn and reads the file by path later.
  plan.stdout_fd = out;
  plan.stderr_fd = out;
  int error = 0;
  impl_->pid = internal::Spawn(plan, &error);
  if (out >= 0) close(out);
  return impl_->pid >= 0;
}

void Rig::Key(std::string_view name) {
  impl_->M();
  impl_->pending.push_back(Named(name));
  impl_->Feed();
}

void Rig::Keys(std::initializer_list<std::string_view> names) {
  for (auto n : names) Key(n);
}

void Rig::Text(std::string_view cp850) {
  impl_->M();
  for (char c : cp850) impl_->pending.push_back(internal::CharacterKey(static_cast<uint8_t>(c)));
  impl_->Feed();
}

void Rig::MouseMove(int x, int y) {
  auto* m = impl_->M();
  internal::MouseInputOn(m, x, y, static_cast<int>(m->mouse_buttons.load()));
}

void Rig::MouseButtons(int buttons) {
  auto* m = impl_->M();
  internal::MouseInputOn(m, m->mouse_x.load(), m->mouse_y.load(), buttons);
}

void Rig::AdvanceTicks(uint32_t ticks) {
  // The tick count is multiplied in 64 bits, and SignalEventOn wakes the child if it waits on the
  // clock.
  impl_->M()->clock_units.fetch_add(uint64_t{ticks} * internal::kUnitsPerTick);
  internal::SignalEventOn(impl_->M());
}

void Rig::Close() {
  auto* m = impl_->M();
  // When RequestClose returns false, the close is forced.
  if (!internal::RequestClose(m, internal::MonotonicMs(), true)) internal::ForceClose(m);
}

uint32_t Rig::Ticks() {
  // Converts clock units to ticks and wraps at kTicksPerDay, as the BIOS count does at midnight.
  // For example, a day plus 5 ticks of units reads 5.
  return static_cast<uint32_t>((impl_->M()->clock_units.load() / internal::kUnitsPerTick) % kTicksPerDay);
}

int Rig::SoundCount() { return static_cast<int>(impl_->M()->sound_count.load()); }

// Feeds keys, then returns true as soon as the child has ended, or as soon as no key is queued and
// the program is idle. idle_seq is read before the idle test, so a change in between makes the
// futex wait return at once. Each wait lasts at most 50 ms; with 0.02 s left it lasts 21 ms.
// Returns false at the deadline.
bool Rig::WaitIdle(double timeout_s) {
  auto* m = impl_->M();
  double deadline = Now() + timeout_s;
  for (;;) {
    impl_->Feed();
    if (impl_->Reap(WNOHANG)) return true;
    uint32_t seen = m->idle_seq.load();
    if (impl_->pending.empty() && internal::ProgramIdle(m)) return true;
    double left = deadline - Now();
    if (left <= 0) return false;
    internal::FutexWait(&m->idle_seq, seen, left > 0.05 ? 50 : static_cast<int>(left * 1000) + 1);
  }
}

// Reaps through the Impl pointer, so even this const call can record the child's end.
bool Rig::Ended() const { return impl_->Reap(WNOHANG); }

// Waits up to 10 s, feeding keys every 2 ms. A child still running then is killed, and -1 is
// returned for that case and for a child ended by a signal.
int Rig::ExitCode() {
  double deadline = Now() + 10;
  while (!impl_->Reap(WNOHANG) && Now() < deadline) {
    impl_->Feed();
    usleep(2000);
  }
  if (!impl_->ended) Kill();
  if (impl_->ended && WIFEXITED(impl_->status)) return WEXITSTATUS(impl_->status);
  return -1;
}

void Rig::Kill() {
  if (impl_->pid < 0 || impl_->ended) return;
  // SIGKILL, then a blocking reap, so the status is recorded and no zombie is left.
  kill(impl_->pid, SIGKILL);
  impl_->Reap(0);
}

std::string Rig::ScreenText() { return detail::ScreenText(impl_->M()); }
std::string Rig::Row(int row) { return detail::Row(impl_->M(), row); }
uint8_t Rig::CharAt(int column, int row) { return detail::CellByte(impl_->M(), column, row, 0); }
uint8_t Rig::AttrAt(int column, int row) { return detail::CellByte(impl_->M(), column, row, 1); }
int Rig::CursorRow() { return static_cast<int>(impl_->M()->cursor_row.load()) + 1; }
int Rig::CursorColumn() { return static_cast<int>(impl_->M()->cursor_column.load()) + 1; }
bool Rig::CursorVisible() { return detail::CursorVisible(impl_->M()); }

void Rig::Dac(uint8_t index, uint8_t* r, uint8_t* g, uint8_t* b) {
  auto* m = impl_->M();
  *r = m->dac[index][0];
  *g = m->dac[index][1];
  *b = m->dac[index][2];
}

// Points into the machine map, which the destructor frees.
const uint8_t* Rig::FrameBuffer() { return impl_->M()->frame; }
int Rig::FrameWidth() { return static_cast<int>(impl_->M()->frame_width.load()); }
int Rig::FrameHeight() { return static_cast<int>(impl_->M()->frame_height.load()); }
int Rig::VideoMode() { return static_cast<int>(impl_->M()->video_mode.load()); }

uint8_t Rig::Border() { return static_cast<uint8_t>(impl_->M()->border.load()); }

std::string Rig::Dump() {
  std::string out = detail::Dump(impl_->M());
  // Reports the end only if it has already been reaped; Dump does not reap.
  if (impl_->ended) {
    out += WIFEXITED(impl_->status) ? "ended with exit code " + std::to_string(WEXITSTATUS(impl_->status))
                                    : "ended by signal " + std::to_string(WTERMSIG(impl_->status));
    out += "\n";
  }
  std::string o = Output();
  if (!o.empty()) out += "output:\n" + o;
  return out;
}

// Rereads the whole file on each call, so it returns everything the child has written so far, not
// only what is new.
std::string Rig::Output() {
  if (impl_->output_path.empty()) return {};
  std::string text;
  int fd = open(impl_->output_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

}  // namespace pc::rig
