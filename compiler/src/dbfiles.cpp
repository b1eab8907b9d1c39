#include "dbfiles.h"

#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "database.h"
#include "pc/bytes.h"

namespace vxk {

namespace {
constexpr std::string_view kWriteCause = ": disco lleno o protegido";

// Tests stop a run as a kill would, at a known point instead of a moment:
// VXKIT_TEST_KILL_AFTER_OUTPUTS=N ends the process with SIGKILL once N
// outputs have gone to the disk (written in place or staged, none placed).
void KillAfterOutputs(size_t written) {
  static const long limit = [] {
    const std::string set = pc::dos::GetEnv("VXKIT_TEST_KILL_AFTER_OUTPUTS");
    return set.empty() ? 0L : std::atol(set.c_str());
  }();
  static std::atomic<long> total{0};
  if (limit <= 0 || written == 0) return;
  if (total.fetch_add(static_cast<long>(written)) + static_cast<long>(written) >= limit) raise(SIGKILL);
}
}  // namespace

void ThrowIo(int dos_error, std::string_view file_name, bool writing) {
  std::string message;
  if (writing) {
    message = dos_error == pc::dos::kDiskWriteError ? "Error de escritura en " : "No se puede crear ";
    message += file_name;
    message += kWriteCause;
  } else {
    message = dos_error == pc::dos::kFileNotFound || dos_error == pc::dos::kPathNotFound
                  ? "No se encuentra "
                  : "Error de lectura en ";
    message += file_name;
  }
  throw IoError{message, writing};
}

void RefuseOversized(const pc::dos::File& file, std::string_view name) {
  if (file.OpenedSize() > kMaxTableFileBytes) throw IoError{"Fichero demasiado grande: " + std::string(name)};
}

// ---- the run's outputs ----

void RunOutputs::BeginSource() {
  KeepSource();
  ++source_;
  open_ = 0;
}

CreatedFile::~CreatedFile() {
  if (!keep) pc::dos::Delete(name);
}

std::unique_ptr<CreatedFile> RunOutputs::Forget(const std::string& key) {
  std::unique_ptr<CreatedFile> created;
  std::erase_if(current_, [&](Entry& e) {
    if (e.key != key) return false;
    if (e.created) created = std::move(e.created);
    return true;
  });
  return created;
}

void RunOutputs::Add(std::string_view name, Kind kind, std::unique_ptr<pc::dos::StagedFile> staged) {
  std::string key = pc::dos::CanonicalName(name);
  // The same output twice from one source: the later bytes are the output;
  // a file the earlier one wrote in place still goes if the source fails.
  std::unique_ptr<CreatedFile> created = Forget(key);
  current_.push_back(Entry{key, std::string(name), kind, source_, std::move(staged), {}, std::move(created)});
}

void RunOutputs::Stage(std::string_view name, std::unique_ptr<pc::dos::StagedFile> staged) {
  Add(name, Kind::kReplace, std::move(staged));
}
void RunOutputs::Unchanged(std::string_view name) { Add(name, Kind::kKeep, nullptr); }
void RunOutputs::Remove(std::string_view name) { Add(name, Kind::kRemove, nullptr); }

void RunOutputs::Hold(std::string_view name, HeldBytes bytes) {
  Add(name, Kind::kHeld, nullptr);
  current_.back().bytes = std::move(bytes);
}

void RunOutputs::Closed(bool finished) {
  if (open_ > 0) --open_;
  if (finished && open_ == 0) Flush();
}

void RunOutputs::Flush() {
  std::vector<pc::dos::NewContents> batch;
  std::vector<Entry*> held;
  for (Entry& e : current_) {
    if (e.kind != Kind::kHeld) continue;
    pc::dos::NewContents f;
    f.name = e.name;
    f.bytes = e.bytes.data();
    f.size = e.bytes.size();
    // A name no file has yet is written in place: no scratch, no rename.
    f.may_create = true;
    batch.push_back(std::move(f));
    held.push_back(&e);
  }
  if (batch.empty()) return;
  pc::dos::StageChanged(batch);
  const pc::dos::NewContents* failed = nullptr;
  size_t written = 0;
  for (size_t i = 0; i < batch.size(); ++i) {
    Entry& e = *held[i];
    HeldBytes().swap(e.bytes);
    if (batch[i].error != pc::dos::kOk) {
      if (failed == nullptr) failed = &batch[i];
      e.kind = Kind::kKeep;  // the source's outputs are dropped with it
    } else if (batch[i].unchanged) {
      e.kind = Kind::kKeep;
    } else if (batch[i].created) {
      ++written;
      e.kind = Kind::kKeep;  // the disk holds it already
      if (!e.created) e.created = std::make_unique<CreatedFile>(e.name);
    } else {
      ++written;
      e.kind = Kind::kReplace;
      e.staged = std::move(batch[i].staged);
    }
  }
  KillAfterOutputs(written);
  if (failed != nullptr) ThrowIo(failed->error, failed->name, true);
}

void RunOutputs::KeepSource() {
  Flush();
  // A superseded entry's scratch file goes with its StagedFile; the files
  // written in place stay.
  for (Entry& e : current_) {
    if (e.created) e.created->keep = true;
    kept_.insert_or_assign(e.key, std::move(e));
  }
  current_.clear();
}

void RunOutputs::DropSource() { current_.clear(); }

RunOutputs::Handed RunOutputs::HandOver() {
  // Staged here, on the thread that compiled them, so a failure shows there.
  Flush();
  Handed outputs = std::move(current_);
  current_.clear();
  return outputs;
}

void RunOutputs::Receive(Handed outputs) {
  for (Entry& e : outputs) {
    std::unique_ptr<CreatedFile> earlier = Forget(e.key);
    if (earlier && e.created) earlier->keep = true;  // the same file
    if (earlier && !e.created) e.created = std::move(earlier);
    e.source = source_;
    current_.push_back(std::move(e));
  }
}

int RunOutputs::OpenStaged(std::string_view name, pc::dos::File* file) const {
  std::string key = pc::dos::CanonicalName(name);
  const Entry* found = nullptr;
  for (const Entry& e : current_)
    if (e.key == key) found = &e;
  if (found != nullptr && found->kind == Kind::kHeld) {
    // Held bytes are read from their staged file: they go there first. A
    // run's outputs are never a const object, only seen through one.
    const_cast<RunOutputs*>(this)->Flush();
    return OpenStaged(name, file);
  }
  if (found == nullptr) {
    auto hit = kept_.find(key);
    if (hit != kept_.end()) found = &hit->second;
  }
  if (found != nullptr && found->kind == Kind::kReplace) return found->staged->OpenStaged(file);
  return pc::dos::kFileNotFound;
}

std::map<std::string, const pc::dos::StagedFile*> RunOutputs::StagedEndingWith(std::string_view suffix) const {
  std::map<std::string, const pc::dos::StagedFile*> found;
  auto take = [&](const Entry& e) {
    if (!e.key.ends_with(suffix)) return;
    if (e.kind == Kind::kReplace) found[e.key] = e.staged.get();
    else found.erase(e.key);
  };
  for (const auto& [key, e] : kept_) take(e);
  for (const Entry& e : current_) take(e);
  return found;
}

int RunOutputs::Commit(std::string* failed) {
  try {
    KeepSource();
  } catch (const IoError&) {
    // Held outputs that could not be staged (the driver keeps a source's
    // outputs only after they were): none of that source's may change.
    std::string name = current_.empty() ? std::string() : current_.front().name;
    DropSource();
    *failed = name;
    kept_.clear();
    return pc::dos::kDiskWriteError;
  }
  int first_error = pc::dos::kOk;
  auto note = [&](int err, const std::string& name) {
    if (err != pc::dos::kOk && first_error == pc::dos::kOk) {
      first_error = err;
      *failed = name;
    }
  };
  // No sync: every output is made again from its source, and a rename
  // shows only a complete file (compiler/README.md, "Durability"). The
  // renames go to the disk in one batch; the first failure in name order
  // is the one reported.
  std::vector<pc::dos::StagedFile*> files;
  for (auto& [key, e] : kept_)
    if (e.kind == Kind::kReplace) files.push_back(e.staged.get());
  std::vector<int> errors(files.size(), pc::dos::kOk);
  pc::dos::CommitAll(files, errors);
  size_t next = 0;
  for (auto& [key, e] : kept_) {
    if (e.kind == Kind::kReplace) {
      note(errors[next++], e.name);
    } else if (e.kind == Kind::kRemove) {
      int err = pc::dos::Delete(e.name);
      if (err != pc::dos::kFileNotFound) note(err, e.name);
    }
  }
  kept_.clear();
  return first_error;
}

void RunOutputs::Clear() {
  current_.clear();
  kept_.clear();
}

// ---- one output ----

void OutputFile::Start(std::string_view name, RunOutputs* run) {
  Discard();
  name_ = name;
  run_ = run;
  open_ = true;
  pos_ = 0;
  held_.clear();
  streaming_ = false;
  same_ = false;
  if (run_ != nullptr) run_->Opened();
}

// Past kHeldOutputBytes: the old file is opened and what was held goes
// through the comparison as if it had come now.
void OutputFile::Stream() {
  streaming_ = true;
  same_ = pc::dos::Open(name_, pc::dos::Access::kRead, &old_) == pc::dos::kOk;
  HeldBytes held = std::move(held_);
  held_ = {};
  pos_ = 0;
  StreamWrite(held.data(), held.size());
}

void OutputFile::StartStaged() {
  staged_ = std::make_unique<pc::dos::StagedFile>();
  int err = staged_->Create(name_, old_.is_open() ? &old_ : nullptr);
  if (err != pc::dos::kOk) {
    staged_.reset();
    ThrowIo(err, name_, true);
  }
}

// The new bytes part from the old file's here: the scratch file starts with
// the old file's first pos_ bytes, which the new ones equal.
void OutputFile::Diverge() {
  same_ = false;
  StartStaged();
  if (pos_ > 0) {
    if (old_.Seek(0) != pc::dos::kOk) ThrowIo(pc::dos::kDiskReadError, name_, false);
    compare_.resize(kBlockBytes);
    uint64_t left = pos_;
    while (left > 0) {
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, compare_.size()));
      if (old_.ReadExact(compare_.data(), n) != pc::dos::kOk) ThrowIo(pc::dos::kDiskReadError, name_, false);
      if (staged_->file().Write(compare_.data(), n) != pc::dos::kOk)
        ThrowIo(pc::dos::kDiskWriteError, name_, true);
      left -= n;
    }
  }
  old_.Close();
}

void OutputFile::Write(const void* bytes, size_t n) {
  if (n == 0) return;
  if (!streaming_) {
    if (held_.size() + n <= kHeldOutputBytes) {
      const size_t at = held_.size();
      held_.resize(at + n);
      std::memcpy(held_.data() + at, bytes, n);
      pos_ += n;
      return;
    }
    Stream();
  }
  StreamWrite(bytes, n);
}

void OutputFile::WriteBlock(HeldBytes* block, size_t n) {
  if (n == 0) return;
  if (!streaming_ && held_.empty() && n <= kHeldOutputBytes) {
    // Most outputs are one block: it is held as it is, no copy.
    const size_t size = block->size();
    held_.swap(*block);
    held_.resize(n);
    block->resize(size);
    pos_ += n;
    return;
  }
  Write(block->data(), n);
}

void OutputFile::StreamWrite(const void* bytes, size_t n) {
  if (n == 0) return;
  if (same_) {
    if (compare_.size() < n) compare_.resize(n);
    size_t got = 0;
    if (pos_ + n <= static_cast<uint64_t>(old_.OpenedSize()) &&
        old_.Read(compare_.data(), n, &got) == pc::dos::kOk && got == n &&
        std::memcmp(compare_.data(), bytes, n) == 0) {
      pos_ += n;
      return;
    }
    Diverge();
  }
  if (!staged_) StartStaged();
  if (staged_->file().Write(bytes, n) != pc::dos::kOk) ThrowIo(pc::dos::kDiskWriteError, name_, true);
  pos_ += n;
}

void OutputFile::Close(bool finished) {
  open_ = false;
  if (run_ != nullptr) run_->Closed(finished);
}

void OutputFile::Finish() {
  if (!open_) return;
  if (!streaming_) {
    if (run_ != nullptr) {
      run_->Hold(name_, std::move(held_));
      held_ = {};
      Close(true);
      return;
    }
    // No run: replaced at once.
    open_ = false;
    pc::dos::NewContents f;
    f.name = name_;
    f.bytes = held_.data();
    f.size = held_.size();
    pc::dos::StageChanged(std::span(&f, 1));
    held_ = {};
    if (f.error != pc::dos::kOk) ThrowIo(f.error, name_, true);
    if (f.unchanged) return;
    if (f.staged->Commit() != pc::dos::kOk) ThrowIo(pc::dos::kDiskWriteError, name_, true);
    return;
  }
  if (same_) {
    if (pos_ == static_cast<uint64_t>(old_.OpenedSize())) {
      old_.Close();
      if (run_ != nullptr) run_->Unchanged(name_);
      Close(true);
      return;
    }
    Diverge();  // the old file is longer
  }
  if (!staged_) StartStaged();  // a new file, perhaps empty
  int err = run_ != nullptr ? staged_->CloseData() : staged_->Commit();
  if (err != pc::dos::kOk) {
    Discard();
    ThrowIo(pc::dos::kDiskWriteError, name_, true);
  }
  if (run_ != nullptr) run_->Stage(name_, std::move(staged_));
  staged_.reset();
  Close(true);
}

void OutputFile::Discard() {
  old_.Close();
  staged_.reset();  // the scratch file goes with it
  held_ = {};
  streaming_ = false;
  same_ = false;
  if (open_) Close(false);
}

// ---- output buffer ----

OutputBuffer::OutputBuffer() = default;

void OutputBuffer::Create(std::string_view name) {
  Abandon();
  name_ = name;
  if (buf_.size() != kBlockBytes + 16) buf_.resize(kBlockBytes + 16);
  room_ = kBlockBytes;
  file_.Start(name, run_);
}

void OutputBuffer::WriteOut() {
  if (used_ == 0) return;
  size_t n = used_;
  used_ = 0;
  room_ = kBlockBytes;
  file_.WriteBlock(&buf_, n);
}

void OutputBuffer::AppendSlow(const void* bytes, size_t n) {
  if (n == 0 || buf_.empty()) {
    total_ += n;  // nothing to hold them before Create
    return;
  }
  total_ += n;
  if (used_ + n > kBlockBytes) WriteOut();
  if (n > kBlockBytes) {
    // More than a whole buffer (a large compiled macro being copied in):
    // it goes straight to the file, after what was buffered before it.
    file_.Write(bytes, n);
    return;
  }
  std::memcpy(buf_.data() + used_, bytes, n);
  used_ += n;
  room_ -= n;
}

void OutputBuffer::Finish() {
  WriteOut();
  file_.Finish();
}

void OutputBuffer::Abandon() {
  used_ = 0;
  room_ = buf_.empty() ? 0 : kBlockBytes;
  total_ = 0;
  file_.Finish();
}

void OutputBuffer::Discard() {
  used_ = 0;
  room_ = buf_.empty() ? 0 : kBlockBytes;
  total_ = 0;
  file_.Discard();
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
constexpr size_t kIndexRoom = 32768;
}

void TextFiles::Create(std::string_view index_name, std::string_view pack_name) {
  Abandon();
  index_name_ = index_name;
  pack_name_ = pack_name;
  count_ = 0;
  offset_ = 0;
  index_.Start(index_name, run_);
  pack_.Start(pack_name, run_);
}

void TextFiles::Add(std::string_view text) {
  const size_t n = std::min(text.size(), kMaxTextBytes);
  if (pack_buf_.empty()) {
    // Sized once: a text never takes the pack past its flush point by more
    // than one record, nor the index past its room.
    index_buf_.resize(kIndexRoom);
    pack_buf_.resize(kTextFlushBytes + kMaxTextBytes + 2);
  }
  pc::PutU32(index_buf_.data() + index_used_, offset_);
  index_used_ += 4;
  uint8_t* at = pack_buf_.data() + pack_used_;
  pc::PutU16(at, static_cast<uint16_t>(n));
  if (n > 0) std::memcpy(at + 2, text.data(), n);
  ScrambleText(at + 2, n);
  pack_used_ += n + 2;
  offset_ += static_cast<uint32_t>(n + 2);
  ++count_;
  if (pack_used_ >= kTextFlushBytes || index_used_ + 4 > kIndexRoom) WriteOut();
}

void TextFiles::WriteOut() {
  // Emptied first so an abandoned run never writes them twice.
  const size_t index_bytes = index_used_, pack_bytes = pack_used_;
  index_used_ = pack_used_ = 0;
  index_.WriteBlock(&index_buf_, index_bytes);
  pack_.WriteBlock(&pack_buf_, pack_bytes);
}

void TextFiles::Finish() {
  if (count_ == 0) {
    index_.Discard();
    pack_.Discard();
    for (const std::string* name : {&index_name_, &pack_name_}) {
      if (run_ != nullptr) run_->Remove(*name);
      else pc::dos::Delete(*name);
    }
    // The process's other outputs may wait for these two to close.
    if (run_ != nullptr) run_->Flush();
    return;
  }
  WriteOut();
  index_.Finish();
  pack_.Finish();
}

void TextFiles::Abandon() {
  if (index_.is_open() || pack_.is_open()) {
    WriteOut();
    index_.Finish();
    pack_.Finish();
  }
  index_used_ = pack_used_ = 0;
}

void TextFiles::Discard() {
  index_used_ = pack_used_ = 0;
  index_.Discard();
  pack_.Discard();
}

// ---- small files ----

void WriteProcessName(std::string_view file_name, std::string_view name, RunOutputs* run) {
  pc::ByteWriter w;
  pc::PString<kProcessNameChars> field(name);
  field.Write(w);
  OutputFile out;
  out.Start(file_name, run);
  out.Write(w.bytes().data(), w.bytes().size());
  out.Finish();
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
