// The compiler on a large generated project: 255 processes of 1,500 lines,
// 24 macros, 300 constants and full word lists, compiled by one run of the
// real `vxk` as the environment starts it. Prints source throughput (MB/s,
// lines/s, best of several runs), the run's peak memory, and instructions
// per source byte counted by callgrind (a figure that does not depend on
// machine load) when valgrind is installed. The project is made in /dev/shm
// when there is one, so disk latency stays out of the figures.
//
//   build/bench/bench_compiler [runs] [--no-callgrind] [--keep]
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
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProcesses = 255;
constexpr int kLinesPerProcess = 1500;
constexpr int kMacros = 24;
constexpr int kConstants = 300;

struct Totals {
  uint64_t bytes = 0;
  uint64_t lines = 0;
};

// A small deterministic generator, so every run compiles the same project.
struct Rng {
  uint32_t s = 12345;
  uint32_t Next() {
    s = s * 1103515245u + 12345u;
    return s >> 8;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

std::string Word(Rng& r, int len) {
  static const char* letters = "abcdefghijklmnopqrstuvwxyz";
  std::string w;
  for (int i = 0; i < len; ++i) w += letters[r.Below(26)];
  return w;
}

void Put(const std::string& path, const std::string& bytes, Totals* t = nullptr) {
  std::ofstream(path, std::ios::binary) << bytes;
  if (t != nullptr) {
    t->bytes += bytes.size();
    t->lines += static_cast<uint64_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  }
}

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
    case 18: {
      std::string l = "l" + std::to_string((*label)++ % 200);
      return "jeq " + l + " 5 1\r\nlabel " + l;
    }
    default: return "; " + std::to_string(process) + " comentario del autor";
  }
}

std::string Process(Rng& r, int n, const std::vector<std::string>& verbs,
                    const std::vector<std::string>& nouns, const std::vector<std::string>& constants) {
  std::string s = "\r\n; PROCESO PARSER VXR 5.02\r\n\r\n\\PROC " + std::to_string(n) + "\r\n";
  s += "#limite = 10\r\n#umbral = $20\r\n";
  int lines = 6;
  int label = 0;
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

struct Run {
  double ms = 0;
  double cpu_ms = 0;  // user + system time of the run
  long max_rss_kb = 0;
  bool ok = false;
};

Run RunVxk(const std::string& dir, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    int err_fd = open("callgrind.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(err_fd, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage ru {};
  wait4(pid, &status, 0, &ru);
  Run r;
  r.ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  r.max_rss_kb = ru.ru_maxrss;
  r.cpu_ms = (ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) * 1000.0 +
             (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1000.0;
  r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !fs::exists(dir + "/ERROR.TMP");
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  bool callgrind = true, keep = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-callgrind") == 0) callgrind = false;
    else if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else runs = std::max(1, std::atoi(argv[i]));
  }

  // A memory file system when there is one: the figures are the compiler's,
  // not the disk's.
  std::string base = fs::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
  std::string pattern = base + "/vxk-bench-XXXXXX";
  std::vector<char> tmpl(pattern.begin(), pattern.end());
  tmpl.push_back('\0');
  if (mkdtemp(tmpl.data()) == nullptr) return 1;
  const std::string dir = tmpl.data();
  fs::create_directory(dir + "/ADV");
  fs::copy_file(std::string(KIT_BIN_DIR) + "/ADV/VXR.CON", dir + "/ADV/VXR.CON");

  Rng r;
  std::vector<std::string> verbs, nouns, third, constants;
  Put(dir + "/ADV/V.DAT", WordList(&verbs, r, 220, 1));
  Put(dir + "/ADV/N.DAT", WordList(&nouns, r, 250, 1));
  Put(dir + "/ADV/P.DAT", WordList(&third, r, 40, 1));
  Put(dir + "/ADV/O.DAT", std::string(51 * 200, '\0'));
  Put(dir + "/ADV/L.DAT", std::string(1282 * 250, '\0'));
  std::string cdat = "; constantes de la aventura\r\n";
  for (int i = 0; i < kConstants; ++i) {
    constants.push_back(Word(r, 4 + r.Below(8)) + std::to_string(i));
    cdat += constants.back() + " = " + std::to_string(r.Below(256)) + "  ; valor\r\n";
  }
  Put(dir + "/C.DAT", cdat);

  Totals macro_src, process_src;
  std::string list;
  for (int m = 0; m < kMacros; ++m) {
    std::string s = "; MACRO PARSER VXR 5.02\r\n;MACRO: M" + std::to_string(m) + "\r\nLET 1 @1\r\n";
    for (int i = 0; i < 30; ++i)
      s += "plus " + std::to_string(r.Below(256)) + " " + constants[r.Below(kConstants)] + "\r\n";
    s += "jzero fin 3\r\nlet 2 " + constants[r.Below(kConstants)] + "\r\nlabel fin\r\n";
    Put(dir + "/M" + std::to_string(m) + ".MAC", s, &macro_src);
    list += "M" + std::to_string(m) + ".MAC\r\n";
  }
  // The macros are compiled once so every timed run copies the same bytes.
  Put(dir + "/VXK.TMP", list);
  if (!RunVxk(dir, {std::string(KIT_BIN_DIR) + "/vxk", std::to_string(kMacros), "QTW"}).ok) {
    std::fprintf(stderr, "the macros did not compile: see %s/ERROR.TMP\n", dir.c_str());
    return 1;
  }
  for (int p = 1; p <= kProcesses; ++p) {
    Put(dir + "/" + std::to_string(p) + ".VXR", Process(r, p, verbs, nouns, constants), &process_src);
    list += std::to_string(p) + ".VXR\r\n";
  }
  Put(dir + "/VXK.TMP", list);
  const int count = kMacros + kProcesses;
  const double mb = static_cast<double>(macro_src.bytes + process_src.bytes) / 1e6;
  const uint64_t lines = macro_src.lines + process_src.lines;

  Run best;
  for (int i = 0; i < runs; ++i) {
    Run run = RunVxk(dir, {std::string(KIT_BIN_DIR) + "/vxk", std::to_string(count), "QTW"});
    if (!run.ok) {
      std::fprintf(stderr, "the project did not compile: see %s/ERROR.TMP\n", dir.c_str());
      return 1;
    }
    if (i == 0 || run.ms < best.ms) best.ms = run.ms;
    if (i == 0 || run.cpu_ms < best.cpu_ms) best.cpu_ms = run.cpu_ms;
    best.max_rss_kb = std::max(best.max_rss_kb, run.max_rss_kb);
  }

  std::printf("project: %d processes of %d lines, %d macros: %.2f MB, %llu lines\n", kProcesses,
              kLinesPerProcess, kMacros, mb, static_cast<unsigned long long>(lines));
  std::printf("whole run (best of %d): %.1f ms wall, %.1f ms CPU (user + system)\n", runs, best.ms,
              best.cpu_ms);
  std::printf("throughput: %.1f MB/s wall, %.1f MB/s CPU   (target >= 100)\n", mb / (best.ms / 1000.0),
              mb / (best.cpu_ms / 1000.0));
  std::printf("lines: %.0f lines/s wall, %.0f lines/s CPU\n", static_cast<double>(lines) / (best.ms / 1000.0),
              static_cast<double>(lines) / (best.cpu_ms / 1000.0));
  std::printf("peak memory: %.1f MB   (target < 16)\n", static_cast<double>(best.max_rss_kb) / 1024.0);

  if (callgrind && system("valgrind --version > /dev/null 2>&1") == 0) {
    Run cg = RunVxk(dir, {"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          std::string(KIT_BIN_DIR) + "/vxk", std::to_string(count), "QTW"});
    std::ifstream in(dir + "/callgrind.txt");
    std::stringstream ss;
    ss << in.rdbuf();
    std::smatch m;
    std::string text = ss.str();
    if (cg.ok && std::regex_search(text, m, std::regex(R"(Collected : ([0-9]+))"))) {
      double ir = std::stod(m[1]);
      std::printf("instructions: %.0f, %.1f per source byte   (target <= 60)\n", ir,
                  ir / (mb * 1e6));
    } else {
      std::printf("instructions: callgrind gave no count\n");
    }
  } else {
    std::printf("instructions: not counted (valgrind missing or --no-callgrind)\n");
  }

  if (keep) {
    std::printf("project kept in %s\n", dir.c_str());
  } else {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return 0;
}
