// Many file operations in one system call: a thread's io_uring, with a
// small table of direct descriptors so an open, its read or write and its
// close go in as one linked chain. Only dos.cpp uses it; every caller has a
// plain path for when no ring can be had.
//
// Where the kernel cannot read or write a file's bytes inline (files held
// in memory: tmpfs, ramfs), each such request would go to the ring's worker
// threads; there the ring takes only the opens and closes, which it does
// inline, and the bytes go through plain calls on ordinary descriptors.
#pragma once
#include "host/ring_api.h"

#include <cerrno>
#include <cstdint>

namespace pc::dos {

class Ring {
 public:
  // Requests one submission holds, and direct descriptors (one per chain).
  static constexpr unsigned kEntries = 64;
  static constexpr unsigned kSlots = 32;

  // The calling thread's ring (a ring takes one submitter only), made on
  // first use; nullptr when the kernel refuses one (no io_uring, a seccomp
  // filter, io_uring_disabled) or the ring is turned off.
  static Ring* OfThread();
  // Turned off, every file goes through the plain calls (tests, and
  // VXKIT_IO_URING=0).
  // `bytes`: reads and writes on the ring too, not only opens and closes.
  static void Allow(bool on, bool bytes = true);
  static bool Allowed();
  // Whether reads and writes go on the ring (else the plain calls).
  static bool BytesOnRing();
  // Submissions this thread's ring has run (tests see the batching).
  static uint64_t Submissions();

  ~Ring();
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;

  // Makes room for a chain of `sqes` requests using `slots` descriptors in
  // the current submission: when it does not fit, what is queued runs first
  // (a chain is never split between submissions).
  void Reserve(unsigned sqes, unsigned slots);
  // The next free descriptor of the current submission.
  unsigned TakeSlot() { return next_slot_++; }
  // A request, made by prep(sqe), whose completion result goes to *result
  // (-errno or the operation's answer); flags: its IOSQE_* flags.
  template <class Prep>
  void Add(int* result, unsigned flags, Prep prep) {
    *result = -ECANCELED;
    if (!ready_) return;
    io_uring_sqe* sqe = NextSqe();
    prep(sqe);
    io_uring_sqe_set_flags(sqe, flags);
    io_uring_sqe_set_data(sqe, result);
  }
  // Submits what is queued and waits for every completion.
  void Run();
  // Closes an ordinary descriptor with the next submission: none of its own.
  void CloseLater(int fd);

 private:
  Ring() = default;
  bool Setup();
  io_uring_sqe* NextSqe();
  io_uring ring_{};
  bool ready_ = false;
  unsigned queued_ = 0;
  unsigned next_slot_ = 0;
  // Descriptors whose close is queued, each with its answer; a close the
  // kernel never ran is made plain, so no descriptor stays open.
  struct Closing {
    int fd = -1;
    int result = 0;
  };
  Closing closing_[kEntries];
  unsigned closings_ = 0;
};

}  // namespace pc::dos
