#include "dbfiles.h"

#include <algorithm>
#include <cstring>

#include "database.h"
#include "pc/bytes.h"

namespace vxk {

void ThrowIo(int dos_error, std::string_view file_name, bool writing) {
  std::string message;
  if (writing) {
    message = dos_error == pc::dos::kDiskWriteError ? "Error de escritura en " : "No se puede crear ";
  } else {
    message = dos_error == pc::dos::kFileNotFound || dos_error == pc::dos::kPathNotFound
                  ? "No se encuentra "
                  : "Error de lectura en ";
  }
  message += file_name;
  throw IoError{message};
}

// ---- output buffer ----

OutputBuffer::OutputBuffer() = default;

void OutputBuffer::Create(std::string_view name) {
  Abandon();
  name_ = name;
  if (buf_.size() != kBlockBytes) buf_.resize(kBlockBytes);
  int err = pc::dos::Create(name, &file_);
  if (err != pc::dos::kOk) ThrowIo(err, name, true);
}

void OutputBuffer::WriteOut() {
  if (used_ == 0) return;
  int err = file_.Write(buf_.data(), used_);
  used_ = 0;
  if (err != pc::dos::kOk) ThrowIo(pc::dos::kDiskWriteError, name_, true);
}

void OutputBuffer::Append(const void* bytes, size_t n) {
  if (n == 0) return;
  total_ += n;
  if (used_ + n > kBlockBytes) WriteOut();
  if (n > kBlockBytes) {
    // More than a whole buffer (a large compiled macro being copied in):
    // it goes straight to the file, after what was buffered before it.
    int err = file_.Write(bytes, n);
    if (err != pc::dos::kOk) ThrowIo(pc::dos::kDiskWriteError, name_, true);
    return;
  }
  std::memcpy(buf_.data() + used_, bytes, n);
  used_ += n;
}

void OutputBuffer::Finish() {
  WriteOut();
  int err = file_.Close();
  if (err != pc::dos::kOk) ThrowIo(pc::dos::kDiskWriteError, name_, true);
}

void OutputBuffer::Abandon() {
  used_ = 0;
  total_ = 0;
  file_.Close();
}

// ---- block reader ----

BlockReader::BlockReader(size_t block_bytes) : block_bytes_(block_bytes > 0 ? block_bytes : 1) {}

void BlockReader::StartBytes(std::string_view bytes) {
  Close();
  if (buf_.size() != block_bytes_) buf_.resize(block_bytes_);
  memory_ = bytes;
  from_memory_ = true;
  Fill();
}

void BlockReader::Start(std::string_view name) {
  Close();
  name_ = name;
  if (buf_.size() != block_bytes_) buf_.resize(block_bytes_);
  int err = pc::dos::Open(name, pc::dos::Access::kRead, &file_);
  if (err != pc::dos::kOk) ThrowIo(err, name, false);
  Fill();
}

bool BlockReader::Fill() {
  if (eof_) return false;
  size_t got = 0;
  if (from_memory_) {
    got = std::min(memory_.size(), buf_.size());
    std::memcpy(buf_.data(), memory_.data(), got);
    memory_.remove_prefix(got);
  } else {
    int err = file_.Read(buf_.data(), buf_.size(), &got);
    if (err != pc::dos::kOk) ThrowIo(err, name_, false);
  }
  len_ = got;
  pos_ = 0;
  if (got == 0) eof_ = true;
  return got > 0;
}

bool BlockReader::Read(void* out, size_t n) {
  auto* o = static_cast<uint8_t*>(out);
  size_t done = 0;
  while (done < n) {
    if (pos_ >= len_ && !Fill()) return false;
    size_t take = std::min(n - done, len_ - pos_);
    std::memcpy(o + done, buf_.data() + pos_, take);
    pos_ += take;
    done += take;
  }
  return true;
}

bool BlockReader::AtEnd() {
  if (pos_ < len_) return false;
  return !Fill();
}

void BlockReader::Close() {
  file_.Close();
  len_ = pos_ = 0;
  eof_ = false;
  memory_ = {};
  from_memory_ = false;
}

// ---- text files ----

namespace {
constexpr size_t kTextFlushBytes = 32768;
}

void TextFiles::Create(std::string_view index_name, std::string_view pack_name) {
  Abandon();
  index_name_ = index_name;
  pack_name_ = pack_name;
  count_ = 0;
  offset_ = 0;
  int err = pc::dos::Create(index_name, &index_);
  if (err != pc::dos::kOk) ThrowIo(err, index_name, true);
  err = pc::dos::Create(pack_name, &pack_);
  if (err != pc::dos::kOk) ThrowIo(err, pack_name, true);
}

void TextFiles::Add(std::string_view text) {
  size_t n = std::min(text.size(), kMaxTextBytes);
  uint8_t field[4];
  pc::PutU32(field, offset_);
  index_buf_.insert(index_buf_.end(), field, field + 4);
  pc::PutU16(field, static_cast<uint16_t>(n));
  pack_buf_.insert(pack_buf_.end(), field, field + 2);
  size_t at = pack_buf_.size();
  pack_buf_.insert(pack_buf_.end(), text.begin(), text.begin() + static_cast<ptrdiff_t>(n));
  ScrambleText(pack_buf_.data() + at, n);
  offset_ += static_cast<uint32_t>(n + 2);
  ++count_;
  if (pack_buf_.size() >= kTextFlushBytes) WriteOut();
}

void TextFiles::WriteOut() {
  // Buffers are emptied first so an abandoned run never writes them twice.
  std::vector<uint8_t> index, pack;
  index.swap(index_buf_);
  pack.swap(pack_buf_);
  if (!index.empty() && index_.Write(index.data(), index.size()) != pc::dos::kOk)
    ThrowIo(pc::dos::kDiskWriteError, index_name_, true);
  if (!pack.empty() && pack_.Write(pack.data(), pack.size()) != pc::dos::kOk)
    ThrowIo(pc::dos::kDiskWriteError, pack_name_, true);
  index.clear();
  pack.clear();
  index_buf_.swap(index);  // keep the capacity
  pack_buf_.swap(pack);
}

void TextFiles::Finish() {
  WriteOut();
  int e1 = index_.Close();
  int e2 = pack_.Close();
  if (count_ == 0) {
    pc::dos::Delete(index_name_);
    pc::dos::Delete(pack_name_);
    return;
  }
  if (e1 != pc::dos::kOk) ThrowIo(pc::dos::kDiskWriteError, index_name_, true);
  if (e2 != pc::dos::kOk) ThrowIo(pc::dos::kDiskWriteError, pack_name_, true);
}

void TextFiles::Abandon() {
  if (index_.is_open() || pack_.is_open()) {
    try {
      WriteOut();
    } catch (const IoError&) {
      // The run already stopped at an earlier error; that one is reported.
    }
  }
  index_buf_.clear();
  pack_buf_.clear();
  index_.Close();
  pack_.Close();
}

// ---- small files ----

void WriteProcessName(std::string_view file_name, std::string_view name) {
  pc::ByteWriter w;
  pc::PString<kProcessNameChars> field(name);
  field.Write(w);
  int err = pc::dos::ReplaceFile(file_name, w.bytes());
  if (err != pc::dos::kOk) ThrowIo(err, file_name, true);
}

bool RecordCount(std::string_view name, int64_t record_bytes, int64_t* count) {
  pc::dos::File f;
  if (pc::dos::Open(name, pc::dos::Access::kRead, &f) != pc::dos::kOk) return false;
  int64_t size = 0;
  if (f.Size(&size) != pc::dos::kOk) return false;
  *count = size / record_bytes;
  return true;
}

}  // namespace vxk
