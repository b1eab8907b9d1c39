#include "pc/dos.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

#include "dos_attributes.h"
#include "dos_internal.h"
#include "host/host.h"
#include "io_ring.h"
#include "pc/cp850.h"
#include "pc/host_file.h"
#include "pc/out.h"

namespace pc::dos {
namespace {

int FromErrno(int e, int fallback) {
  switch (e) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR: return kPathNotFound;
    case EACCES: case EPERM: case EROFS: case EISDIR: case EEXIST: case ETXTBSY:
      return kAccessDenied;
    case EMFILE: case ENFILE: return kTooManyFiles;
    default: return fallback;
  }
}

std::string ParentOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// DOS had no permissions on directories, but a directory Linux will not let
// us write (or that has no write bit at all, which root would ignore) is the
// write-protected disk of its day.
bool ProbeDirectoryWritable(const std::string& dir) {
  struct stat st {};
  if (stat(dir.c_str(), &st) != 0) return false;
  return access(dir.c_str(), W_OK) == 0 && (st.st_mode & 0222) != 0;
}

bool DirectoryWritable(const std::string& dir) { return CachedWritable(dir, ProbeDirectoryWritable); }

bool ReadOnlyFile(const struct stat& st) { return (st.st_mode & S_IWUSR) == 0; }

std::vector<ExitHook>& Hooks() {
  static std::vector<ExitHook> hooks;
  return hooks;
}

// The last failed call of this thread, for the second line of a run-time
// error report (the thread that stops the program reports its own call).
struct Failure {
  std::string name;
  int code = 0;
  const char* cause = "";
};
thread_local Failure g_failure;

const char* CauseOf(int os_error, int code) {
  switch (os_error) {
    case ENOSPC: case EFBIG: case EDQUOT: return "disco lleno";
    case EACCES: case EPERM: case EROFS: case ETXTBSY: case EISDIR: return "acceso denegado";
    case ENOENT: return "no se encuentra";
    case ENOTDIR: return "camino no encontrado";
    case EMFILE: case ENFILE: return "demasiados ficheros abiertos";
    default: break;
  }
  switch (code) {
    case kFileNotFound: return "no se encuentra";
    case kPathNotFound: return "camino no encontrado";
    case kTooManyFiles: return "demasiados ficheros abiertos";
    case kAccessDenied: return "acceso denegado";
    case kNotEnoughMemory: return "fichero demasiado grande";
    case kDiskReadError: return "error de lectura";
    case kDiskWriteError: return "error de escritura";
    case kFileNotOpen: return "fichero no abierto";
    default: return "error";
  }
}

int Note(std::string_view name, int code, const char* cause) {
  g_failure = {std::string(name), code, cause};
  return code;
}
int NoteErrno(std::string_view name, int code, int os_error) {
  return Note(name, code, CauseOf(os_error, code));
}

// DOS kept no access time; reading a file just written would otherwise
// dirty its inode. Only the owner may ask, so others open as usual.
std::atomic<bool> g_noatime{host::AsksNoAtime()};

SyncWatcher g_sync_watcher = nullptr;
int Sync(int fd, bool directory) {
  if (g_sync_watcher != nullptr) g_sync_watcher(fd, directory);
  return fsync(fd);
}

void DosTimeOf(time_t t, uint16_t* time, uint16_t* date) {
  struct tm tm {};
  localtime_r(&t, &tm);
  int year = std::clamp(tm.tm_year + 1900, 1980, 2107);
  *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  *date = static_cast<uint16_t>(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

}  // namespace

File::~File() { Close(); }

File::File(File&& other) noexcept
    : name_(std::move(other.name_)),
      fd_(other.fd_),
      pos_(other.pos_),
      opened_size_(other.opened_size_),
      opened_mode_(other.opened_mode_),
      at_end_(other.at_end_),
      access_(other.access_) {
  other.fd_ = -1;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    Close();
    name_ = std::move(other.name_);
    fd_ = other.fd_;
    pos_ = other.pos_;
    opened_size_ = other.opened_size_;
    opened_mode_ = other.opened_mode_;
    at_end_ = other.at_end_;
    access_ = other.access_;
    other.fd_ = -1;
  }
  return *this;
}

int File::Failed(int code, int os_error) const { return NoteErrno(name_, code, os_error); }

int File::Read(void* buf, size_t n, size_t* got) {
  *got = 0;
  if (fd_ < 0) return kFileNotOpen;
  if (access_ == Access::kWrite) return kAccessDenied;
  if (at_end_) return kOk;
  auto* p = static_cast<char*>(buf);
  while (*got < n) {
    ssize_t r = ::read(fd_, p + *got, n - *got);
    if (r < 0) {
      if (errno == EINTR) continue;
      return Failed(kDiskReadError, errno);
    }
    if (r == 0) {
      at_end_ = access_ == Access::kRead;
      break;
    }
    *got += static_cast<size_t>(r);
    // A short read that reaches the size the open saw is the end: asking
    // again for the 0 that proves it would cost a call per file.
    if (access_ == Access::kRead && opened_size_ >= 0 && pos_ + static_cast<int64_t>(*got) >= opened_size_ &&
        *got < n) {
      at_end_ = true;
      break;
    }
  }
  pos_ += static_cast<int64_t>(*got);
  return kOk;
}

int File::ReadExact(void* buf, size_t n) {
  size_t got = 0;
  int err = Read(buf, n, &got);
  if (err != kOk) return err;
  if (got == n) return kOk;
  return Note(name_, kDiskReadError, "fichero incompleto");
}

int File::Write(const void* buf, size_t n) {
  if (fd_ < 0) return kFileNotOpen;
  if (access_ == Access::kRead) return kAccessDenied;
  auto* p = static_cast<const char*>(buf);
  size_t done = 0;
  while (done < n) {
    ssize_t w = ::write(fd_, p + done, n - done);
    if (w < 0) {
      if (errno == EINTR) continue;
      return Failed(kDiskWriteError, errno);
    }
    if (w == 0) return Failed(kDiskWriteError, ENOSPC);
    done += static_cast<size_t>(w);
    pos_ += w;
  }
  return kOk;
}

int File::Seek(int64_t pos) {
  if (fd_ < 0) return kFileNotOpen;
  if (pos < 0) return Failed(kDiskReadError, 0);
  if (lseek(fd_, pos, SEEK_SET) < 0) return Failed(kDiskReadError, errno);
  pos_ = pos;
  at_end_ = false;
  return kOk;
}

int File::Size(int64_t* size) const {
  if (fd_ < 0) return kFileNotOpen;
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Failed(kDiskReadError, errno);
  *size = st.st_size;
  return kOk;
}

int File::Truncate() {
  if (fd_ < 0) return kFileNotOpen;
  if (access_ == Access::kRead) return kAccessDenied;
  return ftruncate(fd_, pos_) == 0 ? kOk : Failed(kDiskWriteError, errno);
}

int File::Close() {
  if (fd_ < 0) return kFileNotOpen;
  opened_size_ = -1;
  at_end_ = false;
  int r = ::close(fd_);
  fd_ = -1;
  return r == 0 ? kOk : Failed(kDiskWriteError, errno);
}

int Open(std::string_view name, Access access, File* file) {
  file->Close();
  std::string path;
  int err = Resolve(name, true, &path);
  if (err != kOk) return Note(name, err, CauseOf(0, err));
  int flags = access == Access::kRead ? O_RDONLY : access == Access::kWrite ? O_WRONLY : O_RDWR;
  // Opened without blocking and looked at through the handle: a FIFO cannot
  // hold the open, and one look serves both the checks and the size.
  flags |= O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  const bool ask = access == Access::kRead && g_noatime.load(std::memory_order_relaxed);
  int fd = ::open(path.c_str(), flags | (ask ? O_NOATIME : 0));
  if (fd < 0 && errno == EPERM && ask) {
    g_noatime.store(false, std::memory_order_relaxed);
    fd = ::open(path.c_str(), flags);
  }
  if (fd < 0) {
    if (errno == ENXIO || errno == EISDIR) return Note(name, kAccessDenied, "no es un fichero");
    return NoteErrno(name, FromErrno(errno, kAccessDenied), errno);
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Note(name, kAccessDenied, "no es un fichero");
  }
  if (access != Access::kRead && ReadOnlyFile(st)) {
    ::close(fd);
    return Note(name, kAccessDenied, "acceso denegado");
  }
  // O_NONBLOCK means nothing to a regular file, so it may stay.
  file->name_ = std::string(name);
  file->fd_ = fd;
  file->pos_ = 0;
  file->opened_size_ = st.st_size;
  file->opened_mode_ = static_cast<int>(st.st_mode);
  file->at_end_ = false;
  file->access_ = access;
  return kOk;
}

int Create(std::string_view name, File* file) {
  file->Close();
  std::string path;
  int err = Resolve(name, false, &path);
  if (err != kOk) return Note(name, err, CauseOf(0, err));
  struct stat st {};
  bool existed = stat(path.c_str(), &st) == 0;
  if (existed) {
    if (!S_ISREG(st.st_mode) || ReadOnlyFile(st)) return Note(name, kAccessDenied, "acceso denegado");
  }
  if (!DirectoryWritable(ParentOf(path))) return Note(name, kAccessDenied, "acceso denegado");
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return NoteErrno(name, FromErrno(errno, kAccessDenied), errno);
  if (!existed) NoteAdded(path, false, true);
  file->name_ = std::string(name);
  file->fd_ = fd;
  file->pos_ = 0;
  file->access_ = Access::kUpdate;
  return kOk;
}

int Delete(std::string_view name) {
  std::string path;
  int err = Resolve(name, true, &path);
  if (err != kOk) return err;
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return kFileNotFound;
  if (S_ISDIR(st.st_mode) || ReadOnlyFile(st)) return kAccessDenied;
  if (!DirectoryWritable(ParentOf(path))) return kAccessDenied;
  if (unlink(path.c_str()) != 0) return FromErrno(errno, kAccessDenied);
  NoteRemoved(path);
  ForgetAttributes(path);
  return kOk;
}

int Rename(std::string_view from, std::string_view to) {
  std::string src, dst;
  int err = Resolve(from, true, &src);
  if (err != kOk) return err;
  err = Resolve(to, false, &dst);
  if (err != kOk) return err;
  struct stat st {};
  if (lstat(dst.c_str(), &st) == 0) return kAccessDenied;  // DOS never renames over a file
  if (!DirectoryWritable(ParentOf(src)) || !DirectoryWritable(ParentOf(dst))) return kAccessDenied;
  struct stat src_st {};
  bool src_dir = stat(src.c_str(), &src_st) == 0 && S_ISDIR(src_st.st_mode);
  if (std::rename(src.c_str(), dst.c_str()) != 0) return FromErrno(errno, kAccessDenied);
  NoteRemoved(src);
  NoteAdded(dst, src_dir, S_ISREG(src_st.st_mode));
  MoveAttributes(src, dst);
  return kOk;
}

int GetAttributes(std::string_view name, uint8_t* attributes) {
  std::string path;
  int err = Resolve(name, true, &path);
  if (err != kOk) return err;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return kFileNotFound;
  *attributes = AttributesOf(path, st);
  return kOk;
}

int SetAttributes(std::string_view name, uint8_t attributes) {
  std::string path;
  int err = Resolve(name, true, &path);
  if (err != kOk) return err;
  return StoreAttributes(path, attributes);
}

int MakeDirectory(std::string_view name) {
  std::string path;
  int err = Resolve(name, false, &path);
  if (err != kOk) return err;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return kAccessDenied;
  if (!DirectoryWritable(ParentOf(path))) return kAccessDenied;
  if (mkdir(path.c_str(), 0777) != 0) return FromErrno(errno, kAccessDenied);
  NoteAdded(path, true);
  return kOk;
}

int MakeHostDirectory(std::string_view linux_path) {
  std::string path(linux_path);
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? kOk : kAccessDenied;
  if (mkdir(path.c_str(), 0777) != 0) return NoteErrno(linux_path, FromErrno(errno, kPathNotFound), errno);
  NoteAdded(path, true);
  return kOk;
}

bool HostPathExists(std::string_view linux_path) {
  struct stat st {};
  return lstat(std::string(linux_path).c_str(), &st) == 0;
}

std::string HostScratchName(std::string_view linux_path) {
  return std::string(linux_path) + ".~new-" + std::to_string(getpid());
}

int RenameHostDirectory(std::string_view from, std::string_view to) {
  const std::string src(from), dst(to);
  if (int e = host::RenameNoReplace(src.c_str(), dst.c_str()); e != 0)
    return NoteErrno(to, FromErrno(e, kAccessDenied), e);
  ForgetListings();
  return kOk;
}

int RemoveHostTree(std::string_view linux_path) {
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(std::string(linux_path)), ec);
  ForgetListings();
  return ec ? NoteErrno(linux_path, FromErrno(ec.value(), kAccessDenied), ec.value()) : kOk;
}

int RemoveDirectory(std::string_view name) {
  std::string path;
  int err = Resolve(name, true, &path);
  if (err == kFileNotFound) return kPathNotFound;
  if (err != kOk) return err;
  std::string index = JoinPath(path, ".vxattr");
  unlink(index.c_str());
  if (rmdir(path.c_str()) != 0) return FromErrno(errno, kAccessDenied);
  ForgetListings();
  return kOk;
}

int ChangeDirectory(std::string_view name) {
  std::string path;
  int err = Resolve(name, true, &path);
  if (err != kOk) return kPathNotFound;
  if (chdir(path.c_str()) != 0) return kPathNotFound;
  ForgetListings();
  return kOk;
}

bool FileExists(std::string_view name) {
  std::string path;
  struct stat st {};
  return Resolve(name, true, &path) == kOk && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int ReadFile(std::string_view name, std::vector<uint8_t>* bytes, size_t limit) {
  File f;
  int err = Open(name, Access::kRead, &f);
  if (err != kOk) return err;
  bytes->clear();
  const auto size = static_cast<uint64_t>(f.OpenedSize());
  if (size > limit) return Note(name, kNotEnoughMemory, "fichero demasiado grande");
  // Read in place, one byte more than the size asked for: a file that grew
  // since the open goes on in blocks, held to the same limit.
  size_t have = 0;
  size_t want = static_cast<size_t>(size) + 1;
  for (;;) {
    bytes->resize(have + want);
    size_t got = 0;
    err = f.Read(bytes->data() + have, want, &got);
    have += got;
    bytes->resize(have);
    if (err != kOk) return err;
    if (got == 0 || got < want) break;
    if (have > limit) {
      bytes->clear();
      return Note(name, kNotEnoughMemory, "fichero demasiado grande");
    }
    want = 65536;
  }
  return kOk;
}

namespace {
constexpr int kScratchAttempts = 1000;
// The permissions a scratch file is created with; a replacement needs its
// own fchmod only where the old file's differ.
int NewFileMode() {
  static const int mode = [] {
    mode_t mask = umask(0);
    umask(mask);
    return static_cast<int>(0666 & ~mask);
  }();
  return mode;
}
}  // namespace

int StagedFile::Create(std::string_view target, const File* existing) {
  Abandon();
  std::string path;
  bool absent = false;
  int err = ResolveListed(target, false, &path, &absent);
  if (err != kOk) return Note(target, err, CauseOf(0, err));
  struct stat st {};
  mode_ = -1;
  bool found = false;
  if (existing != nullptr && existing->is_open() && existing->opened_mode_ != 0) {
    st.st_mode = static_cast<mode_t>(existing->opened_mode_);
    found = true;
  } else if (!absent) {
    found = stat(path.c_str(), &st) == 0;
  }
  if (found) {
    if (!S_ISREG(st.st_mode) || ReadOnlyFile(st)) return Note(target, kAccessDenied, "acceso denegado");
    mode_ = static_cast<int>(st.st_mode & 07777);
    if (mode_ == NewFileMode()) mode_ = -1;
  }
  if (!DirectoryWritable(ParentOf(path))) return Note(target, kAccessDenied, "acceso denegado");
  for (int attempt = 0; attempt < kScratchAttempts; ++attempt) {
    // A run that was killed leaves its scratch behind and only the pid can
    // tell such a leftover from a live run's, so names after the first carry
    // ours: one of them that exists and is not held by this process was left
    // by a dead run that had our pid, and is taken over.
    std::string scratch = attempt ? path + ".~new-" + std::to_string(getpid()) + "-" +
                                        std::to_string(attempt)
                                  : path + ".~new";
    if (!TakeScratchName(scratch)) continue;
    int fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST && attempt > 0 && unlink(scratch.c_str()) == 0)
      fd = ::open(scratch.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      const int os_error = errno;
      ForgetScratch(scratch);
      if (os_error == EEXIST) continue;
      return NoteErrno(target, FromErrno(os_error, kAccessDenied), os_error);
    }
    file_.name_ = std::string(target);
    file_.fd_ = fd;
    file_.pos_ = 0;
    file_.access_ = Access::kUpdate;
    target_path_ = path;
    scratch_path_ = scratch;
    return kOk;
  }
  return Note(target, kAccessDenied, "no queda nombre para el fichero temporal");
}

int StagedFile::CloseData() {
  if (scratch_path_.empty()) return kFileNotOpen;
  if (!file_.is_open()) return kOk;
  if (mode_ >= 0) fchmod(file_.fd_, static_cast<mode_t>(mode_));
  int err = file_.Close();
  if (err != kOk) Abandon();
  return err;
}

int StagedFile::OpenStaged(File* file) const {
  file->Close();
  if (scratch_path_.empty()) return kFileNotOpen;
  int fd = ::open(scratch_path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return NoteErrno(file_.name_, FromErrno(errno, kFileNotFound), errno);
  file->name_ = file_.name_;
  file->fd_ = fd;
  file->pos_ = 0;
  file->access_ = Access::kRead;
  return kOk;
}

int StagedFile::Commit(Sync sync) {
  if (scratch_path_.empty()) return kFileNotOpen;
  if (mode_ >= 0 && file_.is_open()) fchmod(file_.fd_, static_cast<mode_t>(mode_));
  int err = kOk;
  if (sync == Sync::kNow && file_.is_open() && pc::dos::Sync(file_.fd_, false) != 0)
    err = file_.Failed(kDiskWriteError, errno);
  if (err == kOk && file_.is_open()) err = file_.Close();
  if (err == kOk && std::rename(scratch_path_.c_str(), target_path_.c_str()) != 0)
    err = file_.Failed(kDiskWriteError, errno);
  if (err != kOk) {
    Abandon();
    return err;
  }
  ForgetScratch(scratch_path_);
  scratch_path_.clear();
  NoteAdded(target_path_, false, true);
  if (sync == Sync::kLater) return kOk;
  // The new name on disk: some file systems cannot sync a directory, and
  // the replacement is in place either way, so only the data's sync counts.
  int dir = ::open(ParentOf(target_path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    pc::dos::Sync(dir, true);
    ::close(dir);
  }
  return kOk;
}

void StagedFile::Abandon() {
  if (scratch_path_.empty()) return;
  if (file_.is_open()) file_.Close();
  unlink(scratch_path_.c_str());
  ForgetScratch(scratch_path_);
  scratch_path_.clear();
}

int ReplaceFile(std::string_view name, const void* data, size_t n) {
  StagedFile out;
  int err = out.Create(name);
  if (err == kOk) err = out.file().Write(data, n);
  if (err == kOk) return out.Commit();
  return err;
}

int ReplaceHostFile(std::string_view linux_path, const void* data, size_t n) {
  // An existing Linux name is taken as it is by the name resolution; a new
  // one is made empty first, and removed again if the replacement fails.
  std::string path(linux_path);
  bool made = false;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd >= 0) {
    ::close(fd);
    NoteAdded(path, false, true);
    made = true;
  } else if (errno != EEXIST) {
    return NoteErrno(linux_path, FromErrno(errno, kAccessDenied), errno);
  }
  int err = ReplaceFile(linux_path, data, n);
  if (err != kOk && made && unlink(path.c_str()) == 0) NoteRemoved(path);
  return err;
}

// ---- many files in few system calls ----

namespace {
// A chain's requests: hard links, so the close runs whatever the read or
// write answered (a short read is no error here) and no descriptor stays.
constexpr unsigned kChain = IOSQE_IO_HARDLINK;
// Larger transfers (none of the kit's) take the plain calls.
constexpr size_t kRingTransferMax = size_t{1} << 30;

// Opened on the ring as ordinary descriptors when the bytes go through
// plain calls. Non-blocking: a FIFO put in a file's place since the
// listing cannot hold the open.
constexpr int kReadFlags = O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
constexpr int kMadeFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC;

// One read of a regular file: short only at its end, as a ring's read.
// The count, or -errno.
int ReadOnce(int fd, void* buf, size_t n) {
  ssize_t r;
  do r = ::read(fd, buf, n);
  while (r < 0 && errno == EINTR);
  return r < 0 ? -errno : static_cast<int>(r);
}

// Every byte, or -errno; a count short of n only when the disk took no more.
int WriteOnce(int fd, const void* buf, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::write(fd, static_cast<const char*>(buf) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return done > 0 ? static_cast<int>(done) : -errno;
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int>(done);
}

int OpenFailure(std::string_view name, int os_error) {
  if (os_error == ENXIO || os_error == EISDIR) return Note(name, kAccessDenied, "no es un fichero");
  return NoteErrno(name, FromErrno(os_error, kAccessDenied), os_error);
}
}  // namespace

struct Batch {
  // One file of StageChanged on its way.
  struct Work {
    std::string path;
    bool absent = false, regular = false;
    bool on_ring = false;  // compared and written through the ring
    bool plain = false;    // left to the plain calls
    // The old file's bytes, one more than the new ones; not zeroed first,
    // the read fills what is compared.
    std::unique_ptr<uint8_t[]> old;
    int opened = 0, read = 0, closed = 0;
    bool in_place = false;  // absent, written under its own name
    std::string scratch;
    int made = 0, wrote = 0, shut = 0, looked = 0;
    struct statx stx {};
  };

  // A file no one has yet, written under its own name; false when one
  // appeared meanwhile (it is replaced the usual way then).
  static bool PlainCreate(NewContents& f) {
    std::string path;
    int err = Resolve(f.name, false, &path);
    if (err != kOk) {
      f.error = Note(f.name, err, CauseOf(0, err));
      return true;
    }
    if (!DirectoryWritable(ParentOf(path))) {
      f.error = Note(f.name, kAccessDenied, "acceso denegado");
      return true;
    }
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) return false;
      f.error = NoteErrno(f.name, FromErrno(errno, kAccessDenied), errno);
      return true;
    }
    NoteAdded(path, false, true);
    File out;
    out.name_ = f.name;
    out.fd_ = fd;
    out.access_ = Access::kWrite;
    if (out.Write(f.bytes, f.size) != kOk || out.Close() != kOk) {
      // Nothing half-written stays under the name.
      out.Close();
      unlink(path.c_str());
      NoteRemoved(path);
      f.error = kDiskWriteError;
      return true;
    }
    f.created = true;
    return true;
  }

  static void Plain(NewContents& f) {
    File old;
    const int opened = Open(f.name, Access::kRead, &old);
    bool found = opened == kOk;
    if (opened == kFileNotFound && f.may_create && PlainCreate(f)) return;
    if (found) {
      // One byte more than the new length: a longer old file shows itself.
      std::unique_ptr<uint8_t[]> bytes(new uint8_t[f.size + 1]);
      size_t got = 0;
      if (old.Read(bytes.get(), f.size + 1, &got) == kOk && got == f.size &&
          (f.size == 0 || std::memcmp(bytes.get(), f.bytes, f.size) == 0)) {
        f.unchanged = true;
        return;
      }
    }
    auto staged = std::make_unique<StagedFile>();
    int err = staged->Create(f.name, found ? &old : nullptr);
    old.Close();
    if (err != kOk) {
      f.error = err;
      return;
    }
    if (staged->file().Write(f.bytes, f.size) != kOk || staged->CloseData() != kOk) {
      f.error = kDiskWriteError;
      return;
    }
    f.staged = std::move(staged);
  }

  // A descriptor the ring opened for reading, as a handle at `pos`.
  static void Adopt(File* file, std::string_view name, int fd, int64_t pos) {
    file->Close();
    file->name_ = std::string(name);
    file->fd_ = fd;
    file->pos_ = pos;
    file->opened_size_ = -1;
    file->opened_mode_ = 0;
    file->at_end_ = false;
    file->access_ = Access::kRead;
  }

  static void Stage(std::span<NewContents> files) {
    Ring* ring = Ring::OfThread();
    std::vector<Work> work(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      NewContents& f = files[i];
      Work& w = work[i];
      f.unchanged = false;
      f.created = false;
      f.error = kOk;
      f.staged.reset();
      w.plain = true;
      if (ring == nullptr || f.size >= kRingTransferMax) continue;
      int err = ResolveListed(f.name, false, &w.path, &w.absent, &w.regular);
      if (err != kOk) {
        f.error = Note(f.name, err, CauseOf(0, err));
        w.plain = false;
        continue;
      }
      // Only what the listing knows as absent or a regular file: anything
      // else is looked at by the plain open, which refuses it unread.
      w.on_ring = w.absent || w.regular;
      w.plain = !w.on_ring;
    }
    if (ring != nullptr) {
      const bool bytes = Ring::BytesOnRing();
      // The old files, each open -> read of one byte more -> close.
      const bool noatime = g_noatime.load(std::memory_order_relaxed);
      unsigned opens = 0;
      for (Work& w : work) {
        if (!w.on_ring || w.absent) continue;
        const size_t i = static_cast<size_t>(&w - work.data());
        w.old.reset(new uint8_t[files[i].size + 1]);
        ++opens;
        if (!bytes) {
          // Only the open on the ring; the read and close follow below.
          ring->Reserve(1, 0);
          ring->Add(&w.opened, 0, [&](io_uring_sqe* s) {
            io_uring_prep_openat(s, AT_FDCWD, w.path.c_str(), kReadFlags | (noatime ? O_NOATIME : 0), 0);
          });
          continue;
        }
        ring->Reserve(3, 1);
        const unsigned slot = ring->TakeSlot();
        ring->Add(&w.opened, kChain, [&](io_uring_sqe* s) {
          io_uring_prep_openat_direct(s, AT_FDCWD, w.path.c_str(), O_RDONLY | O_NOCTTY | (noatime ? O_NOATIME : 0),
                                      0, slot);
        });
        ring->Add(&w.read, IOSQE_FIXED_FILE | kChain, [&](io_uring_sqe* s) {
          io_uring_prep_read(s, static_cast<int>(slot), w.old.get(), static_cast<unsigned>(files[i].size + 1), 0);
        });
        ring->Add(&w.closed, 0, [&](io_uring_sqe* s) { io_uring_prep_close_direct(s, slot); });
      }
      if (opens > 0) ring->Run();
      if (!bytes) {
        for (size_t i = 0; i < files.size(); ++i) {
          Work& w = work[i];
          if (!w.on_ring || w.absent || w.opened < 0) continue;
          w.read = ReadOnce(w.opened, w.old.get(), files[i].size + 1);
          ring->CloseLater(w.opened);
        }
      }
      for (size_t i = 0; i < files.size(); ++i) {
        Work& w = work[i];
        NewContents& f = files[i];
        if (!w.on_ring || w.absent) continue;
        if (w.opened == -EPERM && noatime) {
          g_noatime.store(false, std::memory_order_relaxed);
          w.on_ring = false;
          w.plain = true;
          continue;
        }
        if (w.opened == -ECANCELED) {  // the ring gave up
          w.on_ring = false;
          w.plain = true;
          continue;
        }
        if (w.opened >= 0 && w.read >= 0 && static_cast<size_t>(w.read) == f.size &&
            (f.size == 0 || std::memcmp(w.old.get(), f.bytes, f.size) == 0)) {
          f.unchanged = true;
          w.on_ring = false;
        }
        // Unreadable or different: a new file takes its place.
        w.old.reset();
      }
      // The replacements: each scratch open -> write -> close, and a look at
      // an existing target's type and permissions beside it.
      unsigned makes = 0;
      for (size_t i = 0; i < files.size(); ++i) {
        Work& w = work[i];
        NewContents& f = files[i];
        if (!w.on_ring) continue;
        if (!DirectoryWritable(ParentOf(w.path))) {
          f.error = Note(f.name, kAccessDenied, "acceso denegado");
          w.on_ring = false;
          continue;
        }
        w.in_place = w.absent && f.may_create;
        if (!w.in_place) {
          w.scratch = w.path + ".~new";
          if (!TakeScratchName(w.scratch)) {  // held by an earlier output of the run
            w.scratch.clear();
            w.on_ring = false;
            w.plain = true;
            continue;
          }
        }
        ++makes;
        ring->Reserve(bytes ? 4 : 2, bytes ? 1 : 0);
        const unsigned slot = bytes ? ring->TakeSlot() : 0;
        if (!w.absent) {
          ring->Add(&w.looked, 0, [&](io_uring_sqe* s) {
            io_uring_prep_statx(s, AT_FDCWD, w.path.c_str(), 0, STATX_TYPE | STATX_MODE, &w.stx);
          });
        }
        const std::string& made = w.in_place ? w.path : w.scratch;
        if (!bytes) {
          ring->Add(&w.made, 0, [&](io_uring_sqe* s) {
            io_uring_prep_openat(s, AT_FDCWD, made.c_str(), kMadeFlags, 0666);
          });
          continue;
        }
        ring->Add(&w.made, kChain, [&](io_uring_sqe* s) {
          io_uring_prep_openat_direct(s, AT_FDCWD, made.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY, 0666, slot);
        });
        ring->Add(&w.wrote, IOSQE_FIXED_FILE | kChain, [&](io_uring_sqe* s) {
          io_uring_prep_write(s, static_cast<int>(slot), f.bytes, static_cast<unsigned>(f.size), 0);
        });
        ring->Add(&w.shut, 0, [&](io_uring_sqe* s) { io_uring_prep_close_direct(s, slot); });
      }
      if (makes > 0) ring->Run();
      if (!bytes) {
        for (size_t i = 0; i < files.size(); ++i) {
          Work& w = work[i];
          if (!w.on_ring || w.made < 0) continue;
          w.wrote = WriteOnce(w.made, files[i].bytes, files[i].size);
          // A close here reports nothing: a file held in memory has no
          // write-back to fail.
          ring->CloseLater(w.made);
          w.shut = 0;
        }
      }
      for (size_t i = 0; i < files.size(); ++i) {
        Work& w = work[i];
        NewContents& f = files[i];
        if (!w.on_ring) continue;
        auto drop = [&](bool made) {
          if (w.in_place) {
            if (made) unlink(w.path.c_str());
            return;
          }
          if (made) unlink(w.scratch.c_str());
          ForgetScratch(w.scratch);
        };
        if (w.made < 0) {
          drop(false);
          if (w.made == -EEXIST || w.made == -ECANCELED) {
            // A killed run's leftover (the plain create finds another name)
            // or a ring that gave up.
            w.plain = true;
          } else {
            f.error = NoteErrno(f.name, FromErrno(-w.made, kAccessDenied), -w.made);
          }
          continue;
        }
        int mode = -1;
        if (!w.absent && w.looked == 0) {
          const struct statx& st = w.stx;
          if (!S_ISREG(st.stx_mode) || (st.stx_mode & S_IWUSR) == 0) {
            drop(true);
            f.error = Note(f.name, kAccessDenied, "acceso denegado");
            continue;
          }
          mode = st.stx_mode & 07777;
          if (mode == NewFileMode()) mode = -1;
        }
        if (w.wrote < 0 || w.shut < 0) {
          drop(true);
          f.error = NoteErrno(f.name, kDiskWriteError, w.wrote < 0 ? -w.wrote : -w.shut);
          continue;
        }
        if (static_cast<size_t>(w.wrote) != f.size) {
          // A short write: the plain calls go on until the disk says why.
          drop(true);
          w.plain = true;
          continue;
        }
        if (w.in_place) {
          NoteAdded(w.path, false, true);
          f.created = true;
          continue;
        }
        // The replacement keeps the old file's permissions.
        if (mode >= 0) chmod(w.scratch.c_str(), static_cast<mode_t>(mode));
        auto staged = std::make_unique<StagedFile>();
        staged->file_.name_ = f.name;
        staged->target_path_ = w.path;
        staged->scratch_path_ = w.scratch;
        f.staged = std::move(staged);
      }
    }
    for (size_t i = 0; i < files.size(); ++i)
      if (work[i].plain) Plain(files[i]);
  }

  static void Commit(std::span<StagedFile* const> files, std::span<int> errors) {
    Ring* ring = Ring::OfThread();
    std::vector<int> renamed(files.size(), 0);
    std::vector<bool> on_ring(files.size(), false);
    for (size_t i = 0; i < files.size(); ++i) {
      StagedFile* f = files[i];
      errors[i] = kOk;
      // Still open (staged without CloseData): the plain commit takes it.
      if (ring == nullptr || f->scratch_path_.empty() || f->file_.is_open()) continue;
      on_ring[i] = true;
      ring->Reserve(1, 0);
      ring->Add(&renamed[i], 0, [&](io_uring_sqe* s) {
        io_uring_prep_renameat(s, AT_FDCWD, f->scratch_path_.c_str(), AT_FDCWD, f->target_path_.c_str(), 0);
      });
    }
    if (ring != nullptr) ring->Run();
    for (size_t i = 0; i < files.size(); ++i) {
      StagedFile* f = files[i];
      if (!on_ring[i] || renamed[i] == -ECANCELED) {
        errors[i] = f->Commit(StagedFile::Sync::kLater);
        continue;
      }
      if (renamed[i] < 0) {
        errors[i] = f->file_.Failed(kDiskWriteError, -renamed[i]);
        f->Abandon();
        continue;
      }
      ForgetScratch(f->scratch_path_);
      f->scratch_path_.clear();
      NoteAdded(f->target_path_, false, true);
    }
  }
};

int OpenAndRead(std::string_view name, void* buf, size_t n, size_t* got, int* read_error, File* rest) {
  *got = 0;
  *read_error = kOk;
  rest->Close();
  Ring* ring = n > 0 && n < kRingTransferMax ? Ring::OfThread() : nullptr;
  std::string path;
  bool absent = false, regular = false;
  if (ring != nullptr) {
    int err = ResolveListed(name, true, &path, &absent, &regular);
    if (err != kOk) return Note(name, err, CauseOf(0, err));
  }
  // A name the listing does not know as a regular file takes the plain
  // open, which refuses a FIFO or a device without waiting on it.
  const bool noatime = g_noatime.load(std::memory_order_relaxed);
  if (ring != nullptr && regular && !Ring::BytesOnRing()) {
    int opened = 0;
    ring->Reserve(1, 0);
    ring->Add(&opened, 0, [&](io_uring_sqe* s) {
      io_uring_prep_openat(s, AT_FDCWD, path.c_str(), kReadFlags | (noatime ? O_NOATIME : 0), 0);
    });
    ring->Run();
    if (opened == -EPERM && noatime) g_noatime.store(false, std::memory_order_relaxed);
    if (opened >= 0) {
      const int read = ReadOnce(opened, buf, n);
      if (read < 0 || static_cast<size_t>(read) < n) {
        ring->CloseLater(opened);
        if (read < 0) *read_error = NoteErrno(name, kDiskReadError, -read);
        else *got = static_cast<size_t>(read);
        return kOk;
      }
      // Larger than the first read: the descriptor reads on.
      *got = n;
      Batch::Adopt(rest, name, opened, static_cast<int64_t>(n));
      return kOk;
    }
    if (opened != -ECANCELED && !(opened == -EPERM && noatime)) return OpenFailure(name, -opened);
  } else if (ring != nullptr && regular) {
    int opened = 0, read = 0, closed = 0;
    ring->Reserve(3, 1);
    const unsigned slot = ring->TakeSlot();
    ring->Add(&opened, kChain, [&](io_uring_sqe* s) {
      io_uring_prep_openat_direct(s, AT_FDCWD, path.c_str(), O_RDONLY | O_NOCTTY | (noatime ? O_NOATIME : 0), 0,
                                  slot);
    });
    ring->Add(&read, IOSQE_FIXED_FILE | kChain,
              [&](io_uring_sqe* s) { io_uring_prep_read(s, static_cast<int>(slot), buf, static_cast<unsigned>(n), 0); });
    ring->Add(&closed, 0, [&](io_uring_sqe* s) { io_uring_prep_close_direct(s, slot); });
    ring->Run();
    if (opened == -EPERM && noatime) g_noatime.store(false, std::memory_order_relaxed);
    if (opened >= 0) {
      if (read < 0) {
        *read_error = NoteErrno(name, kDiskReadError, -read);
        return kOk;
      }
      *got = static_cast<size_t>(read);
      if (*got < n) return kOk;
      // Larger than the first read: the rest through a handle.
      int err = Open(name, Access::kRead, rest);
      if (err == kOk) err = rest->Seek(static_cast<int64_t>(n));
      if (err != kOk) {
        rest->Close();
        *read_error = kDiskReadError;
      }
      return kOk;
    }
    if (opened != -ECANCELED && !(opened == -EPERM && noatime)) return OpenFailure(name, -opened);
  }
  int err = Open(name, Access::kRead, rest);
  if (err != kOk) return err;
  err = rest->Read(buf, n, got);
  if (err != kOk) {
    rest->Close();
    *read_error = err;
    return kOk;
  }
  if (*got < n) rest->Close();
  return kOk;
}

void StageChanged(std::span<NewContents> files) { Batch::Stage(files); }

void CommitAll(std::span<StagedFile* const> files, std::span<int> errors) { Batch::Commit(files, errors); }

void UseIoRing(bool on, bool bytes) { Ring::Allow(on, bytes); }

bool IoRingInUse() { return Ring::OfThread() != nullptr; }

uint64_t IoRingSubmissions() { return Ring::Submissions(); }

int FlushDisk() {
  int fd = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kDiskWriteError;
  int r = syncfs(fd);
  ::close(fd);
  return r == 0 ? kOk : NoteErrno(".", kDiskWriteError, errno);
}

int FindFirst(std::string_view pattern, uint8_t attribute_mask, FindData* found) {
  found->matches.clear();
  found->next = 0;
  bool absolute = false;
  std::vector<std::string> parts = SplitPath(pattern, &absolute);
  if (parts.empty()) return kNoMoreFiles;
  std::string wanted = CanonicalComponent(parts.back(), true);
  if (wanted.empty()) return kNoMoreFiles;
  parts.pop_back();
  std::string dir_name = absolute ? "\\" : "";
  for (size_t i = 0; i < parts.size(); ++i) dir_name += (i ? "\\" : "") + parts[i];
  std::string dir;
  if (!dir_name.empty()) {
    int err = Resolve(dir_name, true, &dir);
    if (err != kOk) return kPathNotFound;
  }
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return kPathNotFound;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    std::string dos_name = DosFormOfLinuxName(e->d_name);
    if (dos_name.empty() || !MatchesPattern(dos_name, wanted)) continue;
    std::string path = JoinPath(dir, e->d_name);
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) continue;  // vanished or a dangling link
    FindData m;
    m.name = dos_name;
    m.attributes = AttributesOf(path, st);
    uint8_t special = m.attributes & (kHidden | kSystem | kDirectory);
    if ((special & ~attribute_mask) != 0) continue;
    m.size = static_cast<uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFF));
    DosTimeOf(st.st_mtime, &m.time, &m.date);
    found->matches.push_back(std::move(m));
  }
  closedir(d);
  std::sort(found->matches.begin(), found->matches.end(),
            [](const FindData& a, const FindData& b) { return a.name < b.name; });
  return FindNext(found);
}

int FindNext(FindData* found) {
  if (found->next >= found->matches.size()) return kNoMoreFiles;
  const FindData& m = found->matches[found->next++];
  found->name = m.name;
  found->attributes = m.attributes;
  found->size = m.size;
  found->time = m.time;
  found->date = m.date;
  return kOk;
}

uint64_t FreeSpace() {
  struct statvfs vfs {};
  if (statvfs(".", &vfs) != 0) return 0;
  return static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
}

std::string GetEnv(std::string_view variable) {
  std::string var = cp850::DosUpper(variable);
  const char* value = nullptr;
  if (var == "TEMP") {
    value = std::getenv("TEMP");
    if (value == nullptr) value = std::getenv("TMPDIR");
    if (value == nullptr) value = "/tmp";
  } else if (var == "COMSPEC") {
    value = std::getenv("COMSPEC");
    if (value == nullptr) value = std::getenv("SHELL");
    if (value == nullptr) value = "/bin/sh";
  } else if (var.rfind("VXKIT_", 0) == 0) {
    value = std::getenv(var.c_str());
    if (value == nullptr) return {};
  } else {
    return {};
  }
  std::string out;
  cp850::FromUtf8(value, &out);
  return out;
}

std::string CommandTail(int argc, const char* const* argv) {
  std::string tail;
  for (int i = 1; i < argc; ++i) {
    std::string word;
    cp850::FromUtf8(argv[i], &word);
    tail += ' ';
    tail += word;
  }
  return tail;
}

std::vector<std::string> CommandWords(int argc, const char* const* argv) {
  std::vector<std::string> words;
  std::string cur;
  for (char c : CommandTail(argc, argv)) {
    if (static_cast<uint8_t>(c) <= ' ') {
      if (!cur.empty()) words.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) words.push_back(cur);
  return words;
}

std::string WithDefaultExtension(std::string_view name, std::string_view extension) {
  std::string out(name);
  if (out.find('.') == std::string::npos) {
    out += '.';
    out += extension;
  }
  return out;
}

std::string OutputName(std::string_view input, std::string_view extension) {
  std::string out(input.substr(0, input.find('.')));
  out += '.';
  out += extension;
  return out;
}

void AddExitHook(ExitHook hook) { Hooks().push_back(hook); }

void RunExitHooks() {
  std::vector<ExitHook> hooks;
  hooks.swap(Hooks());
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

void SetSyncWatcher(SyncWatcher watcher) { g_sync_watcher = watcher; }

std::string FailureCause(int code, std::string* file) {
  const bool named = g_failure.code == code;
  if (file != nullptr) *file = named ? g_failure.name : "";
  return named ? g_failure.cause : CauseOf(0, code);
}

[[gnu::noinline]] void RunError(int code) {
  // The code position is where the program called in, relative to its image,
  // as the segment and offset a Pascal run-time printed.
  auto* caller = reinterpret_cast<uintptr_t>(__builtin_return_address(0)) != 0
                     ? __builtin_return_address(0)
                     : nullptr;
  uintptr_t offset = 0;
  Dl_info info{};
  if (caller != nullptr && dladdr(caller, &info) != 0 && info.dli_fbase != nullptr)
    offset = reinterpret_cast<uintptr_t>(caller) - reinterpret_cast<uintptr_t>(info.dli_fbase);
  char line[64];
  int n = std::snprintf(line, sizeof line, "Runtime error %d at %04X:%04X.\n", code,
                        static_cast<unsigned>((offset >> 16) & 0xFFFF),
                        static_cast<unsigned>(offset & 0xFFFF));
  // The DOS report gives a number only; on Linux the author also learns
  // which file and why: on the machine's screen for a program drawing there
  // (its terminal belongs to the program that started it), else on stderr.
  bool named = g_failure.code == code && !g_failure.name.empty();
  std::string why = named ? g_failure.name + ": " + g_failure.cause : CauseOf(0, code);
  bool on_screen = ErrorsToSink() && n > 0;
  if (on_screen) {
    Out(std::string_view(line, static_cast<size_t>(n - 1)));
    Out("\r\n");
    Out(why);
    Out("\r\n");
  }
  RunExitHooks();
  std::fflush(stdout);
  if (n > 0 && !on_screen) {
    (void)!::write(STDOUT_FILENO, line, static_cast<size_t>(n));
    why = cp850::ToUtf8(why) + "\n";
    (void)!::write(STDERR_FILENO, why.data(), why.size());
  }
  std::_Exit(code & 0xFF);
}

}  // namespace pc::dos
