// The files the compiler writes and the vocabulary it reads (layouts in
// database.h). A failing DOS call throws IoError; the driver turns it into
// the run's error record for the file being compiled.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace vxk {

constexpr size_t kBlockBytes = 65024;

struct IoError {
  std::string message;  // Spanish, names the file
};
[[noreturn]] void ThrowIo(int dos_error, std::string_view file_name, bool writing);

// Collects a compiled process or macro file: appending n bytes that would
// take the buffered bytes past 65,024 first writes the buffered bytes out.
// A run that stops at an error abandons the buffer: only what earlier
// buffer-full writes put in the file is there.
class OutputBuffer {
 public:
  OutputBuffer();
  // Creates (or empties) the file and resets the buffer.
  void Create(std::string_view name);
  void Append(const void* bytes, size_t n);
  void AppendU8(uint8_t v) { Append(&v, 1); }
  void AppendU16(uint16_t v) {
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    Append(b, 2);
  }
  // Writes out what is buffered and closes the file.
  void Finish();
  // Closes without writing the buffered bytes (the run stopped).
  void Abandon();
  size_t buffered() const { return used_; }
  // Bytes appended since Create, written or not.
  uint64_t total() const { return total_; }

 private:
  void WriteOut();
  pc::dos::File file_;
  std::string name_;
  std::vector<uint8_t> buf_;
  size_t used_ = 0;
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
  // Creates both files empty.
  void Create(std::string_view index_name, std::string_view pack_name);
  // Appends one text (plain bytes, at most 4096); scrambles it with the key.
  void Add(std::string_view text);
  uint32_t count() const { return count_; }
  // Writes out and closes; a process without texts deletes both files.
  void Finish();
  // Writes out what was compiled and closes (the run stopped).
  void Abandon();
  bool is_open() const { return index_.is_open(); }

 private:
  void WriteOut();
  pc::dos::File index_, pack_;
  std::string index_name_, pack_name_;
  std::vector<uint8_t> index_buf_, pack_buf_;
  uint32_t count_ = 0;
  uint32_t offset_ = 0;
};

// `<stem>.PN`: the name (1 to 10 characters, already upper case) as 11 bytes.
void WriteProcessName(std::string_view file_name, std::string_view name);

// Size of a file in whole records (size div record_bytes); false when the
// file cannot be opened.
bool RecordCount(std::string_view name, int64_t record_bytes, int64_t* count);

}  // namespace vxk
