// modo2 as a whole process (start, read, compile, staged writes) on a large
// generated project, beside `cat` reading the same sources: median of
// several runs, in ms. Run by hand: build/bench/bench_definitions [runs];
// on a machine busy with other work, `chrt -f 10 build/bench/bench_definitions`
// (root) shows the figures without the wait for a turn on the processor.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Timing {
  double wall_ms = 0;
  double cpu_ms = 0;  // the child's user + system time: what load does not inflate
};

Timing TimeRun(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    int null_fd = open("/dev/null", O_RDWR);
    dup2(null_fd, 0);
    dup2(null_fd, 1);
    dup2(null_fd, 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  Timing t;
  t.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  t.cpu_ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
             (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s %s failed (status %d)\n", args[0].c_str(), args[1].c_str(), status);
    std::exit(1);
  }
  return t;
}

double Median(std::vector<Timing> v, double Timing::*field) {
  std::sort(v.begin(), v.end(), [&](const Timing& a, const Timing& b) { return a.*field < b.*field; });
  return v[v.size() / 2].*field;
}

// 5,000 words of distinct first five letters, a third of each class, codes
// cycling so most codes have synonyms.
std::string Vocabulary() {
  std::string out = "; vocabulario generado\r\n";
  const char* classes = "VNP";
  for (int i = 0; i < 5000; ++i) {
    std::string word;
    for (int k = 0, n = i; k < 5; ++k, n /= 26) word += static_cast<char>('A' + n % 26);
    word += "ANDO";
    out += std::string(1, classes[i % 3]) + " " + std::to_string(i % 255) + " " + word + "\r\n";
  }
  return out;
}

// 252 locations, each a description of five lines of ~250 characters
// (near the 1263 a record holds) and four exits.
std::string Locations() {
  std::string out = "; localidades generadas\r\n";
  std::string line;
  while (line.size() < 240) line += "Un pasillo de piedra h\xA3meda se pierde en la oscuridad. ";
  line.resize(248);
  for (int n = 0; n < 252; ++n) {
    out += "/" + std::to_string(n) + (n % 7 == 0 ? " OSCURA" : "") + "\r\n";
    for (int k = 0; k < 5; ++k) out += line + "\r\n";
    // Verb codes 0, 3, 6, 9 are verbs of the generated vocabulary.
    for (int e = 0; e < 4; ++e)
      out += ">" + std::string(1, static_cast<char>('A' + 3 * e)) + "AAAAANDO " +
             std::to_string((n + e + 1) % 252) + "\r\n";
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  std::string modo2 = std::string(KIT_BIN_DIR) + "/modo2";
  char tmpl[] = "/tmp/bench-defs-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::filesystem::path dir = tmpl;
  std::filesystem::create_directory(dir / "ADV");
  std::ofstream(dir / "V.DEF", std::ios::binary) << Vocabulary();
  std::ofstream(dir / "L.DEF", std::ios::binary) << Locations();
  std::filesystem::current_path(dir);

  std::vector<Timing> v, l, cat;
  // Outputs removed before each run: every run writes them, as a changed
  // source does (an output that already holds its bytes is not rewritten).
  for (int i = 0; i < runs; ++i) {
    for (const char* f : {"ADV/V.DAT", "ADV/N.DAT", "ADV/P.DAT"}) std::filesystem::remove(f);
    v.push_back(TimeRun({modo2, "v"}));
    std::filesystem::remove("ADV/L.DAT");
    l.push_back(TimeRun({modo2, "l"}));
    cat.push_back(TimeRun({"cat", "V.DEF", "L.DEF"}));
  }
  std::printf("definitions: V.DEF %ju bytes (5,000 words), L.DEF %ju bytes (252 locations)\n",
              static_cast<uintmax_t>(std::filesystem::file_size("V.DEF")),
              static_cast<uintmax_t>(std::filesystem::file_size("L.DEF")));
  std::printf("              wall ms   cpu ms\n");
  std::printf("  modo2 v   %9.2f %8.2f  (V.DAT %ju, N.DAT %ju, P.DAT %ju bytes)\n",
              Median(v, &Timing::wall_ms), Median(v, &Timing::cpu_ms),
              static_cast<uintmax_t>(std::filesystem::file_size("ADV/V.DAT")),
              static_cast<uintmax_t>(std::filesystem::file_size("ADV/N.DAT")),
              static_cast<uintmax_t>(std::filesystem::file_size("ADV/P.DAT")));
  std::printf("  modo2 l   %9.2f %8.2f  (L.DAT %ju bytes; reads V.DEF too)\n",
              Median(l, &Timing::wall_ms), Median(l, &Timing::cpu_ms),
              static_cast<uintmax_t>(std::filesystem::file_size("ADV/L.DAT")));
  std::printf("  cat both  %9.2f %8.2f\n", Median(cat, &Timing::wall_ms), Median(cat, &Timing::cpu_ms));
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("  median of %d runs, whole process each; load average %.1f\n", runs, load[0]);
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
