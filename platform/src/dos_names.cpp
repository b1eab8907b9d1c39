// DOS names on a Linux tree: components matched without regard to case, cut
// to 8.3 as DOS cut them, and the characters DOS refuses in a name.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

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

int Resolve(std::string_view name, bool must_exist, std::string* linux_path) {
  bool absolute = false;
  std::vector<std::string> parts = SplitPath(name, &absolute);
  if (parts.empty()) return must_exist ? kFileNotFound : kPathNotFound;
  std::string dir = absolute ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    bool last = i + 1 == parts.size();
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
      // A new file takes the name as given (cut to 8.3, as DOS stores it).
      std::string given = WithoutPadding(parts[i]);
      std::string keep;
      size_t dot = given.find('.');
      std::string base = given.substr(0, dot);
      std::string ext = dot == std::string::npos ? "" : given.substr(dot + 1);
      if (base.size() > 8) base.resize(8);
      if (ext.size() > 3) ext.resize(3);
      keep = ext.empty() && dot == std::string::npos ? base : base + "." + ext;
      *linux_path = JoinPath(dir, cp850::ToUtf8(keep));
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

std::string CanonicalName(std::string_view name) {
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
