// The compiler on a large generated project: 255 processes of 1,500 lines,
// 24 macros, 300 constants and full word lists, compiled by one run of the
// real `vxk` as the environment starts it, in memory (/dev/shm) and on the
// machine's disk: a full compile (no outputs yet) and a second compile with
// nothing changed, each beside `cat` and `wc -l` of the same sources, as
// ratios of the same run; the run's peak memory; with --strace the system
// calls per compiled file; instructions per source byte counted by
// callgrind (a figure that does not depend on machine load) when valgrind
// is installed. Each compile runs six ways: as the program chooses (all
// file work on the ring on a disk, only opens and closes there in memory),
// with the file work forced onto an io_uring (VXKIT_IO_URING=1) or the
// plain system calls (VXKIT_IO_URING=0), each on every core and on one
// thread (VXKIT_THREADS=1).
//
//   build/bench/bench_compiler [runs] [--no-callgrind] [--keep] [--disk DIR] [--strace]
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The project's size: processes are numbered 1 to 255 and, with the 24 macros, make the 279
// sources the compiler is told to compile; 1,500 is the line count each generated process is built
// up to, and 300 constants are drawn from by instructions and macros.
constexpr int kProcesses = 255;
constexpr int kLinesPerProcess = 1500;
constexpr int kMacros = 24;
constexpr int kConstants = 300;

// Bytes and lines of generated sources. Put adds to it, and lines are counted as '\n' characters,
// so each CRLF line counts once.
struct Totals {
  uint64_t bytes = 0;
  uint64_t lines = 0;
};

// A small deterministic generator, so every run compiles the same project.
struct Rng {
  // A fixed seed and a linear congruential step. Next drops the low 8 bits, which repeat with
  // short periods in such generators, and returns a 24-bit value.
  uint32_t s = 12345;
  uint32_t Next() {
    s = s * 1103515245u + 12345u;
    return s >> 8;
  }
  // Returns 0 to n-1. n must be positive, since zero would divide by zero.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// len lowercase letters drawn from the shared generator, so every call moves the sequence on.
std::string Word(Rng& r, int len) {
  static const char* letters = "abcdefghijklmnopqrstuvwxyz";
  std::string w;
  for (int i = 0; i < len; ++i) w += letters[r.Below(26)];
  return w;
}

// Writes bytes as they are, in binary so CRLF stays CRLF. Only calls that pass t add to the
// totals. The word lists and C.DAT pass none, so the MB and line figures count only macros and
// processes.
void Put(const std::string& path, const std::string& bytes, Totals* t = nullptr) {
  std::ofstream(path, std::ios::binary) << bytes;
  if (t != nullptr) {
    t->bytes += bytes.size();
    t->lines += static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  }
}

// Each word is 3 to 5 letters and becomes a 7-byte record: a length byte, the letters padded with
// NULs to five, and a code byte (first_code + i) mod 255. For example, "cat" at i = 0 with
// first_code 1 gives 03 c a t 00 00 01, and i = 254 wraps to code 0. The words are also appended
// to *words, for processes to use.
std::string WordList(std::vector<std::string>* words, Rng& r, int n, int first_code) {
  std::string b;
  for (int i = 0; i < n; ++i) {
    std::string w = Word(r, 3 + r.Below(3));
    words->push_back(w);
    b += static_cast<char>(w.size());
    b += w;
    b.append(5 - w.size(), '\0');
    b += static_cast<char>((first_code + i) % 255);
  }
  return b;
}

// One instruction line, in the proportions an adventure's processes have.
std::string Instruction(Rng& r, const std::vector<std::string>& nouns,
                        const std::vector<std::string>& constants, int process, int* label) {
  // Each of the 20 choices is equally likely. Only choice 19 falls to the default comment line, so
  // comments are about 1 in 20.
  switch (r.Below(20)) {
    case 0: return "PRESENT " + nouns[r.Below(static_cast<int>(nouns.size()))];
    case 1: return "at " + std::to_string(r.Below(200));
    case 2: return "let " + std::to_string(r.Below(256)) + " @" + std::to_string(r.Below(256));
    case 3: return "LET " + constants[r.Below(kConstants)] + " " + std::to_string(r.Below(256));
    case 4: return "eq " + std::to_string(r.Below(256)) + " " + constants[r.Below(kConstants)];
    case 5: return "WRITE {El viento sopla entre las ruinas, no ves a nadie.}";
    case 6: return "write {Ya lo tienes.}";
    case 7: return "mes " + std::to_string(r.Below(3000)) + "  ; mensaje del sistema";
    case 8: return "plus 30 $" + std::to_string(10 + r.Below(80));
    case 9: return "place " + std::to_string(r.Below(250)) + " max_loc";
    case 10: return "chance 50";
    case 11: return "push 2 @" + std::to_string(r.Below(256));
    case 12: return "getexit 3 " + std::to_string(r.Below(12)) + " 200";
    case 13: return "carried " + std::to_string(r.Below(200));
    case 14: return "  pause";
    case 15: return "sound " + std::to_string(r.Below(40));
    case 16: return "macro m" + std::to_string(r.Below(kMacros)) + " 1";
    case 17: return "oset " + std::to_string(r.Below(200)) + " 3";
    // Two lines joined by CRLF, so the caller's newline count adds 2 for it. The counter belongs
    // to one process, and label names wrap after 200.
    case 18: {
      std::string l = "l" + std::to_string((*label)++ % 200);
      return "jeq " + l + " 5 1\r\nlabel " + l;
    }
    default: return "; " + std::to_string(process) + " comentario del autor";
  }
}

std::string Process(Rng& r, int n, const std::vector<std::string>& verbs,
                    const std::vector<std::string>& nouns, const std::vector<std::string>& constants) {
  // The header is 4 lines and the two # lines make 6, which is why lines starts at 6.
  std::string s = "\r\n; PROCESO PARSER VXR 5.02\r\n\r\n\\PROC " + std::to_string(n) + "\r\n";
  s += "#limite = 10\r\n#umbral = $20\r\n";
  int lines = 6;
  int label = 0;
  // Each entry is a verb line (its noun is '*' one time in four), then 3 to 12 instructions, then
  // done or NOTDONE. The inner loop stops at kLinesPerProcess - 3, which leaves room for the
  // closing line.
  while (lines < kLinesPerProcess - 4) {
    s += "-" + verbs[r.Below(static_cast<int>(verbs.size()))] + " " +
         (r.Below(4) == 0 ? std::string("*") : nouns[r.Below(static_cast<int>(nouns.size()))]) + "\r\n";
    ++lines;
    int body = 3 + r.Below(10);
    for (int i = 0; i < body && lines < kLinesPerProcess - 3; ++i) {
      std::string ins = Instruction(r, nouns, constants, n, &label);
      lines += 1 + static_cast<int>(std::count(ins.begin(), ins.end(), '\n'));
      s += ins + "\r\n";
    }
    s += (r.Below(2) != 0 ? "done\r\n" : "NOTDONE\r\n");
    ++lines;
  }
  return s;
}

// The outcome of one child process: wall and CPU time in ms and peak resident size in kilobytes.
struct Run {
  double ms = 0;
  double cpu_ms = 0;  // user + system time of the run
  long max_rss_kb = 0;
  bool ok = false;
};

// One way of running the compiler: the file work as the program chooses,
// through the ring or the plain calls; on every core or on one thread.
constexpr int kModes = 6;
// name is printed in the report; a non-null io_uring is the exact string set in the child's
// environment.
struct ModeSetting {
  const char* name;
  const char* io_uring;  // VXKIT_IO_URING, or nullptr to leave it unset
  bool one_thread;
};
constexpr ModeSetting kModeSettings[kModes] = {
    {"as chosen, every core", nullptr, false},   {"io_uring, every core", "1", false},
    {"plain calls, every core", "0", false},     {"io_uring, one thread", "1", true},
    {"plain calls, one thread", "0", true},      {"as chosen, one thread", nullptr, true},
};
// Indices into kModeSettings used by the comparisons below. Index 0, "as chosen, every core", is
// used as a bare 0.
constexpr int kRingEvery = 1, kPlainEvery = 2, kRingOne = 3, kPlainOne = 4, kChosenOne = 5;

// mode: an index of kModeSettings.
Run RunVxk(const std::string& dir, const std::vector<std::string>& args, int mode = 0) {
  // These pointers point into args' strings. They stay valid because args outlives the execvp in
  // the child.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    // In the child, a chdir failure exits with 126 and an exec failure with 127; either makes ok
    // false.
    if (chdir(dir.c_str()) != 0) _exit(126);
    // Both variables are cleared first, so values in the benchmark's own environment cannot leak
    // into a mode that leaves them unset.
    unsetenv("VXKIT_IO_URING");
    unsetenv("VXKIT_THREADS");
    if (kModeSettings[mode].io_uring != nullptr) setenv("VXKIT_IO_URING", kModeSettings[mode].io_uring, 1);
    if (kModeSettings[mode].one_thread) setenv("VXKIT_THREADS", "1", 1);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    // Every child's stderr goes to callgrind.txt in the run directory, truncated each time. This
    // is how valgrind's summary reaches the callgrind parser below.
    int err_fd = open("callgrind.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err_fd, 2);
    // execvp searches PATH, so tools given by bare name, such as cat or strace, are found.
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  // wait4 gives the child's resource usage. On Linux ru_maxrss is in kilobytes.
  wait4(pid, &status, 0, &ru);
  Run r;
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  r.max_rss_kb = ru.ru_maxrss;
  // For example, 1 s 250000 µs of user time and 0 s 100000 µs of system time give 1000 + 350 =
  // 1350 ms.
  r.cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
             (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
  // A zero exit is not enough: the compiler also reports errors by leaving ERROR.TMP in the
  // directory.
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !fs::exists(dir + "/ERROR.TMP");
  return r;
}

// Runs a plain tool over the sources (cat, wc -l): the disk's own pace for
// the same bytes, the yardstick of the compile times.
double ToolMs(const std::string& dir, const std::vector<std::string>& tool, const std::vector<std::string>& files) {
  // The file names are relative and resolve inside dir, because the child changes into it. The
  // mode stays 0, so both compiler variables are unset.
  std::vector<std::string> args = tool;
  args.insert(args.end(), files.begin(), files.end());
  return RunVxk(dir, args).ms;
}

// Removes every output, so the next compile writes them all.
void RemoveOutputs(const std::string& dir) {
  // Only the top directory and ADV are scanned, not recursively. Only these five extensions go, so
  // sources, word lists, VXK.TMP and the strace and callgrind files stay.
  for (const std::string& sub : {dir, dir + "/ADV"}) {
    for (const auto& e : fs::directory_iterator(sub)) {
      std::string ext = e.path().extension().string();
      if (ext == ".XMP" || ext == ".IDX" || ext == ".PAK" || ext == ".PN" || ext == ".MCP") fs::remove(e.path());
    }
  }
}

// Best wall and CPU ms of the full and second compile over all rounds. rss_kb is the largest peak
// seen, not the best.
struct Mode {
  double full = 0, second = 0, full_cpu = 0, second_cpu = 0;
  long rss_kb = 0;
};

struct Place {
  std::string name;
  std::string dir;
  double cat = 0, wc = 0;
  // Indexed like kModeSettings.
  Mode mode[kModes];
};

// strace -c of one compile: all calls and the stat-like ones.
void Strace(const std::string& dir, const std::vector<std::string>& vxk, int sources, int outputs,
            const char* what, int mode) {
  // -f follows threads and child processes. -c writes a summary table to strace.txt instead of a
  // trace. The compiler's own output is still redirected by RunVxk.
  std::vector<std::string> args = {"strace", "-f", "-c", "-o", dir + "/strace.txt"};
  args.insert(args.end(), vxk.begin(), vxk.end());
  RunVxk(dir, args, mode);
  std::ifstream in(dir + "/strace.txt");
  std::string line;
  long total = 0, stats = 0;
  // A table row: percentage, seconds, usecs per call, calls (captured), an optional errors column,
  // and the call name (captured). Header and separator lines do not match and are skipped.
  std::regex row(R"(^\s*[0-9.]+\s+[0-9.]+\s+[0-9]+\s+([0-9]+)\s+(?:[0-9]+\s+)?(\w+)\s*$)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (!std::regex_match(line, m, row)) continue;
    long calls = std::stol(m[1]);
    std::string name = m[2];
    // The total row sums the others and would count every call twice.
    if (name == "total") continue;
    total += calls;
    // Stat-like means any name containing "stat" (fstat, newfstatat, statx and the like), plus the
    // access checks and readlink.
    if (name.find("stat") != std::string::npos || name == "access" || name == "faccessat" ||
        name == "faccessat2" || name == "readlink")
      stats += calls;
  }
  // Per source divides by the 279 compiled sources; per output divides by the 1044 outputs.
  std::printf("  %-15s %6ld calls, %5ld stat-like: %.1f calls and %.2f stat-like per compiled source,"
              " %.1f and %.2f per output file\n",
              what, total, stats, double(total) / sources, double(stats) / sources, double(total) / outputs,
              double(stats) / outputs);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool callgrind = true, keep = false, strace = false;
  std::string disk_base = "/var/tmp";
  // Any argument that is not a flag is read as the run count, with a floor of 1, so an unknown
  // word gives one run. --disk takes the next argument only when there is one.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-callgrind") == 0) callgrind = false;
    else if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else if (std::strcmp(argv[i], "--strace") == 0) strace = true;
    else if (std::strcmp(argv[i], "--disk") == 0 && i + 1 < argc) disk_base = argv[++i];
    else runs = std::max(1, std::atoi(argv[i]));
  }

  // A memory file system when there is one (the compiler's own figures),
  // and a directory on the machine's disk (what an author's rebuild costs).
  std::vector<Place> places;
  // Names are fixed here; directories are set just below.
  places.push_back({"memory", "", 0, 0, {}});
  places.push_back({"disk", "", 0, 0, {}});
  // Without /dev/shm the "memory" place falls back to /tmp.
  places[0].dir = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  places[1].dir = disk_base;
  for (Place& p : places) {
    // mkdtemp fills the XXXXXX in a writable copy, and p.dir becomes the directory it made.
    std::string pattern = p.dir + "/vxk-bench-XXXXXX";
    std::vector<char> tmpl(pattern.begin(), pattern.end());
    tmpl.push_back('\0');
    if (mkdtemp(tmpl.data()) == nullptr) {
      std::fprintf(stderr, "cannot make a directory in %s\n", p.dir.c_str());
      return 1;
    }
    p.dir = tmpl.data();
  }
  // The project is generated in the memory place and copied to the disk place later, so both
  // compile identical bytes.
  const std::string dir = places[0].dir;
  fs::create_directory(dir + "/ADV");
  // VXR.CON comes from the build's binary directory; copy_file throws if it is missing.
  fs::copy_file(std::string(KIT_BIN_DIR) + "/ADV/VXR.CON", dir + "/ADV/VXR.CON");

  // One generator serves every step, in this fixed order, so the project is the same each run.
  // Reordering any call changes every word and number after it.
  Rng r;
  std::vector<std::string> verbs, nouns, third, constants;
  Put(dir + "/ADV/V.DAT", WordList(&verbs, r, 220, 1));
  Put(dir + "/ADV/N.DAT", WordList(&nouns, r, 250, 1));
  Put(dir + "/ADV/P.DAT", WordList(&third, r, 40, 1));
  Put(dir + "/ADV/O.DAT", std::string(51 * 200, '\0'));
  Put(dir + "/ADV/L.DAT", std::string(1282 * 250, '\0'));
  // Each line of C.DAT has the form name = value. A name is 4 to 11 letters with its index
  // appended; letters hold no digits, so the suffix keeps all 300 names distinct.
  std::string cdat = "; constantes de la aventura\r\n";
  for (int i = 0; i < kConstants; ++i) {
    constants.push_back(Word(r, 4 + r.Below(8)) + std::to_string(i));
    cdat += constants.back() + " = " + std::to_string(r.Below(256)) + "  ; valor\r\n";
  }
  Put(dir + "/C.DAT", cdat);

  Totals macro_src, process_src;
  std::string list;
  std::vector<std::string> sources;
  // Each macro has 30 plus lines naming constants, then a jzero to its own label fin.
  for (int m = 0; m < kMacros; ++m) {
    std::string s = "; MACRO PARSER VXR 5.02\r\n;MACRO: M" + std::to_string(m) + "\r\nLET 1 @1\r\n";
    for (int i = 0; i < 30; ++i)
      s += "plus " + std::to_string(r.Below(256)) + " " + constants[r.Below(kConstants)] + "\r\n";
    s += "jzero fin 3\r\nlet 2 " + constants[r.Below(kConstants)] + "\r\nlabel fin\r\n";
    Put(dir + "/M" + std::to_string(m) + ".MAC", s, &macro_src);
    // The list holds one CRLF line per source, macros first and then processes; its length matches
    // the count passed to vxk.
    list += "M" + std::to_string(m) + ".MAC\r\n";
    sources.push_back("M" + std::to_string(m) + ".MAC");
  }
  for (int p = 1; p <= kProcesses; ++p) {
    Put(dir + "/" + std::to_string(p) + ".VXR", Process(r, p, verbs, nouns, constants), &process_src);
    list += std::to_string(p) + ".VXR\r\n";
    sources.push_back(std::to_string(p) + ".VXR");
  }
  Put(dir + "/VXK.TMP", list);
  // The recursive copy goes into the existing disk directory and brings ADV and every generated
  // file with it.
  fs::copy(dir, places[1].dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // 24 + 255 = 279 sources, and 24 + 4 × 255 = 1044 outputs.
  const int count = kMacros + kProcesses;
  const int outputs = kMacros + 4 * kProcesses;  // .MCP; .XMP, .IDX, .PAK, .PN
  // Decimal megabytes of macro and process source only.
  const double mb = static_cast<double>(macro_src.bytes + process_src.bytes) / 1e6;
  const uint64_t lines = macro_src.lines + process_src.lines;
  // The command line is the compiler's path, the number of sources and the "QTW" argument as
  // given.
  const std::vector<std::string> vxk = {std::string(KIT_BIN_DIR) + "/vxk", std::to_string(count), "QTW"};

  // Best of the runs, each kind of run in turn so machine load falls alike.
  for (int i = 0; i < runs; ++i) {
    // Each round measures both places and all six modes before the next round begins.
    for (Place& p : places) {
      // The first round stores the value; later rounds keep the minimum.
      auto best = [&](double* slot, double v) { *slot = i == 0 ? v : std::min(*slot, v); };
      best(&p.cat, ToolMs(p.dir, {"cat"}, sources));
      best(&p.wc, ToolMs(p.dir, {"wc", "-l"}, sources));
      for (int m = 0; m < kModes; ++m) {
        Mode& mode = p.mode[m];
        // Outputs are removed before every full compile so it writes them all. The second compile
        // follows at once and finds them in place.
        RemoveOutputs(p.dir);
        Run full = RunVxk(p.dir, vxk, m);
        Run second = RunVxk(p.dir, vxk, m);
        // Any failure ends the whole benchmark with status 1, and both project directories stay
        // where they are.
        if (!full.ok || !second.ok) {
          std::fprintf(stderr, "the project did not compile: see %s/ERROR.TMP\n", p.dir.c_str());
          return 1;
        }
        best(&mode.full, full.ms);
        best(&mode.second, second.ms);
        best(&mode.full_cpu, full.cpu_ms);
        best(&mode.second_cpu, second.cpu_ms);
        // Peak memory takes the largest value over both compiles of every round.
        mode.rss_kb = std::max({mode.rss_kb, full.max_rss_kb, second.max_rss_kb});
      }
    }
  }

  // The first entry is the one-minute load average, read after all timing is done.
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("project: %d processes of %d lines, %d macros: %.2f MB, %llu lines (%d outputs)\n", kProcesses,
              kLinesPerProcess, kMacros, mb, static_cast<unsigned long long>(lines), outputs);
  std::printf("best of %d runs each; machine load %.1f; %u cores\n", runs, load[0],
              std::thread::hardware_concurrency());
  for (const Place& p : places) {
    std::printf("%s (%s):\n", p.name.c_str(), p.dir.c_str());
    std::printf("  cat %.1f ms, wc -l %.1f ms\n", p.cat, p.wc);
    for (int m = 0; m < kModes; ++m) {
      const Mode& o = p.mode[m];
      std::printf(" %s:\n", kModeSettings[m].name);
      // Each ratio divides by the same place's best cat or wc time. For example, a 50 ms compile
      // beside cat at 10 ms prints 5.00x.
      std::printf("  full compile   %6.1f ms wall (%5.1f CPU): %6.1f MB/s, %.2fx cat, %.2fx wc -l\n", o.full,
                  o.full_cpu, mb / (o.full / 1000.0), o.full / p.cat, o.full / p.wc);
      std::printf("  second compile %6.1f ms wall (%5.1f CPU): %6.1f MB/s, %.2fx cat, %.2fx wc -l\n", o.second,
                  o.second_cpu, mb / (o.second / 1000.0), o.second / p.cat, o.second / p.wc);
      // Lines per second comes from the full compile only.
      std::printf("  lines: %.0f lines/s in the full compile; peak memory %.1f MB\n",
                  static_cast<double>(lines) / (o.full / 1000.0), static_cast<double>(o.rss_kb) / 1024.0);
    }
  }
  // The targets are printed beside the figures but never checked, so the exit status stays 0
  // whatever they show.
  for (int m = 0; m < kModes; ++m) {
    const Mode& mem = places[0].mode[m];
    const Mode& disk = places[1].mode[m];
    std::printf("%s:\n", kModeSettings[m].name);
    std::printf("  disk / memory: full compile %.2fx   (target <= 1.5), second compile %.2fx   (target <= 1.2)\n",
                disk.full / mem.full, disk.second / mem.second);
    std::printf("  memory: %.1f MB/s   (target >= 200), %.2fx cat   (target <= 4)\n", mb / (mem.full / 1000.0),
                mem.full / places[0].cat);
  }
  // Each pair holds the every-core and one-thread indices of the same file work. A ratio below 1
  // means the threads help; for example, 40 ms against 100 ms prints 0.40x.
  for (auto [every, one] :
       {std::pair{0, kChosenOne}, std::pair{kRingEvery, kRingOne}, std::pair{kPlainEvery, kPlainOne}}) {
    std::printf("every core / one thread, %s: memory full compile %.2fx, second %.2fx; disk full %.2fx, second %.2fx\n",
                every == 0 ? "as chosen" : every == kRingEvery ? "io_uring" : "plain calls",
                places[0].mode[every].full / places[0].mode[one].full,
                places[0].mode[every].second / places[0].mode[one].second,
                places[1].mode[every].full / places[1].mode[one].full,
                places[1].mode[every].second / places[1].mode[one].second);
  }

  // Runs only with --strace, and only when strace -V succeeds.
  if (strace && system("strace -V > /dev/null 2>&1") == 0) {
    for (const Place& p : places) {
      std::printf("system calls in %s (strace -c), %d sources, %d outputs:\n", p.name.c_str(), count, outputs);
      // Only the three every-core modes are traced.
      for (int m : {0, kRingEvery, kPlainEvery}) {
        std::printf(" %s:\n", kModeSettings[m].name);
        // Removing outputs makes the first Strace call a full compile; the second then finds every
        // output.
        RemoveOutputs(p.dir);
        Strace(p.dir, vxk, count, outputs, "full compile", m);
        Strace(p.dir, vxk, count, outputs, "second compile", m);
      }
    }
  }

  if (callgrind && system("valgrind --version > /dev/null 2>&1") == 0) {
    // Every thread's instructions count; on one thread for the difference.
    for (int mode : {0, kRingOne, kPlainOne}) {
      // Callgrind's profile goes to /dev/null; only the summary valgrind prints on stderr is used.
      std::vector<std::string> args = {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"};
      args.insert(args.end(), vxk.begin(), vxk.end());
      Run cg = RunVxk(dir, args, mode);
      std::ifstream in(dir + "/callgrind.txt");
      std::stringstream ss;
      ss << in.rdbuf();
      std::smatch m;
      std::string text = ss.str();
      // The "Collected : N" line is read from callgrind.txt, where RunVxk sent stderr, and only
      // when the run itself succeeded.
      if (cg.ok && std::regex_search(text, m, std::regex(R"(Collected : ([0-9]+))"))) {
        double ir = std::stod(m[1]);
        // mb × 1e6 turns the megabyte figure back into bytes.
        std::printf("instructions (second compile, %s): %.0f, %.2f per source byte   (target <= 35)\n",
                    kModeSettings[mode].name, ir, ir / (mb * 1e6));
      } else {
        std::printf("instructions: callgrind gave no count\n");
      }
    }
  } else {
    std::printf("instructions: not counted (valgrind missing or --no-callgrind)\n");
  }

  // With --keep both directories stay. remove_all with an error_code reports failure there instead
  // of throwing.
  for (const Place& p : places) {
    if (keep) {
      std::printf("project kept in %s\n", p.dir.c_str());
    } else {
      std::error_code ec;
      fs::remove_all(p.dir, ec);
    }
  }
  return 0;
}
