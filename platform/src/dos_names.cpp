// DOS names on a Linux tree: components matched without regard to case, cut
// to 8.3 as DOS cut them, and the characters DOS refuses in a name.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "dos_internal.h"
#include "pc/cp850.h"
#include "pc/dos.h"

namespace pc::dos {
namespace {

bool ValidNameChar(uint8_t c) {
  if (c <= 0x20 || c == 0x7F) return false;
  return std::strchr("\"*+,/:;<=>?[\\]|", c) == nullptr;
}

}  // namespace

namespace {

// DOS ignored the blanks that pad a name or its part before the extension
// ("NORMAL  .FNT", a field filled in overwrite mode).
std::string WithoutPadding(std::string_view c) {
  auto trimmed = [](std::string_view t) {
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return std::string(t);
  };
  size_t dot = c.find('.');
  if (dot == std::string_view::npos || c == "." || c == "..") return trimmed(c);
  return trimmed(c.substr(0, dot)) + "." + trimmed(c.substr(dot + 1));
}

}  // namespace

std::vector<std::string> SplitPath(std::string_view name, bool* absolute) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
    name.remove_prefix(2);
  *absolute = !name.empty() && (name[0] == '\\' || name[0] == '/');
  std::vector<std::string> parts;
  std::string cur;
  for (char c : name) {
    if (c == '\\' || c == '/') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

std::string CanonicalComponent(std::string_view given, bool allow_wildcards) {
  if (given == "." || given == "..") return std::string(given);
  std::string c = WithoutPadding(given);
  std::string base, ext;
  bool in_ext = false;
  for (char ch : c) {
    auto b = static_cast<uint8_t>(ch);
    if (ch == '.') {
      if (in_ext) return {};  // a second dot: DOS refuses the name
      in_ext = true;
      continue;
    }
    bool wild = allow_wildcards && (ch == '*' || ch == '?');
    if (!wild && !ValidNameChar(b)) return {};
    (in_ext ? ext : base).push_back(static_cast<char>(cp850::DosUpper(b)));
  }
  if (base.empty()) return {};
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  return ext.empty() ? base : base + "." + ext;
}

std::string DosFormOfLinuxName(std::string_view linux_name) {
  std::string cp;
  if (cp850::FromUtf8(linux_name, &cp) != 0) return {};
  std::string canon = CanonicalComponent(cp, false);
  // Long Linux names are not cut to fit: DOS would never have seen them.
  if (canon.empty() || canon != cp850::DosUpper(cp)) return {};
  return canon;
}

namespace {

// A directory as one run of a program saw it: every Linux name, and the
// Linux name each DOS name resolves to.
constexpr uint8_t kEntryDir = 1;
constexpr uint8_t kEntryRegular = 2;  // a regular file, or a link to one

struct Listing {
  std::unordered_map<std::string, uint8_t> kind;  // kEntry* bits, by Linux name
  std::unordered_map<std::string, std::string> dos;
  int writable = -1;  // unknown until asked
};

// A run may resolve names on several threads (the compiler's process
// sources), so every use of the listings holds the lock.
struct ListingCache {
  bool on = false;
  std::mutex lock;
  std::unordered_map<std::string, Listing> dirs;
};

ListingCache& Cache() {
  static ListingCache cache;
  return cache;
}

uint8_t EntryKind(const std::string& dir, const dirent* e) {
  if (e->d_type == DT_DIR) return kEntryDir;
  if (e->d_type == DT_REG) return kEntryRegular;
  if (e->d_type != DT_LNK && e->d_type != DT_UNKNOWN) return 0;
  struct stat st {};
  if (stat(JoinPath(dir, e->d_name).c_str(), &st) != 0) return 0;
  return S_ISDIR(st.st_mode) ? kEntryDir : S_ISREG(st.st_mode) ? kEntryRegular : 0;
}

void AddToListing(Listing* l, const std::string& dir, const std::string& name, uint8_t kind) {
  l->kind[name] = kind;
  std::string canon = DosFormOfLinuxName(name);
  if (canon.empty()) return;
  // Two Linux names may fold to one DOS name; the smallest wins, so every
  // run resolves alike.
  auto [it, added] = l->dos.emplace(canon, name);
  if (!added && name < it->second) it->second = name;
  (void)dir;
}

// The listing of dir, read once while the cache is on; nullptr with a DOS
// error when the directory cannot be read.
Listing* ListingOf(const std::string& dir, int* err) {
  ListingCache& cache = Cache();
  auto hit = cache.dirs.find(dir);
  if (hit != cache.dirs.end()) return &hit->second;
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) {
    *err = errno == EACCES ? kAccessDenied : kPathNotFound;
    return nullptr;
  }
  Listing l;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    AddToListing(&l, dir, e->d_name, EntryKind(dir, e));
  }
  closedir(d);
  return &cache.dirs.emplace(dir, std::move(l)).first->second;
}

void SplitLinuxPath(const std::string& path, std::string* dir, std::string* name) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir->clear();
    *name = path;
  } else {
    *dir = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
  }
}

}  // namespace

void CacheDirectoryListings(bool on) {
  std::lock_guard hold(Cache().lock);
  Cache().on = on;
  Cache().dirs.clear();
}

void ForgetListings() {
  std::lock_guard hold(Cache().lock);
  Cache().dirs.clear();
}

void NoteAdded(const std::string& path, bool is_dir, bool regular) {
  ListingCache& cache = Cache();
  if (!cache.on) return;
  std::lock_guard hold(cache.lock);
  std::string dir, name;
  SplitLinuxPath(path, &dir, &name);
  auto hit = cache.dirs.find(dir);
  if (hit != cache.dirs.end() && !name.empty() && name[0] != '.') 
    AddToListing(&hit->second, dir, name, is_dir ? kEntryDir : regular ? kEntryRegular : 0);
}

void NoteRemoved(const std::string& path) {
  ListingCache& cache = Cache();
  if (!cache.on) return;
  std::lock_guard hold(cache.lock);
  std::string dir, name;
  SplitLinuxPath(path, &dir, &name);
  auto hit = cache.dirs.find(dir);
  if (hit == cache.dirs.end()) return;
  Listing& l = hit->second;
  if (l.kind.erase(name) == 0) return;
  std::string canon = DosFormOfLinuxName(name);
  auto d = l.dos.find(canon);
  if (d == l.dos.end() || d->second != name) return;
  // Another Linux name may fold to the same DOS name and take its place.
  std::string next;
  for (const auto& [other, kind] : l.kind)
    if (DosFormOfLinuxName(other) == canon && (next.empty() || other < next)) next = other;
  if (next.empty()) l.dos.erase(d);
  else d->second = next;
  (void)cache;
}

bool CachedWritable(const std::string& dir, bool (*probe)(const std::string&)) {
  ListingCache& cache = Cache();
  if (!cache.on) return probe(dir);
  std::lock_guard hold(cache.lock);
  int err = 0;
  std::string key = dir == "." ? "" : dir;
  Listing* l = ListingOf(key, &err);
  if (l == nullptr) return probe(dir);
  if (l->writable < 0) l->writable = probe(dir) ? 1 : 0;
  return l->writable == 1;
}

int FindInDirectory(const std::string& dir, const std::string& canonical, std::string* found) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return errno == EACCES ? kAccessDenied : kPathNotFound;
  std::string best;
  while (dirent* e = readdir(d)) {
    if (e->d_name[0] == '.') continue;
    if (DosFormOfLinuxName(e->d_name) != canonical) continue;
    // Two Linux names may fold to one DOS name; take the smallest, so every
    // run resolves alike.
    if (best.empty() || std::strcmp(e->d_name, best.c_str()) < 0) best = e->d_name;
  }
  closedir(d);
  if (best.empty()) return kFileNotFound;
  *found = best;
  return kOk;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir == "/") return "/" + name;
  return dir + "/" + name;
}

namespace {

// A new file takes the name as given (cut to 8.3, as DOS stores it).
std::string NewFileName(const std::string& name) {
  std::string given = WithoutPadding(name);
  size_t dot = given.find('.');
  std::string base = given.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : given.substr(dot + 1);
  if (base.size() > 8) base.resize(8);
  if (ext.size() > 3) ext.resize(3);
  return ext.empty() && dot == std::string::npos ? base : base + "." + ext;
}

}  // namespace

int Resolve(std::string_view name, bool must_exist, std::string* linux_path) {
  bool absent = false;
  return ResolveListed(name, must_exist, linux_path, &absent);
}

int ResolveListed(std::string_view name, bool must_exist, std::string* linux_path, bool* absent, bool* regular) {
  *absent = false;
  if (regular != nullptr) *regular = false;
  bool absolute = false;
  std::vector<std::string> parts = SplitPath(name, &absolute);
  if (parts.empty()) return must_exist ? kFileNotFound : kPathNotFound;
  std::string dir = absolute ? "/" : "";
  const bool cached = Cache().on;
  std::unique_lock hold(Cache().lock, std::defer_lock);
  if (cached) hold.lock();
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
    if (cached && parts[i] != "." && parts[i] != "..") {
      int list_err = kOk;
      Listing* l = ListingOf(dir, &list_err);
      if (l == nullptr) return list_err == kAccessDenied && last && !must_exist ? kAccessDenied : kPathNotFound;
      std::string exact = cp850::ToUtf8(parts[i]);
      auto e = l->kind.find(exact);
      std::string entry;
      if (e != l->kind.end()) {
        entry = exact;
      } else {
        std::string canon = CanonicalComponent(parts[i], false);
        if (canon.empty()) return last && must_exist ? kFileNotFound : kPathNotFound;
        auto d = l->dos.find(canon);
        if (d == l->dos.end()) {
          if (!last) return kPathNotFound;
          if (must_exist) return kFileNotFound;
          *linux_path = JoinPath(dir, cp850::ToUtf8(NewFileName(parts[i])));
          *absent = true;
          return kOk;
        }
        entry = d->second;
        e = l->kind.find(entry);
      }
      if (!last && (e->second & kEntryDir) == 0) return kPathNotFound;
      if (last && regular != nullptr) *regular = (e->second & kEntryRegular) != 0;
      dir = JoinPath(dir, entry);
      continue;
    }
    // A Linux name given exactly is unambiguous, long or not (TEMP=/tmp/...).
    std::string exact = JoinPath(dir, cp850::ToUtf8(parts[i]));
    struct stat exact_st {};
    if (parts[i] != "." && parts[i] != ".." && lstat(exact.c_str(), &exact_st) == 0) {
      if (!last && stat(exact.c_str(), &exact_st) == 0 && !S_ISDIR(exact_st.st_mode))
        return kPathNotFound;
      dir = exact;
      continue;
    }
    std::string canon = CanonicalComponent(parts[i], false);
    if (canon.empty()) return last && must_exist ? kFileNotFound : kPathNotFound;
    if (canon == "." || canon == "..") {
      dir = JoinPath(dir, canon);
      continue;
    }
    std::string entry;
    int err = FindInDirectory(dir, canon, &entry);
    if (err == kAccessDenied) return last && !must_exist ? kAccessDenied : kPathNotFound;
    if (err == kPathNotFound) return kPathNotFound;
    if (err != kOk) {
      if (!last) return kPathNotFound;
      if (must_exist) return kFileNotFound;
      *linux_path = JoinPath(dir, cp850::ToUtf8(NewFileName(parts[i])));
      return kOk;
    }
    std::string path = JoinPath(dir, entry);
    if (!last) {
      struct stat st {};
      if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return kPathNotFound;
    }
    dir = path;
  }
  *linux_path = dir;
  return kOk;
}

namespace {
// Names as the programs write them (ASCII letters, digits, '_' and '-',
// each component already 8.3, joined by '\'): upper-cased in one pass.
// Anything else is left to the full rules.
bool CanonicalAtOnce(std::string_view name, std::string* out) {
  out->resize(name.size());
  size_t base = 0, ext = 0;
  bool in_ext = false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c == '\\') {
      if (base == 0 || (in_ext && ext == 0)) return false;
      base = ext = 0;
      in_ext = false;
    } else if (c == '.') {
      if (in_ext || base == 0) return false;
      in_ext = true;
    } else {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      else if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-')) return false;
      if (in_ext ? ++ext > 3 : ++base > 8) return false;
    }
    (*out)[i] = c;
  }
  return base > 0 && !(in_ext && ext == 0);
}
}  // namespace

std::string CanonicalName(std::string_view name) {
  if (std::string fast; CanonicalAtOnce(name, &fast)) return fast;
  bool absolute = false;
  std::vector<std::string> parts = SplitPath(name, &absolute);
  std::string out = absolute ? "\\" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    std::string c = CanonicalComponent(parts[i], false);
    if (c.empty()) return {};
    if (i > 0) out += '\\';
    out += c;
  }
  return out;
}

bool MatchesPattern(const std::string& canonical_name, const std::string& pattern) {
  // Each side as the 11 characters of an FCB name, '*' filling with '?'.
  auto fcb = [](const std::string& s, bool wild) {
    std::string f(11, ' ');
    size_t dot = s.find('.');
    std::string base = s.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    auto put = [&](const std::string& part, size_t at, size_t width) {
      for (size_t i = 0; i < part.size() && i < width; ++i) {
        if (wild && part[i] == '*') {
          for (size_t k = i; k < width; ++k) f[at + k] = '?';
          return;
        }
        f[at + i] = part[i];
      }
    };
    put(base, 0, 8);
    put(ext, 8, 3);
    return f;
  };
  std::string n = fcb(canonical_name, false);
  std::string p = fcb(pattern, true);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace pc::dos
