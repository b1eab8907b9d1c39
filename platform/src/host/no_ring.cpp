// The file layer's ring on a host without one (the web): never made, so
// every caller takes its plain path. The members a ring would run cannot be
// reached without a ring; reaching one anyway is a fault worth a stop.
#include <cstdio>
#include <cstdlib>

#include "../io_ring.h"

namespace pc::dos {
namespace {
[[noreturn]] void NoRing() {
  std::fputs("vxkit: no file ring on this host\n", stderr);
  std::abort();
}
}  // namespace

Ring* Ring::OfThread() { return nullptr; }
void Ring::Allow(bool, bool) {}
bool Ring::Allowed() { return false; }
bool Ring::BytesOnRing() { return false; }
uint64_t Ring::Submissions() { return 0; }
Ring::~Ring() = default;
void Ring::Reserve(unsigned, unsigned) { NoRing(); }
void Ring::Run() { NoRing(); }
void Ring::CloseLater(int) { NoRing(); }
io_uring_sqe* Ring::NextSqe() { NoRing(); }

}  // namespace pc::dos
