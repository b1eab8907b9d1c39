// The Linux host, machine side: the record in a memfd that EXEC'd kit
// programs map too, futex waits, the terminal or the window.
#include <fcntl.h>
#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "host.h"

namespace pc::internal {
Frontend* StartTerminalFrontend();
Frontend* StartWindowFrontend(bool whole_run);
}  // namespace pc::internal

namespace pc::host {

// A memfd grown to `bytes` with ftruncate, so it reads as zeros, and mapped shared; any failure
// closes the descriptor and returns the empty Region.
Region NewRegion(size_t bytes) {
  Region region;
  int fd = memfd_create("vxkit-machine", MFD_CLOEXEC);
  if (fd < 0) return region;
  if (ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
    close(fd);
    return region;
  }
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (p == MAP_FAILED) {
    close(fd);
    return region;
  }
  region.base = p;
  region.fd = fd;
  return region;
}

void* MapRegion(int fd, size_t bytes) {
  struct stat st {};
  // The size check turns away a descriptor that is not a region of exactly this size.
  if (fstat(fd, &st) != 0 || st.st_size != static_cast<off_t>(bytes)) return nullptr;
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  return p == MAP_FAILED ? nullptr : p;
}

void UnmapRegion(void* base, size_t bytes) { munmap(base, bytes); }

void WaitWord(std::atomic<uint32_t>* word, uint32_t seen, int timeout_ms) {
  // FUTEX_WAIT returns at once when the word no longer holds `seen`; the timeout is relative.
  timespec ts{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT, seen, timeout_ms >= 0 ? &ts : nullptr,
          nullptr, 0);
}

void WakeWord(std::atomic<uint32_t>* word) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE, 1 << 30, nullptr, nullptr, 0);
}

void SleepNs(uint64_t ns) {
  timespec ts{static_cast<time_t>(ns / 1000000000ull), static_cast<long>(ns % 1000000000ull)};
  // nanosleep writes the time left back into ts, so an interrupted sleep resumes with only the
  // rest.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

void EndWithParent() {
  pid_t parent = getppid();
  prctl(PR_SET_PDEATHSIG, SIGHUP);
  // The parent may have died before the death signal was armed; a changed parent id catches that
  // case.
  if (getppid() != parent) raise(SIGHUP);
}

bool HasOwnDisplay() { return false; }

internal::Frontend* StartDisplay(bool window, bool terminal) {
  // The window is tried first, and the terminal only when no window could be started.
  internal::Frontend* f = window ? internal::StartWindowFrontend(true) : nullptr;
  if (f == nullptr && terminal) f = internal::StartTerminalFrontend();
  return f;
}

}  // namespace pc::host
