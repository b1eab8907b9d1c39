// DOS file services on Linux. Programs name files as on DOS (`ADV\W.DAT`,
// `*.VXR`, `C:\TEMP\X`); every call answers with the DOS error number the
// program would have seen (0 when it worked), never with an exception.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pc::dos {

enum Error : int {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyFiles = 4,
  kAccessDenied = 5,
  kInvalidHandle = 6,
  kNotEnoughMemory = 8,
  kNoMoreFiles = 18,
  kDiskReadError = 100,
  kDiskWriteError = 101,
  kFileNotOpen = 103,
};

enum Attribute : uint8_t {
  kReadOnly = 0x01,
  kHidden = 0x02,
  kSystem = 0x04,
  kVolumeLabel = 0x08,
  kDirectory = 0x10,
  kArchive = 0x20,
};

enum class Access { kRead, kWrite, kUpdate };

// A file handle. Closes on destruction; a close of a written file is where
// its archive bit becomes set, as on DOS.
class File {
 public:
  File() = default;
  ~File();
  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  bool is_open() const { return fd_ >= 0; }
  // Reads up to n bytes; *got is the count read (0 at the end of the file).
  // A handle opened for reading that came short at the size Open found
  // knows its end: later reads (until a Seek) answer 0 without the disk.
  int Read(void* buf, size_t n, size_t* got);
  // Reads exactly n bytes or reports kDiskReadError (Pascal's BlockRead).
  int ReadExact(void* buf, size_t n);
  // Writes all n bytes or reports kDiskWriteError.
  int Write(const void* buf, size_t n);
  int Write(std::string_view s) { return Write(s.data(), s.size()); }
  int Seek(int64_t pos);
  int64_t Position() const { return pos_; }
  int Size(int64_t* size) const;
  // The size when Open found the file (-1 for other handles): no look at
  // the disk.
  int64_t OpenedSize() const { return opened_size_; }
  // Cuts the file at the current position (DOS: a write of zero bytes).
  int Truncate();
  int Close();

 private:
  friend int Open(std::string_view, Access, File*);
  friend int Create(std::string_view, File*);
  friend class StagedFile;
  friend struct Batch;
  int Failed(int code, int os_error) const;
  std::string name_;  // as the program named it, for the run-time error report
  int fd_ = -1;
  int64_t pos_ = 0;
  int64_t opened_size_ = -1;
  int opened_mode_ = 0;  // st_mode when Open found the file
  bool at_end_ = false;
  Access access_ = Access::kRead;
};

// Only regular files open: a FIFO, a device or a directory is refused with
// kAccessDenied, so no reader waits on a pipe or reads a device forever.
int Open(std::string_view name, Access access, File* file);
// Creates or truncates, as DOS function 3Ch.
int Create(std::string_view name, File* file);
int Delete(std::string_view name);
int Rename(std::string_view from, std::string_view to);
int GetAttributes(std::string_view name, uint8_t* attributes);
// Read-only maps to the owner's write permission; hidden, system and archive
// are kept in a hidden index per directory.
int SetAttributes(std::string_view name, uint8_t attributes);
int MakeDirectory(std::string_view name);
// A directory named by a Linux path typed in a shell (`vxr --new
// ~/aventuras/mi-juego`): made under the name exactly as given, never cut to
// 8.3, so the author finds it where they asked. An existing directory is fine.
int MakeHostDirectory(std::string_view linux_path);
// The layout of something new under a scratch name beside its place
// (`vxr --new`): whether a Linux path names anything, a directory renamed
// to a name nothing has (never over an empty directory either), and a
// scratch tree removed whole.
bool HostPathExists(std::string_view linux_path);
// The scratch name beside a Linux path for this process: PATH.~new-PID.
std::string HostScratchName(std::string_view linux_path);
int RenameHostDirectory(std::string_view from, std::string_view to);
int RemoveHostTree(std::string_view linux_path);
int RemoveDirectory(std::string_view name);
int ChangeDirectory(std::string_view name);
bool FileExists(std::string_view name);

// An output written in place of an older file only when it is complete: the
// bytes go to a scratch file beside the target (a Linux name no DOS program
// sees), which Commit renames over the target in one step. A failed or
// abandoned output leaves an existing file as it was; the replacement keeps
// the old file's name on disk and its permissions. Commit(kNow) makes the
// bytes durable before the rename and the rename durable after it, so a
// power loss leaves the old file or the new one, never an empty one.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile() { Abandon(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // DOS errors of a create: 3 for a missing directory, 5 for a read-only
  // target, a directory or a directory that takes no new file.
  // `existing`, when given, is the target open for reading: its type and
  // permissions are taken from that open instead of another look.
  int Create(std::string_view target, const File* existing = nullptr);
  File& file() { return file_; }
  // kLater leaves the data's way to the disk to the program: a FlushDisk
  // that syncs a whole batch at once, or nothing for files it can make again.
  enum class Sync { kNow, kLater };
  int Commit(Sync sync = Sync::kNow);
  // Ends the writing but keeps the scratch file for a later Commit, so a
  // program can stage many outputs without holding a handle for each.
  int CloseData();
  // Reads back what was staged (closed with CloseData, not committed yet).
  int OpenStaged(File* file) const;
  void Abandon();

 private:
  friend struct Batch;
  File file_;
  std::string target_path_;
  std::string scratch_path_;
  int mode_ = -1;  // the old file's permissions, kept by the replacement
};

// Removes the scratch files that runs now gone left in a directory (a kill
// between a staged output's create and its rename). A scratch is a dead
// run's when no live process holds scratch in the directory (each holds a
// shared lock on it while it has any), or when its name carries the pid of
// a process that no longer exists; a live run's scratch is never touched.
// Call it before the run stages anything. *removed counts the files.
int RemoveStaleScratch(std::string_view directory, size_t* removed = nullptr);

// ---- Many files in few system calls ----
// Where the kernel offers an io_uring, an open, its read or write and its
// close go in as one chain and a batch of files as one submission; else
// (no io_uring, a seccomp filter, io_uring_disabled, VXKIT_IO_URING=0, or
// unset on tmpfs or ramfs, where the ring only adds thread hand-offs) the
// plain calls give the same results and errors.

// Opens name for reading (only a regular file, as Open) and reads its first
// n bytes. *got < n: that was the whole file, and *rest is closed; *got ==
// n: *rest is left open at byte n for the remainder. Answers the open's DOS
// error; a read that failed after the open worked is *read_error.
int OpenAndRead(std::string_view name, void* buf, size_t n, size_t* got, int* read_error, File* rest);

// The new bytes of one file for StageChanged, and its answer.
struct NewContents {
  std::string name;  // DOS name
  const uint8_t* bytes = nullptr;  // `size` bytes, alive until StageChanged returns
  size_t size = 0;
  // Set by the caller: a file that does not exist yet may be written in
  // place under its own name (created exclusively), with no scratch file
  // and no rename. Its answer is `created`.
  bool may_create = false;
  // The file held exactly these bytes: it is left untouched.
  bool unchanged = false;
  // No file had the name: it was written whole under it and closed. Nothing
  // is left to commit; Delete takes it back.
  bool created = false;
  // kOk, or the DOS error of the replacement: of its create (as
  // StagedFile::Create's), or kDiskWriteError when its bytes did not go in.
  int error = kOk;
  // Otherwise the replacement, written and closed, for Commit or CommitAll.
  std::unique_ptr<StagedFile> staged;
};
// Compares each file with its new bytes (an old file counts as equal only
// with the same length and every byte) and stages a replacement for each
// that differs or does not exist yet (or, with may_create, writes a file
// that does not exist yet in place).
void StageChanged(std::span<NewContents> files);
// StagedFile::Commit(kLater) of every file, the renames in one batch;
// errors[i] is files[i]'s answer.
void CommitAll(std::span<StagedFile* const> files, std::span<int> errors);
// Tests: false sends every batch through the plain calls; with bytes
// false only the opens and closes go on the ring (as on tmpfs).
void UseIoRing(bool on, bool bytes = true);
// Whether this thread's batches go through an io_uring, and how many
// submissions its ring has made.
bool IoRingInUse();
uint64_t IoRingSubmissions();

// Tests watch the syncs of staged files: the descriptor, and whether it is
// the directory's (after the rename) or the data's (before it).
// The last component of the current directory's Linux path, in CP850 (a
// project's default name).
std::string CurrentDirectoryName();
// Where a published game keeps its player's files (saved games): the Linux
// path $XDG_DATA_HOME/NAME, or ~/.local/share/NAME when that variable is
// unset or not absolute, made with its parents when missing (the game's own
// folder only for its owner). kOk, or the error that stopped it (the path is
// given either way, for the message).
int UserDataDirectory(std::string_view name, std::string* linux_path);
using SyncWatcher = void (*)(int fd, bool directory);
void SetSyncWatcher(SyncWatcher watcher);

// Every written byte and name change reaches the disk (DOS function 0Dh
// only emptied the buffers; here the file system of the current directory
// is synced). kDiskWriteError when the disk reports a failure.
int FlushDisk();

// No file of the kit needs more than a few megabytes.
constexpr size_t kInputLimit = size_t{8} << 20;

// Whole-file helpers. A file longer than `limit` is refused unread with
// kNotEnoughMemory, as DOS refused memory for it.
int ReadFile(std::string_view name, std::vector<uint8_t>* bytes, size_t limit = kInputLimit);
// Writes a new file beside the old one and renames it over, so a failure
// never leaves the old file half-written. The result has its archive bit set.
int ReplaceFile(std::string_view name, const void* data, size_t n);
inline int ReplaceFile(std::string_view name, const std::vector<uint8_t>& b) {
  return ReplaceFile(name, b.data(), b.size());
}

struct FindData {
  std::string name;  // as DOS shows it: upper case, CP850
  uint8_t attributes = 0;
  uint32_t size = 0;
  uint16_t time = 0;  // DOS packed time and date of the last write
  uint16_t date = 0;
  // The search itself: the matches, in a stable order, and the next one.
  std::vector<FindData> matches;
  size_t next = 0;
};
// Normal files are always found; hidden, system and directory entries only
// when their bit is in the mask. Order: by name, so every run sees the same.
int FindFirst(std::string_view pattern, uint8_t attribute_mask, FindData* found);
int FindNext(FindData* found);

// Free bytes on the file system of the current directory.
uint64_t FreeSpace();

// `TEMP` and `COMSPEC`, and the kit's own settings (`VXKIT_...`), the only
// variables the kit reads. Unset, TEMP stands for the Linux temporary
// directory and COMSPEC for the user's shell; a setting unset is empty.
std::string GetEnv(std::string_view variable);

// Maps a DOS name to the Linux path of what exists, each component matched
// without regard to case. For a name that does not exist yet, the last
// component is kept as given. Errors: kPathNotFound for a missing directory,
// kFileNotFound when `must_exist` and the last component is missing.
int Resolve(std::string_view name, bool must_exist, std::string* linux_path);

// A program that alone changes its directories for a short run (the
// compiler) may keep each directory's listing once read, so resolving a name
// costs no look at the disk; its own creates, renames and deletes keep the
// listings true. Off by default: a program that waits while others change
// the project must see their files.
void CacheDirectoryListings(bool on);

// The DOS form of a name: upper case, cut to 8.3 in each component as DOS
// did. Empty when a component holds a character DOS refuses.
std::string CanonicalName(std::string_view name);

// Words of a program's command line, split as a DOS program split its command
// tail: on spaces and control characters, no quoting. Arguments are UTF-8 on
// Linux and CP850 inside the kit.
std::vector<std::string> CommandWords(int argc, const char* const* argv);
std::string CommandTail(int argc, const char* const* argv);

// "FOTO" → "FOTO.PCX" when the name has no '.'; names with one stay.
std::string WithDefaultExtension(std::string_view name, std::string_view extension);
// "FOTO.PCX" → "FOTO.TWK": the input up to its first '.' plus the extension.
std::string OutputName(std::string_view input, std::string_view extension);

// Ends the program as a Pascal program of the time stopped on an unchecked
// I/O error: "Runtime error N at XXXX:YYYY." and exit code N. Hooks run first
// (the frontend restores the terminal there). A second line on standard
// error names the file whose call failed with N and why ("disco lleno").
[[noreturn]] void RunError(int code);
// Why this thread's last call that answered `code` failed ("disco lleno",
// "acceso denegado" ...), and the file it named (empty when none did).
std::string FailureCause(int code, std::string* file = nullptr);
// Stops with RunError when code is not kOk.
inline void Check(int code) {
  if (code != kOk) RunError(code);
}
using ExitHook = void (*)();
void AddExitHook(ExitHook hook);
void RunExitHooks();

}  // namespace pc::dos
