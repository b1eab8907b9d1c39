// Random projects whose files depend on one another in list order (a macro
// reading the local constants of the process before it, processes copying
// macros compiled earlier in the run, empty sources, errors anywhere),
// compiled by one run in the current directory: everything the run leaves
// behind, so that runs on different threads and schedules can be compared.
// Shared by the compiler's tests and its fuzz target.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver.h"
#include "pc/dos.h"
#include "word_record.h"
#include "workers.h"

namespace vxk_random {

// Where the choices come from: a seeded generator, or a fuzzer's bytes
// (0 once they run out).
class Choices {
 public:
  explicit Choices(uint32_t seed) : generator_(seed) {}
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // 0 to n - 1.
  uint32_t Pick(uint32_t n) {
    if (n <= 1) return 0;
    if (data_ == nullptr) return std::uniform_int_distribution<uint32_t>(0, n - 1)(generator_);
    if (at_ >= size_) return 0;
    uint32_t v = data_[at_++];
    if (n > 256 && at_ < size_) v = v << 8 | data_[at_++];
    return v % n;
  }
  bool OneIn(uint32_t n) { return Pick(n) == 0; }

 private:
  std::mt19937 generator_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0, at_ = 0;
};

struct Project {
  std::map<std::string, std::string> files;  // the sources and C.DAT, by name
  std::vector<std::string> list;             // in compile order
  std::map<std::string, std::string> later;  // sources changed after the first compile
};

namespace detail {

inline const char* const kConstants[] = {"ka", "kb", "kc", "tope"};

inline std::string Instruction(Choices& c, bool in_macro, int macros) {
  switch (c.Pick(in_macro ? 4 : 6)) {
    case 0: return "let " + std::to_string(c.Pick(8)) + " " + kConstants[c.Pick(4)];
    case 1: return "plus " + std::to_string(c.Pick(8)) + " " + std::to_string(c.Pick(9));
    case 2: return "let 2 puntos";
    case 3: return "jeq f" + std::to_string(c.Pick(2)) + " 5 1";
    // Mostly a macro listed earlier; now and then one that is not there.
    case 4:
      if (macros == 0 || c.OneIn(20)) return c.OneIn(4) ? "macro m" + std::to_string(macros) : "plus 1 1";
      return "macro m" + std::to_string(c.Pick(macros));
    default: return "write {Texto " + std::to_string(c.Pick(100)) + "}";
  }
}

// A line that stops the compile, placed anywhere.
inline std::string Broken(Choices& c) {
  switch (c.Pick(3)) {
    case 0: return "frobnicate 1";
    case 1: return "let 1 desconocida";
    default: return "saveat 9";
  }
}

inline std::string Macro(Choices& c, int macros) {
  std::string s;
  const uint32_t lines = 1 + c.Pick(4);
  bool labels[2] = {false, false};
  for (uint32_t l = 0; l < lines; ++l) {
    std::string ins = c.OneIn(60) ? Broken(c) : Instruction(c, true, macros);
    if (ins.starts_with("jeq f")) labels[ins[5] - '0'] = true;
    s += ins + "\r\n";
  }
  for (int l = 0; l < 2; ++l)
    if (labels[l]) s += "label f" + std::to_string(l) + "\r\n";
  return s;
}

inline std::string Process(Choices& c, int n, int macros) {
  if (c.OneIn(12)) return "";  // empty: removed when it is reached
  std::string s = "\\Proc" + std::to_string(n) + "\r\n";
  // Now and then a constant is missing or out of a byte's range.
  for (const char* name : kConstants)
    if (!c.OneIn(20)) s += std::string("#") + name + " = " + std::to_string(c.Pick(c.OneIn(20) ? 300 : 256)) + "\r\n";
  const uint32_t entries = 1 + c.Pick(3);
  const char* verbs[] = {"coger", "tomar", "abrir"};
  for (uint32_t e = 0; e < entries; ++e) {
    s += std::string("-") + verbs[c.Pick(3)] + (c.OneIn(2) ? " llave" : " *") + "\r\n";
    bool labels[2] = {false, false};
    for (uint32_t l = 1 + c.Pick(4); l > 0; --l) {
      std::string ins = c.OneIn(60) ? Broken(c) : Instruction(c, false, macros);
      if (ins.starts_with("jeq f")) labels[ins[5] - '0'] = true;
      s += "  " + ins + "\r\n";
    }
    for (int l = 0; l < 2; ++l)
      if (labels[l]) s += "  label f" + std::to_string(l) + "\r\n";
    s += c.OneIn(2) ? "  done\r\n" : "  notdone\r\n";
  }
  return s;
}

}  // namespace detail

// Up to `sources` sources: stretches of processes with macros between
// them, so that a macro follows the process whose constants it reads.
inline Project Generate(Choices& c, uint32_t sources) {
  Project p;
  p.files["C.DAT"] = "puntos = 30\r\n";
  int macros = 0, processes = 0;
  const uint32_t count = 2 + c.Pick(sources - 1);
  for (uint32_t i = 0; i < count; ++i) {
    // The first source loads the tables; a macro first is as good as any.
    if (c.OneIn(4)) {
      std::string name = "M" + std::to_string(macros) + ".MAC";
      p.files[name] = c.OneIn(15) ? "" : detail::Macro(c, macros);
      p.list.push_back(name);
      ++macros;
    } else {
      ++processes;
      std::string name = std::to_string(processes) + ".VXR";
      p.files[name] = detail::Process(c, processes, macros);
      p.list.push_back(name);
    }
  }
  // Some sources change after a first compile, so that the second run
  // finds old outputs: some to replace, some to leave alone.
  for (const std::string& name : p.list)
    if (c.OneIn(3)) {
      const bool macro = name.ends_with(".MAC");
      p.later[name] = macro ? detail::Macro(c, macros) : detail::Process(c, 900 + static_cast<int>(c.Pick(99)), macros);
    }
  return p;
}

enum class Mode { kEnvironment, kShell, kShellAll };

// What a run left behind.
struct Outcome {
  int code = -1;
  std::map<std::string, std::string> files;  // every file, by path
  std::map<std::string, bool> untouched;     // files there before: same inode and time
  std::map<std::string, bool> changed;       // sources still marked changed
  std::vector<std::string> report;           // the shell's lines
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Where two outcomes differ, or empty.
inline std::string Difference(const Outcome& a, const Outcome& b) {
  if (a.code != b.code) return "exit code " + std::to_string(a.code) + " / " + std::to_string(b.code);
  if (a.report != b.report) return "the shell's lines";
  if (a.changed != b.changed) return "the marks of changed sources";
  if (a.untouched != b.untouched) return "which outputs kept their old file";
  for (const auto& [path, bytes] : a.files) {
    auto it = b.files.find(path);
    if (it == b.files.end()) return path + " only in the first";
    if (it->second != bytes) return path + " differs";
  }
  for (const auto& [path, bytes] : b.files)
    if (!a.files.contains(path)) return path + " only in the second";
  return "";
}

namespace detail {

struct Stamp {
  ino_t inode = 0;
  int64_t mtime_ns = -1;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};

inline std::map<std::string, Stamp> Stamps() {
  std::map<std::string, Stamp> stamps;
  for (const auto& e : std::filesystem::recursive_directory_iterator(".")) {
    // The attribute index holds stamps of its own; attributes are compared
    // as the marks of changed sources.
    if (!e.is_regular_file() || e.path().filename() == ".vxattr") continue;
    struct stat st {};
    stat(e.path().c_str(), &st);
    stamps[e.path().string()] = {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  return stamps;
}

inline void Write(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Read(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

inline std::vector<std::string>* g_report = nullptr;
inline bool Report(std::string_view line) {
  g_report->emplace_back(line);
  return true;
}

}  // namespace detail

inline const vxk::Stages kStages{&vxk::LoadCommandTable, &vxk::CompileProcess, &vxk::CompileMacro};

// One run over `list` in the current directory, as it stands.
inline Outcome RunList(const std::vector<std::string>& list, Mode mode, unsigned threads) {
  Outcome o;
  std::map<std::string, detail::Stamp> before = detail::Stamps();
  std::vector<std::string> report;
  detail::g_report = &report;
  if (mode == Mode::kEnvironment) {
    std::string names;
    for (const std::string& n : list) names += n + "\r\n";
    detail::Write("VXK.TMP", names);
    o.code = vxk::RunCompiler({std::to_string(list.size()), "QTW"}, kStages, threads);
  } else {
    std::vector<std::string> words = {"--check"};
    if (mode == Mode::kShellAll) words.push_back("--all");
    words.insert(words.end(), list.begin(), list.end());
    o.code = vxk::RunShell(words, kStages, &detail::Report, threads);
  }
  for (const std::string& n : list) {
    uint8_t a = 0;
    o.changed[n] = pc::dos::GetAttributes(n, &a) == pc::dos::kOk && (a & pc::dos::kArchive) != 0;
  }
  o.report = report;
  for (const auto& [path, stamp] : detail::Stamps()) {
    o.files[path] = detail::Read(path);
    if (before.contains(path)) o.untouched[path] = before[path] == stamp;
  }
  return o;
}

inline Outcome Run(const Project& p, Mode mode, unsigned threads) { return RunList(p.list, mode, threads); }

// The project laid out afresh in the current directory (which it empties)
// with the command table `vxr_con`, compiled once on one thread, its later
// changes made; then compiled in `mode` on `threads` threads with each
// stretch's sources given to the threads as `turns` says.
inline Outcome Compile(const Project& p, const std::string& vxr_con, Mode mode, unsigned threads,
                       std::function<vxk::Turn(size_t)> turns = {}) {
  for (const auto& e : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(e.path());
  std::filesystem::create_directory("ADV");
  detail::Write("ADV/VXR.CON", vxr_con);
  detail::Write("ADV/V.DAT", vxk_test::WordRecord("coger", 20) + vxk_test::WordRecord("tomar", 20) +
                                 vxk_test::WordRecord("abrir", 21));
  detail::Write("ADV/N.DAT", vxk_test::WordRecord("llave", 5) + vxk_test::WordRecord("puert", 6));
  detail::Write("ADV/P.DAT", vxk_test::WordRecord("con", 2));
  for (const auto& [name, text] : p.files) detail::Write(name, text);
  vxk::SetTurnsForTesting({});
  Run(p, Mode::kEnvironment, 1);
  // The sources as they were (the run removed the empty ones), then the
  // changes.
  for (const auto& [name, text] : p.files) detail::Write(name, text);
  for (const auto& [name, text] : p.later) detail::Write(name, text);
  // Every source as changed, as the shell's --changed would find them.
  for (const std::string& n : p.list) pc::dos::SetAttributes(n, pc::dos::kArchive);
  vxk::SetTurnsForTesting(std::move(turns));
  Outcome o = Run(p, mode, threads);
  vxk::SetTurnsForTesting({});
  return o;
}

}  // namespace vxk_random
