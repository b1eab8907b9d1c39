// The files the compiler writes and the vocabulary it reads (layouts in
// database.h). A failing DOS call throws IoError; the driver turns it into
// the run's error record for the file being compiled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pc/dos.h"

namespace vxk {

constexpr size_t kBlockBytes = 65024;

struct IoError {
  std::string message;  // Spanish, names the file
  bool writing = false;  // an output could not be written: none of its source's may change
};
[[noreturn]] void ThrowIo(int dos_error, std::string_view file_name, bool writing);

// The command table and the word lists are loaded whole; no table of the
// kit comes near this size, so a larger file is refused, not loaded.
constexpr int64_t kMaxTableFileBytes = 4 << 20;
// Throws IoError "Fichero demasiado grande: <name>" for a larger file.
void RefuseOversized(const pc::dos::File& file, std::string_view name);

// Bytes whose growth leaves the new room uncleared: an output's block is
// handed over whole instead of copied, and the block that takes its place
// is written before it is read.
template <class T>
struct UnclearedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UnclearedAllocator<U>;
  };
  UnclearedAllocator() = default;
  template <class U>
  UnclearedAllocator(const UnclearedAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
using HeldBytes = std::vector<uint8_t, UnclearedAllocator<uint8_t>>;

// An output's new bytes are held in memory up to this size and compared
// with the old file in one read when they are complete; a larger output is
// compared and staged as its bytes come.
constexpr size_t kHeldOutputBytes = size_t{4} << 20;

// A new output written under its own name (no file had it before): it goes
// again when the source that wrote it is dropped or never placed.
struct CreatedFile {
  std::string name;
  bool keep = false;
  explicit CreatedFile(std::string n) : name(std::move(n)) {}
  ~CreatedFile();
  CreatedFile(const CreatedFile&) = delete;
  CreatedFile& operator=(const CreatedFile&) = delete;
};

// The outputs of a run, staged beside their targets. Nothing replaces an
// old file until the run ends; then the renames follow, so each output under
// its name is its old file or its complete new one. An output whose new bytes equal the old file's is
// left untouched. Later sources of the run read what earlier ones staged.
// The outputs a source finished while none of its outputs is open are
// compared and staged together (one batch of file work), so a failure is
// reported at the source's line where its outputs were finished.
class RunOutputs {
 public:
  RunOutputs() = default;
  ~RunOutputs() { Clear(); }
  RunOutputs(const RunOutputs&) = delete;
  RunOutputs& operator=(const RunOutputs&) = delete;

  // Outputs handed over from here on belong to a new source.
  void BeginSource();
  // The current source's outputs stand; they supersede earlier sources'
  // outputs of the same names (64.VXR after I.VXR). Throws IoError
  // (writing) when one of them cannot be staged.
  void KeepSource();
  // One of the current source's outputs could not be written: none of them
  // will change the disk (the new files it wrote in place are removed).
  void DropSource();

  void Stage(std::string_view name, std::unique_ptr<pc::dos::StagedFile> staged);
  void Unchanged(std::string_view name);
  void Remove(std::string_view name);
  // An output's complete new bytes, compared and staged with the others
  // of its batch.
  void Hold(std::string_view name, HeldBytes bytes);
  // An output of the run opens and closes: when the last open one closes
  // (finished, not discarded) the held outputs go to the disk. Throws
  // IoError (writing) when one cannot be staged.
  void Opened() { ++open_; }
  void Closed(bool finished);
  // Compares and stages the held outputs now.
  void Flush();
  // The bytes a later reader must see for name while they are staged;
  // kFileNotFound when nothing is staged for it (the disk holds them).
  int OpenStaged(std::string_view name, pc::dos::File* file) const;
  // The staged files whose names end with `suffix`, by canonical name, for
  // readers on other threads while this one goes on: valid as long as no
  // output of such a name is handed over again.
  std::map<std::string, const pc::dos::StagedFile*> StagedEndingWith(std::string_view suffix) const;

  // A source compiled on another thread into a run of its own: its
  // outputs, staged there (HandOver throws IoError, writing, when one
  // cannot be) and taken whole, given to the run that places them as that
  // run's current source's.
  struct Entry;
  using Handed = std::vector<Entry>;
  Handed HandOver();
  void Receive(Handed outputs);

  // Replaces the old files: the renames and deletes, in one pass at the
  // end of the run. On failure *failed names the first output that could
  // not be placed.
  int Commit(std::string* failed);
  // Forgets everything staged (scratch files removed, and the new files
  // the current source wrote in place).
  void Clear();
  size_t pending() const { return current_.size() + kept_.size(); }

 private:
  enum class Kind { kReplace, kKeep, kRemove, kHeld };

 public:
  struct Entry {
    std::string key;   // canonical DOS name
    std::string name;  // as the compiler named it
    Kind kind;
    int source;
    std::unique_ptr<pc::dos::StagedFile> staged;
    HeldBytes bytes;  // kHeld: the new bytes
    // The file this source wrote under the name itself (no file had it):
    // removed with the entry unless the source is kept.
    std::unique_ptr<struct CreatedFile> created;
  };

 private:
  void Add(std::string_view name, Kind kind, std::unique_ptr<pc::dos::StagedFile> staged);
  // Removes the current source's entries of key, handing on the file one of
  // them wrote in place.
  std::unique_ptr<CreatedFile> Forget(const std::string& key);
  std::vector<Entry> current_;          // the source being compiled
  std::map<std::string, Entry> kept_;  // by key: the last kept source's output
  int source_ = 0;
  int open_ = 0;  // outputs started and not yet finished or discarded
};

// One output's new bytes, held until Finish and then compared with the old
// file (through the run's batch); an output larger than kHeldOutputBytes is
// compared as its bytes come, a scratch file started only where they first
// differ. Without a run (tests) the output replaces its file at Finish.
class OutputFile {
 public:
  void Start(std::string_view name, RunOutputs* run);
  void Write(const void* bytes, size_t n);  // throws IoError (writing)
  // Write of block's first n bytes; when nothing is held yet the block
  // itself is taken, and *block gets a block of its old size in return.
  void WriteBlock(HeldBytes* block, size_t n);
  // Every byte given: staged, or recorded as unchanged.
  void Finish();
  // Drops the new bytes; the old file stays.
  void Discard();
  bool is_open() const { return open_; }
  uint64_t written() const { return pos_; }

 private:
  void Stream();
  void StreamWrite(const void* bytes, size_t n);
  void Close(bool finished);
  void Diverge();
  void StartStaged();
  std::string name_;
  RunOutputs* run_ = nullptr;
  bool open_ = false;
  HeldBytes held_;  // the new bytes, until they pass kHeldOutputBytes
  bool streaming_ = false;     // past it: compared with the old file as they come
  pc::dos::File old_;
  bool same_ = false;  // every byte so far equals the old file's
  uint64_t pos_ = 0;
  std::unique_ptr<pc::dos::StagedFile> staged_;
  std::vector<uint8_t> compare_;
};

// Collects a compiled process or macro file: appending n bytes that would
// take the buffered bytes past 65,024 first writes the buffered bytes out.
// A run that stops at an error abandons the buffer: only what earlier
// buffer-full writes put in the file is there.
class OutputBuffer {
 public:
  OutputBuffer();
  void SetRun(RunOutputs* run) { run_ = run; }
  // Starts the file's new bytes and resets the buffer.
  void Create(std::string_view name);
  void Append(const void* bytes, size_t n) {
    // n - 1 wraps for 0, which AppendSlow ignores.
    if (n - 1 < room_) {
      std::memcpy(buf_.data() + used_, bytes, n);
      Took(n);
      return;
    }
    AppendSlow(bytes, n);
  }
  // The same for a source whose first 16 bytes may all be read (n <= 16
  // copies 16 bytes into the buffer's slack, only n of them counted).
  void AppendPadded(const uint8_t* bytes16, size_t n) {
    if (n - 1 < room_ && n <= 16) {
      std::memcpy(buf_.data() + used_, bytes16, 16);
      Took(n);
      return;
    }
    AppendSlow(bytes16, n);
  }
  void AppendU8(uint8_t v) { Append(&v, 1); }
  void AppendU16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Append(b, 2);
  }
  // Writes out what is buffered and closes the file.
  void Finish();
  // Closes without writing the buffered bytes (the run stopped): the file
  // holds what earlier writes put there.
  void Abandon();
  // Drops everything; the old file stays (an output could not be written).
  void Discard();
  size_t buffered() const { return used_; }
  // Bytes handed to the file so far.
  uint64_t flushed() const { return file_.written(); }
  // Bytes appended since Create, written or not.
  uint64_t total() const { return total_; }

 private:
  void WriteOut();
  void AppendSlow(const void* bytes, size_t n);
  void Took(size_t n) {
    used_ += n;
    room_ -= n;
    total_ += n;
  }
  RunOutputs* run_ = nullptr;
  OutputFile file_;
  std::string name_;
  HeldBytes buf_;  // kBlockBytes and 16 bytes of slack
  size_t used_ = 0;
  size_t room_ = 0;  // kBlockBytes - used_ once created
  uint64_t total_ = 0;
};

// Reads a file in blocks of 65,024 bytes; a record that straddles the end of
// a block is completed from the next one.
class BlockReader {
 public:
  // Another block size only for tests of records straddling block ends.
  explicit BlockReader(size_t block_bytes = kBlockBytes);
  void Start(std::string_view name);  // throws IoError when it cannot open
  // Reads from bytes in memory, block by block as from a file (fuzzing);
  // the bytes must outlive the reading.
  void StartBytes(std::string_view bytes);
  // Fills n bytes; false (and nothing delivered) when fewer than n are left.
  bool Read(void* out, size_t n);
  // The file is exhausted and every byte of the last block was delivered.
  bool AtEnd();
  void Close();
  const pc::dos::File& file() const { return file_; }

 private:
  bool Fill();
  pc::dos::File file_;
  std::string name_;
  std::vector<uint8_t> buf_;
  size_t block_bytes_;
  size_t len_ = 0;
  size_t pos_ = 0;
  bool eof_ = false;
  std::string_view memory_;
  bool from_memory_ = false;
};

// The text index and text pack files of one process. Records go out in
// order as each text is compiled; an abandoned run keeps the texts so far.
class TextFiles {
 public:
  void SetRun(RunOutputs* run) { run_ = run; }
  // Creates both files empty.
  void Create(std::string_view index_name, std::string_view pack_name);
  // Appends one text (plain bytes, at most 4096); scrambles it with the key.
  void Add(std::string_view text);
  uint32_t count() const { return count_; }
  // Writes out and closes; a process without texts deletes both files.
  void Finish();
  // Writes out what was compiled and closes (the run stopped).
  void Abandon();
  // Drops everything; the old files stay (an output could not be written).
  void Discard();
  bool is_open() const { return index_.is_open(); }

 private:
  void WriteOut();
  RunOutputs* run_ = nullptr;
  OutputFile index_, pack_;
  std::string index_name_, pack_name_;
  HeldBytes index_buf_, pack_buf_;
  size_t index_used_ = 0, pack_used_ = 0;
  uint32_t count_ = 0;
  uint32_t offset_ = 0;
};

// `<stem>.PN`: the name (1 to 10 characters, already upper case) as 11 bytes.
void WriteProcessName(std::string_view file_name, std::string_view name, RunOutputs* run = nullptr);

// Size of a file in whole records (size div record_bytes); false when the
// file cannot be opened.
bool RecordCount(std::string_view name, int64_t record_bytes, int64_t* count);

}  // namespace vxk
