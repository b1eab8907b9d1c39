// DOS attributes on Linux. Read-only is the owner's write permission. Hidden,
// system and archive live in a hidden index per directory (`.vxattr`): for
// each file, its hidden/system bits and the stamp (size, modification time,
// inode) it had when a program last cleared its archive bit. A file whose
// stamp differs, or that has no stamp, has been written since: archive set.
// That is how a write by any program, an editor outside the kit included,
// sets the bit, as DOS did.
//
// Index lines: name TAB flags TAB size TAB mtime-sec TAB mtime-nsec TAB inode
// (the four stamp fields are "-" while the archive bit is set).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <map>
#include <sstream>

#include "dos_attributes.h"
#include "dos_internal.h"

namespace pc::dos {
namespace {

constexpr char kIndexName[] = ".vxattr";

struct Stamp {
  long long size = -1, sec = 0, nsec = 0, ino = 0;
  bool operator==(const Stamp&) const = default;
};

struct IndexEntry {
  uint8_t flags = 0;  // hidden and system bits
  bool has_stamp = false;
  Stamp stamp;
};

using Index = std::map<std::string, IndexEntry>;

Stamp StampOf(const struct stat& st) {
  return {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec),
          static_cast<long long>(st.st_mtim.tv_nsec), static_cast<long long>(st.st_ino)};
}

void SplitDirName(const std::string& path, std::string* dir, std::string* name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    *dir = "";
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

Index LoadIndex(const std::string& dir) {
  Index index;
  std::ifstream in(JoinPath(dir, kIndexName));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream f(line);
    std::string name, flags, size, sec, nsec, ino;
    if (!std::getline(f, name, '\t') || !std::getline(f, flags, '\t') ||
        !std::getline(f, size, '\t') || !std::getline(f, sec, '\t') ||
        !std::getline(f, nsec, '\t') || !std::getline(f, ino, '\t'))
      continue;  // a damaged line only loses that file's cleared bit
    IndexEntry e;
    try {
      e.flags = static_cast<uint8_t>(std::stoi(flags) & (kHidden | kSystem));
      if (size != "-") {
        e.has_stamp = true;
        e.stamp = {std::stoll(size), std::stoll(sec), std::stoll(nsec), std::stoll(ino)};
      }
    } catch (...) {
      continue;
    }
    index[name] = e;
  }
  return index;
}

int SaveIndex(const std::string& dir, const Index& index) {
  std::string path = JoinPath(dir, kIndexName);
  // Entries of files that are gone are dropped as the index is rewritten.
  std::ostringstream out;
  for (const auto& [name, e] : index) {
    struct stat st {};
    if (lstat(JoinPath(dir, name).c_str(), &st) != 0) continue;
    out << name << '\t' << int{e.flags} << '\t';
    if (e.has_stamp)
      out << e.stamp.size << '\t' << e.stamp.sec << '\t' << e.stamp.nsec << '\t' << e.stamp.ino;
    else
      out << "-\t-\t-\t-";
    out << '\n';
  }
  std::string text = out.str();
  if (text.empty()) {
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return kAccessDenied;
    return kOk;
  }
  // Written whole beside the old index and renamed over it; a failure
  // leaves the old index and no scratch file.
  std::string tmp = path + ".new";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return kAccessDenied;
  size_t done = 0;
  int err = kOk;
  while (done < text.size() && err == kOk) {
    ssize_t w = ::write(fd, text.data() + done, text.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) err = kDiskWriteError;
    else done += static_cast<size_t>(w);
  }
  if (::close(fd) != 0 && err == kOk) err = kDiskWriteError;
  if (err == kOk && std::rename(tmp.c_str(), path.c_str()) != 0) err = kAccessDenied;
  if (err != kOk) unlink(tmp.c_str());
  return err;
}

}  // namespace

uint8_t AttributesOf(const std::string& linux_path, const struct stat& st) {
  uint8_t a = 0;
  if (S_ISDIR(st.st_mode)) a |= kDirectory;
  if ((st.st_mode & S_IWUSR) == 0) a |= kReadOnly;
  std::string dir, name;
  SplitDirName(linux_path, &dir, &name);
  Index index = LoadIndex(dir);
  auto it = index.find(name);
  if (it != index.end()) a |= it->second.flags;
  bool cleared = it != index.end() && it->second.has_stamp && it->second.stamp == StampOf(st);
  if (!S_ISDIR(st.st_mode) && !cleared) a |= kArchive;
  return a;
}

int StoreAttributes(const std::string& linux_path, uint8_t attributes) {
  struct stat st {};
  if (stat(linux_path.c_str(), &st) != 0) return kFileNotFound;
  if ((attributes & (kVolumeLabel | kDirectory)) != 0 && !S_ISDIR(st.st_mode))
    return kAccessDenied;
  mode_t mode = st.st_mode & 07777;
  mode_t want = (attributes & kReadOnly) ? mode & ~mode_t{S_IWUSR} : mode | S_IWUSR;
  if (want != mode && chmod(linux_path.c_str(), want) != 0) return kAccessDenied;
  if (stat(linux_path.c_str(), &st) != 0) return kFileNotFound;

  std::string dir, name;
  SplitDirName(linux_path, &dir, &name);
  Index index = LoadIndex(dir);
  IndexEntry e;
  e.flags = attributes & (kHidden | kSystem);
  e.has_stamp = (attributes & kArchive) == 0 && !S_ISDIR(st.st_mode);
  if (e.has_stamp) e.stamp = StampOf(st);
  auto it = index.find(name);
  bool had = it != index.end();
  if (!e.has_stamp && e.flags == 0) {
    if (!had) return kOk;
    index.erase(it);
  } else {
    if (had && it->second.flags == e.flags && it->second.has_stamp == e.has_stamp &&
        it->second.stamp == e.stamp)
      return kOk;
    index[name] = e;
  }
  return SaveIndex(dir, index);
}

void ForgetAttributes(const std::string& linux_path) {
  std::string dir, name;
  SplitDirName(linux_path, &dir, &name);
  Index index = LoadIndex(dir);
  if (index.erase(name) != 0) SaveIndex(dir, index);
}

void MoveAttributes(const std::string& from, const std::string& to) {
  std::string from_dir, from_name, to_dir, to_name;
  SplitDirName(from, &from_dir, &from_name);
  SplitDirName(to, &to_dir, &to_name);
  Index src = LoadIndex(from_dir);
  auto it = src.find(from_name);
  if (it == src.end()) return;
  IndexEntry e = it->second;
  src.erase(it);
  if (from_dir == to_dir) {
    src[to_name] = e;
    SaveIndex(from_dir, src);
    return;
  }
  SaveIndex(from_dir, src);
  Index dst = LoadIndex(to_dir);
  dst[to_name] = e;
  SaveIndex(to_dir, dst);
}

}  // namespace pc::dos
