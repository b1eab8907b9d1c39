// Scratch files of staged outputs, and the leftovers of runs that are gone.
//
// A staged output is written to `NAME.~new`, or `NAME.~new-PID-N` when that
// name is taken, and renamed over NAME when complete. A run killed before
// the rename leaves its scratch behind. Who may remove it:
//
//   - While a process holds scratch files in a directory it holds a shared
//     flock on the directory itself (no file of its own to leave behind),
//     taken before the first scratch there is made and let go when the last
//     is renamed or removed; the kernel lets it go when the process dies.
//   - RemoveStaleScratch tries an exclusive flock without waiting. Granted,
//     no live process has scratch in the directory, so every `*.~new` and
//     `*.~new-PID-N` there is a dead run's. Refused, only `NAME.~new-PID-N`
//     whose process no longer exists (or is this one, not holding it) go;
//     `NAME.~new` carries no owner and stays for a later run.
//   - This process's own live scratch is never touched either way.
//
// A writer whose lock cannot be had (the directory cannot be opened) could
// lose its scratch to a cleaner; such a directory takes no new file either,
// so its scratch create fails first. Directories shared between pid
// namespaces or machines are outside the pid rule, as for the names.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>

#include "dos_internal.h"
#include "pc/dos.h"

namespace pc::dos {
namespace {

constexpr std::string_view kScratchMark = ".~new";

std::mutex g_mutex;
std::set<std::string> g_live;
struct DirectoryHold {
  int fd = -1;
  int scratch = 0;  // scratch files of this process in the directory
};
std::map<std::string, DirectoryHold> g_held;

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

int OpenDirectory(const std::string& dir) {
  return ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

int FlockRetry(int fd, int op) {
  int r;
  do r = flock(fd, op);
  while (r != 0 && errno == EINTR);
  return r;
}

// Called with g_mutex held. The shared lock may wait for a cleaner's brief
// exclusive one.
void Hold(const std::string& scratch) {
  DirectoryHold& h = g_held[DirectoryOf(scratch)];
  if (h.scratch++ > 0) return;
  h.fd = OpenDirectory(DirectoryOf(scratch));
  if (h.fd >= 0) FlockRetry(h.fd, LOCK_SH);
}

void Release(const std::string& scratch) {
  auto it = g_held.find(DirectoryOf(scratch));
  if (it == g_held.end()) return;
  if (--it->second.scratch > 0) return;
  if (it->second.fd >= 0) ::close(it->second.fd);  // lets the lock go
  g_held.erase(it);
}

bool ProcessGone(long pid) {
  if (pid <= 0 || pid > 0x7FFFFFFF) return false;
  return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// The pid of `NAME.~new-PID-N`, 0 for `NAME.~new`, -1 for any other name.
long ScratchOwner(std::string_view name) {
  size_t mark = name.rfind(kScratchMark);
  if (mark == std::string_view::npos || mark == 0) return -1;
  std::string_view rest = name.substr(mark + kScratchMark.size());
  if (rest.empty()) return 0;
  if (rest[0] != '-') return -1;
  rest.remove_prefix(1);
  size_t dash = rest.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash > 10 || dash + 1 == rest.size()) return -1;
  long pid = 0;
  for (size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return -1;
    if (i < dash) pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

bool TakeScratchName(const std::string& scratch) {
  std::lock_guard lock(g_mutex);
  if (!g_live.insert(scratch).second) return false;
  Hold(scratch);
  return true;
}

void ForgetScratch(const std::string& scratch) {
  std::lock_guard lock(g_mutex);
  if (g_live.erase(scratch) > 0) Release(scratch);
}

int RemoveStaleScratch(std::string_view directory, size_t* removed) {
  if (removed != nullptr) *removed = 0;
  std::string dir;
  int err = Resolve(directory, true, &dir);
  if (err != kOk) return err;
  // This process's writers wait here, never between the look and the unlink.
  std::lock_guard lock(g_mutex);
  const int dir_fd = OpenDirectory(dir);
  if (dir_fd < 0) return kPathNotFound;
  // Granted only when no live process holds scratch here (this one
  // included: its own shared lock is another open of the directory).
  const bool nobody = FlockRetry(dir_fd, LOCK_EX | LOCK_NB) == 0;
  DIR* d = fdopendir(::dup(dir_fd));
  const long self = static_cast<long>(getpid());
  while (d != nullptr) {
    const dirent* e = readdir(d);
    if (e == nullptr) break;
    const std::string name = e->d_name;
    const long owner = ScratchOwner(name);
    if (owner < 0) continue;
    const std::string path = JoinPath(dir, name);
    if (g_live.contains(path)) continue;
    const bool stale = nobody || (owner > 0 && (owner == self || ProcessGone(owner)));
    if (!stale) continue;
    struct stat st {};
    if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlinkat(dir_fd, e->d_name, 0) == 0) {
      NoteRemoved(path);
      if (removed != nullptr) ++*removed;
    }
  }
  if (d != nullptr) closedir(d);
  ::close(dir_fd);  // and with it the exclusive lock
  return kOk;
}

}  // namespace pc::dos
