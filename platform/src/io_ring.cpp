#include "io_ring.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include <linux/magic.h>
#include <sys/vfs.h>
#include <unistd.h>

#include "pc/dos.h"

namespace pc::dos {
namespace {

// -1: not decided (VXKIT_IO_URING unread); else one of these.
enum : int { kNoRing = 0, kNamesOnRing = 1, kAllOnRing = 2 };
std::atomic<int> g_use{-1};

// Files held in memory (tmpfs, ramfs) have no inline reads or writes: a
// ring hands each to a worker thread (two hand-offs), where a plain call
// copies the bytes at once on the caller's thread. Their opens and closes,
// like every cached open, read and close of a disk file system, the ring
// does inline.
bool BytesInlineHere() {
  struct statfs fs {};
  if (statfs(".", &fs) != 0) return true;
  return fs.f_type != TMPFS_MAGIC && fs.f_type != RAMFS_MAGIC;
}

int Use() {
  int u = g_use.load();
  if (u < 0) {
    // Unset: decided by the file system the program starts in (the
    // compiler's project); "1" puts everything on the ring anywhere,
    // "names" only the opens and closes, "0" nothing.
    const std::string setting = GetEnv("VXKIT_IO_URING");
    u = setting == "0"       ? kNoRing
        : setting == "1"     ? kAllOnRing
        : setting == "names" ? kNamesOnRing
        : BytesInlineHere()  ? kAllOnRing
                             : kNamesOnRing;
    g_use.store(u);
  }
  return u;
}

struct ThreadRing {
  std::unique_ptr<Ring> ring;
  bool tried = false;
};
thread_local ThreadRing t_ring;
thread_local uint64_t t_submissions = 0;

}  // namespace

uint64_t Ring::Submissions() { return t_submissions; }

void Ring::Allow(bool on, bool bytes) { g_use.store(!on ? kNoRing : bytes ? kAllOnRing : kNamesOnRing); }

bool Ring::Allowed() { return Use() != kNoRing; }

bool Ring::BytesOnRing() { return Use() == kAllOnRing; }

Ring* Ring::OfThread() {
  if (!Allowed()) return nullptr;
  ThreadRing& t = t_ring;
  if (!t.tried) {
    t.tried = true;
    std::unique_ptr<Ring> r(new Ring());
    if (r->Setup()) t.ring = std::move(r);
  }
  return t.ring != nullptr && t.ring->ready_ ? t.ring.get() : nullptr;
}

bool Ring::Setup() {
  io_uring_params p{};
  // One submitter, completions run when it waits: the cheapest mode, from
  // Linux 6.1; older kernels take the plain one.
  p.flags = IORING_SETUP_SINGLE_ISSUER | IORING_SETUP_DEFER_TASKRUN;
  int r = io_uring_queue_init_params(kEntries, &ring_, &p);
  if (r == -EINVAL) {
    p = io_uring_params{};
    r = io_uring_queue_init_params(kEntries, &ring_, &p);
  }
  if (r < 0) return false;
  ready_ = true;
  io_uring_probe* probe = io_uring_get_probe_ring(&ring_);
  bool ops = probe != nullptr;
  for (int op : {IORING_OP_OPENAT, IORING_OP_READ, IORING_OP_WRITE, IORING_OP_CLOSE, IORING_OP_STATX,
                 IORING_OP_RENAMEAT})
    ops = ops && io_uring_opcode_supported(probe, op);
  if (probe != nullptr) io_uring_free_probe(probe);
  // Direct descriptors (Linux 5.19's sparse table) are what keeps a chain
  // to one submission.
  return ops && io_uring_register_files_sparse(&ring_, kSlots) == 0;
}

Ring::~Ring() {
  Run();  // queued closes
  if (ready_) io_uring_queue_exit(&ring_);
}

void Ring::CloseLater(int fd) {
  Reserve(1, 0);
  if (!ready_) {
    ::close(fd);
    return;
  }
  Closing& c = closing_[closings_++];
  c.fd = fd;
  Add(&c.result, 0, [&](io_uring_sqe* s) { io_uring_prep_close(s, fd); });
}

void Ring::Reserve(unsigned sqes, unsigned slots) {
  if (queued_ + sqes > kEntries || next_slot_ + slots > kSlots) Run();
}

io_uring_sqe* Ring::NextSqe() {
  io_uring_sqe* sqe = io_uring_get_sqe(&ring_);
  if (sqe == nullptr) {  // Reserve keeps this from happening
    Run();
    sqe = io_uring_get_sqe(&ring_);
  }
  ++queued_;
  return sqe;
}

void Ring::Run() {
  unsigned left = queued_;
  queued_ = 0;
  next_slot_ = 0;
  const unsigned closings = closings_;
  closings_ = 0;
  if (left == 0 || !ready_) return;
  ++t_submissions;
  int r = io_uring_submit_and_wait(&ring_, left);
  while (r == -EINTR) r = io_uring_submit_and_wait(&ring_, 0);
  while (r >= 0 && left > 0) {
    io_uring_cqe* cqe = nullptr;
    r = io_uring_wait_cqe(&ring_, &cqe);
    if (r == -EINTR) {
      r = 0;
      continue;
    }
    if (r < 0) break;
    *static_cast<int*>(io_uring_cqe_get_data(cqe)) = cqe->res;
    io_uring_cqe_seen(&ring_, cqe);
    --left;
  }
  if (r < 0) {
    // The kernel took no more: what did not complete stays -ECANCELED (an
    // error to every caller), and this thread goes on with plain calls.
    io_uring_queue_exit(&ring_);
    ready_ = false;
  }
  for (unsigned i = 0; i < closings; ++i)
    if (closing_[i].result == -ECANCELED) ::close(closing_[i].fd);
}

}  // namespace pc::dos
