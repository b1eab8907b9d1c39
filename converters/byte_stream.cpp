/*
 * Feeds InputBuffer from either a DOS file or a memory block, and writes Output to either a file
 * or a growing vector. Seek empties the buffer, so the next Next calls Refill at the new offset.
 * For memory input Init must run first, since size_ bounds each copy and starts at 0.
 */
#include "byte_stream.h"

#include <algorithm>
#include <cstring>

namespace converters {

int InputBuffer::Init() {
  if (file_ == nullptr) {
    size_ = static_cast<int64_t>(data_size_);
    return pc::dos::kOk;
  }
  return file_->Size(&size_);
}

int InputBuffer::Seek(int64_t pos) {
  len_ = pos_ = 0;
  ended_ = false;
  next_offset_ = std::max<int64_t>(pos, 0);
  if (file_ != nullptr) {
    int err = file_->Seek(next_offset_);
    if (err != pc::dos::kOk) {
      error_ = err;
      ended_ = true;
    }
  }
  return error_;
}

bool InputBuffer::Refill() {
  if (ended_) return false;
  len_ = pos_ = 0;
  if (file_ == nullptr) {
    if (next_offset_ < size_) {
      len_ = std::min(kSize, static_cast<size_t>(size_ - next_offset_));
      std::memcpy(buf_, data_ + next_offset_, len_);
    }
  } else {
    int err = file_->Read(buf_, kSize, &len_);
    if (err != pc::dos::kOk) {
      error_ = err;
      len_ = 0;
    }
  }
  next_offset_ += static_cast<int64_t>(len_);
  // An empty read, whether at the end or after a read error, sets ended_; from then on Refill
  // returns false without reading again until the next Seek.
  if (len_ == 0) ended_ = true;
  return len_ > 0;
}

int Output::Write(const void* p, size_t n) {
  if (file != nullptr) return file->Write(p, n);
  auto* b = static_cast<const uint8_t*>(p);
  memory->insert(memory->end(), b, b + n);
  return pc::dos::kOk;
}

}  // namespace converters
