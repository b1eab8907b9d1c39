// Converters against `cat` copying a file of the same size, measured side by
// side in one run (each tool is bounded by process start and file I/O), and
// TESELA against ImageMagick decoding the same PCX when ImageMagick is there.
// Prints figures; run by hand: build/bench/bench_converters [runs]
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Runs argv with stdout to `out_path`, stdin and stderr to /dev/null; ms.
double TimeRun(const std::vector<std::string>& args, const char* out_path) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = fork();
  if (pid == 0) {
    // In the child, stdin and stderr go to /dev/null and stdout to out_path. execv does not search
    // PATH, so args[0] must be a path.
    int null_fd = open("/dev/null", O_RDWR);
    int out_fd = open(out_path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(null_fd, 0);
    dup2(out_fd, 1);
    dup2(null_fd, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // Any failing run ends the whole program with status 1 and leaves the temporary directory
  // behind.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed (status %d)\n", args[0].c_str(), status);
    std::exit(1);
  }
  return ms;
}

// Upper middle for even counts; v is taken by value.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 640 x 400 picture of bands and noise, run-length coded as a paint
// program writes it.
std::string Pcx640x400() {
  // A 128-byte header with these fields set; every other byte is zero.
  std::string h(128, '\0');
  h[0] = 0x0A; h[1] = 5; h[2] = 1; h[3] = 8; h[65] = 1;
  h[8] = static_cast<char>(639 & 0xFF); h[9] = static_cast<char>(639 >> 8);
  h[10] = static_cast<char>(399 & 0xFF); h[11] = static_cast<char>(399 >> 8);
  h[66] = static_cast<char>(640 & 0xFF); h[67] = static_cast<char>(640 >> 8);
  std::string body;
  unsigned seed = 12345;
  // Per row, runs of 1 to 12 pixels are clipped at the row's end. Each value mixes a row band
  // (y/8), a column band (x/16) and noise of 0 to 2, masked to a byte.
  for (int y = 0; y < 400; ++y) {
    int x = 0;
    while (x < 640) {
      seed = seed * 1103515245 + 12345;
      int run = 1 + static_cast<int>((seed >> 16) % 12);
      run = std::min(run, 640 - x);
      auto value = static_cast<uint8_t>((y / 8 + x / 16 + (seed >> 24) % 3) & 0xFF);
      // A run longer than 1, or a value of 192 or more, becomes a count byte 192 + run followed by
      // the value; a single value below 192 stands alone. For example, 5 × 7 gives bytes 197, 7,
      // and a single 200 gives 193, 200.
      if (run > 1 || value >= 192) {
        body += static_cast<char>(192 + run);
        body += static_cast<char>(value);
      } else {
        body += static_cast<char>(value);
      }
      x += run;
    }
  }
  std::string palette(768, '\0');
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<char>(i % 256);
  // The body is followed by a 0x0C byte and a 768-byte palette holding 0 to 255 three times over.
  return h + body + '\x0C' + palette;
}

std::string Voc64k() {
  // length is samples + 8, written below as three little-endian bytes.
  const uint32_t samples = 65535, length = samples + 8;
  std::string v = "Creative Voice File\x1A";
  v += std::string("\x1A\x00\x0A\x01\x29\x11", 6);
  v += '\x01';
  v += static_cast<char>(length & 0xFF);
  v += static_cast<char>((length >> 8) & 0xFF);
  v += static_cast<char>((length >> 16) & 0xFF);
  v += '\xA6';
  v += std::string("\x00\xAA\xBB\xCC\xDD", 5);
  // i × 7 % 64 runs 0 to 63, so the samples form a sawtooth from 96 to 159.
  for (uint32_t i = 0; i < samples; ++i) v += static_cast<char>(128 + (i * 7 % 64) - 32);
  return v + std::string("\x00\x00", 2);
}

std::string SetDesigner16() {
  // 16 zero bytes, then 4096 bytes of (i × 37) & 0x7E, which gives even values from 0 to 126.
  std::string s(16 + 256 * 16, '\0');
  for (size_t i = 16; i < s.size(); ++i) s[i] = static_cast<char>((i * 37) & 0x7E);
  return s;
}

std::string Dat4k() {
  // Grows in 22-byte groups until it reaches at least 4000 bytes: 3 + 22 × 182 = 4007.
  std::string d = "MM ";
  while (d.size() < 4000) d += "440 250 523 125 0 500 ";
  return d;
}

// The ImageMagick program itself: the first `name` on PATH that is a
// compiled binary (wrapper scripts would add their own start-up time).
std::string FindImageMagick() {
  // The override is returned as it is, without checks.
  if (const char* forced = std::getenv("KIT_BENCH_CONVERT")) return forced;
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  std::string dirs = path;
  for (const char* name : {"convert", "magick"}) {
    size_t start = 0;
    // PATH entries are tried in order, and an empty entry gives "/name". The <= lets the entry
    // after the last colon be tried. convert is searched across all of PATH before magick is.
    while (start <= dirs.size()) {
      size_t end = dirs.find(':', start);
      if (end == std::string::npos) end = dirs.size();
      std::string candidate = dirs.substr(start, end - start) + "/" + name;
      start = end + 1;
      char real[PATH_MAX];
      // realpath resolves symlinks, so the file checked and returned is the final target.
      if (access(candidate.c_str(), X_OK) != 0 || realpath(candidate.c_str(), real) == nullptr) continue;
      std::ifstream f(real, std::ios::binary);
      char magic[4] = {};
      f.read(magic, 4);
      // Only ELF files are accepted; scripts fail this test and the search goes on.
      if (std::memcmp(magic, "\x7F" "ELF", 4) == 0) return real;
    }
  }
  return {};
}

struct Case {
  const char* tool;
  std::vector<std::string> args;  // after the program
  std::string input;              // the file `cat` copies, same size
};

}  // namespace

int main(int argc, char** argv) {
  // 30 runs by default, and at least 3.
  int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 30;
  char tmpl[] = "/tmp/kit-bench-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return 1;
  std::string dir = tmpl;
  if (chdir(dir.c_str()) != 0) return 1;
  // The same picture is written under two names, one for each tool.
  WriteFile("FOTO.PCX", Pcx640x400());
  WriteFile("GRF.PCX", Pcx640x400());
  WriteFile("DISPARO.VOC", Voc64k());
  WriteFile("ALPS.FNT", SetDesigner16());
  WriteFile("TEMA.DAT", Dat4k());
  const std::string kit = KIT_BIN_DIR;
  const Case cases[] = {
      {"tesela", {"FOTO"}, "FOTO.PCX"},
      {"velado", {"GRF"}, "GRF.PCX"},
      {"fuenconv", {"ALPS", "124"}, "ALPS.FNT"},
      {"ruidos", {"DISPARO"}, "DISPARO.VOC"},
      {"melotra", {"TEMA"}, "TEMA.DAT"},
  };
  std::printf("%d runs each, median wall time, tool and cat alternating\n", runs);
  std::printf("%-10s %10s %10s %10s %8s  %s\n", "tool", "bytes", "tool ms", "cat ms", "ratio",
              "within 3x of cat");
  bool all_within = true;
  for (const Case& c : cases) {
    std::vector<std::string> tool_argv = {kit + "/" + c.tool};
    tool_argv.insert(tool_argv.end(), c.args.begin(), c.args.end());
    std::vector<std::string> cat_argv = {"/bin/cat", c.input};
    std::vector<double> tool_ms, cat_ms;
    // Tool and cat alternate each round, so changes in machine load hit both.
    for (int i = 0; i < runs; ++i) {
      tool_ms.push_back(TimeRun(tool_argv, "/dev/null"));
      // cat writes a real copy to COPY.BIN; the tool's stdout goes to /dev/null.
      cat_ms.push_back(TimeRun(cat_argv, "COPY.BIN"));
    }
    struct stat st {};
    stat(c.input.c_str(), &st);
    double t = Median(tool_ms), k = Median(cat_ms);
    // The goal is a median within 3× of cat's. Any miss makes the exit status 1.
    all_within = all_within && t <= 3 * k;
    std::printf("%-10s %10lld %10.3f %10.3f %8.2f  %s\n", c.tool, static_cast<long long>(st.st_size), t,
                k, t / k, t <= 3 * k ? "yes" : "NO");
  }

  std::string magick = FindImageMagick();
  if (magick.empty()) {
    std::printf("\nImageMagick not installed: tesela vs `convert FOTO.PCX gray:-` skipped\n");
  } else {
    std::vector<double> tesela_ms, magick_ms;
    for (int i = 0; i < runs; ++i) {
      tesela_ms.push_back(TimeRun({kit + "/tesela", "FOTO"}, "/dev/null"));
      magick_ms.push_back(TimeRun({magick, "FOTO.PCX", "gray:-"}, "/dev/null"));
    }
    double t = Median(tesela_ms), m = Median(magick_ms);
    // The speed-up is the ImageMagick median over the tesela median; the goal is 4× or more. It
    // does not change the exit status.
    std::printf("\n640x400 PCX: tesela %.3f ms, %s %.3f ms: tesela %.2fx faster (goal: at least 4x) %s\n",
                t, magick.c_str(), m, m / t, m >= 4 * t ? "yes" : "NO");
  }
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return all_within ? 0 : 1;
}
