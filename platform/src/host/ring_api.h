// The kernel's ring for the file layer, where the host has one. Elsewhere
// (the web) these stand-ins let the callers compile: their ring is never made
// (`Ring::OfThread()` is null, see no_ring.cpp), so every file takes the
// plain calls, which give the same answers.
#pragma once
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <liburing.h>
#else
#include <sys/stat.h>

#include <cstdint>

struct io_uring {};
struct io_uring_sqe {};
struct statx_timestamp {
  int64_t tv_sec;
  uint32_t tv_nsec;
};
struct statx {
  uint32_t stx_mask, stx_blksize;
  uint64_t stx_attributes;
  uint32_t stx_nlink, stx_uid, stx_gid;
  uint16_t stx_mode;
  uint64_t stx_ino, stx_size, stx_blocks;
  statx_timestamp stx_atime, stx_btime, stx_ctime, stx_mtime;
  uint32_t stx_dev_major, stx_dev_minor;
};
constexpr unsigned IOSQE_FIXED_FILE = 1u << 0;
constexpr unsigned IOSQE_IO_HARDLINK = 1u << 3;
constexpr unsigned STATX_TYPE = 0x1u, STATX_MODE = 0x2u;
inline void io_uring_prep_openat(io_uring_sqe*, int, const char*, int, mode_t) {}
inline void io_uring_prep_openat_direct(io_uring_sqe*, int, const char*, int, mode_t, unsigned) {}
inline void io_uring_prep_read(io_uring_sqe*, int, void*, unsigned, uint64_t) {}
inline void io_uring_prep_write(io_uring_sqe*, int, const void*, unsigned, uint64_t) {}
inline void io_uring_prep_close_direct(io_uring_sqe*, unsigned) {}
inline void io_uring_prep_statx(io_uring_sqe*, int, const char*, int, unsigned, struct statx*) {}
inline void io_uring_prep_renameat(io_uring_sqe*, int, const char*, int, const char*, unsigned) {}
inline void io_uring_sqe_set_flags(io_uring_sqe*, unsigned) {}
inline void io_uring_sqe_set_data(io_uring_sqe*, void*) {}
#endif
