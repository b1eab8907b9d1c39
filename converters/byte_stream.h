// Where a converter's bytes come from and go to: DOS files in the programs,
// memory in tests and fuzzing. Reads go through one 4096-byte buffer that is
// refilled when used up and reloaded after every seek; bytes past the end of
// the input read as 0, so a short or damaged file is never read out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "pc/dos.h"

namespace converters {

class InputBuffer {
 public:
  static constexpr size_t kSize = 4096;
  explicit InputBuffer(pc::dos::File* file) : file_(file) {}
  InputBuffer(const uint8_t* data, size_t size) : data_(data), data_size_(size) {}

  int64_t size() const { return size_; }
  // Sets the input size (files: from DOS). Returns a DOS error.
  int Init();
  int Seek(int64_t pos);
  // The next byte; 0 past the end (`at_end` tells).
  uint8_t Next() {
    if (pos_ < len_) return buf_[pos_++];
    return Refill() ? buf_[pos_++] : 0;
  }
  bool at_end() const { return pos_ >= len_ && ended_; }
  int error() const { return error_; }

 private:
  bool Refill();
  pc::dos::File* file_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t data_size_ = 0;
  int64_t size_ = 0;
  int64_t next_offset_ = 0;  // file offset of the byte after the buffer
  uint8_t buf_[kSize];
  size_t len_ = 0;
  size_t pos_ = 0;
  bool ended_ = false;
  int error_ = pc::dos::kOk;
};

// A sink: a DOS file or a growing byte vector. Returns a DOS error.
struct Output {
  pc::dos::File* file = nullptr;
  std::vector<uint8_t>* memory = nullptr;
  int Write(const void* p, size_t n);
};

}  // namespace converters
