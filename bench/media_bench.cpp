// Figures of the runtime's media on the real clock, in a scratch project
// made from the kit's example and compiled by the real vxk:
//  - a full-screen FLI (every pixel changing every frame) played by `tester`
//    at its own frame rate on a pseudo-terminal of 80x25 cells of 8x16
//    pixels with kitty graphics forced: CPU of the runtime while it plays, in
//    percent of one core (the run's CPU less that of a run without it);
//  - `sound` to the first sample of the effect in the audio stream, in this
//    process on a machine without a display (median and worst of 40);
//  - a looping four-channel song rendered to a WAV while the player types a
//    letter every 150 ms for 6 s on a plain text terminal: CPU in percent
//    of one core.
//   build/bench/bench_media
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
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

#include "adventure.h"
#include "game.h"
#include "pc/audio.h"
#include "pc/machine.h"
#include "song.h"

namespace fs = std::filesystem;

namespace {

const fs::path kKit = KIT_BIN_DIR;
constexpr int kFliFrames = 70, kFliSpeed = 5;  // 14 frames a second, 5 s

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void Write(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

void U16(std::string* s, unsigned v) {
  *s += static_cast<char>(v & 0xFF);
  *s += static_cast<char>(v >> 8 & 0xFF);
}
void U32(std::string* s, unsigned v) {
  U16(s, v & 0xFFFF);
  U16(s, v >> 16);
}

// A 320x200 FLI with the kit's type word: a palette, then frames that each
// repaint the whole screen (BRUN, runs of 64) with other colours.
std::string Fli() {
  std::string frames;
  for (int f = 0; f < kFliFrames; ++f) {
    std::string chunks;
    int count = 0;
    if (f == 0) {
      std::string pal;
      U16(&pal, 1);
      pal += '\0';
      pal += '\0';  // 256 colours
      for (int i = 0; i < 768; ++i) pal += static_cast<char>((i * 7) % 64);
      std::string c;
      U32(&c, static_cast<unsigned>(6 + pal.size()));
      U16(&c, 11);
      chunks += c + pal;
      ++count;
    }
    std::string body;
    for (int y = 0; y < 200; ++y) {
      body += static_cast<char>(5);
      for (int p = 0; p < 5; ++p) {
        body += static_cast<char>(64);
        body += static_cast<char>((p * 50 + y + f * 3) % 256);
      }
    }
    if (body.size() % 2) body += '\0';
    std::string c;
    U32(&c, static_cast<unsigned>(6 + body.size()));
    U16(&c, 15);
    chunks += c + body;
    ++count;
    std::string frame;
    U32(&frame, static_cast<unsigned>(16 + chunks.size()));
    U16(&frame, 0xF1FA);
    U16(&frame, static_cast<unsigned>(count));
    frame += std::string(8, '\0');
    frames += frame + chunks;
  }
  std::string head;
  U32(&head, static_cast<unsigned>(128 + frames.size()));
  U16(&head, 0x5856);
  U16(&head, kFliFrames);
  U16(&head, 320);
  U16(&head, 200);
  U16(&head, 8);
  U16(&head, 0);
  U16(&head, kFliSpeed);
  head.resize(128, '\0');
  return head + frames;
}

std::string Sfx() {
  std::string s = "SFX File - VX Soft.\r\n\x1a";
  s += std::string("\0\0", 2);
  U16(&s, 4000);
  s += static_cast<char>(156);  // 10000 samples a second
  for (int i = 0; i < 4000; ++i) s += static_cast<char>(i % 20 < 10 ? 0xC0 : 0x40);
  return s;
}

bool Compile(const fs::path& dir) {
  std::string cmd = "cd '" + dir.string() + "' && '" + (kKit / "vxk").string() + "' --all *.MAC *.VXR > /dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

fs::path MakeProject(const std::string& name, const std::string& start) {
  fs::path dir = fs::temp_directory_path() / ("bench-media-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::copy(kKit / "EXAMPLE", dir, fs::copy_options::recursive);
  fs::copy_file(kKit / "ADV" / "VXR.CON", dir / "ADV" / "VXR.CON", fs::copy_options::overwrite_existing);
  Write(dir / "255.VXR", "-* *\r\n" + start + "\r\n done\r\n");
  Write(dir / "ADV" / "1.FLI", Fli());
  Write(dir / "ADV" / "2.SFX", Sfx());
  music::Song song;
  song.tempo = 2;
  for (int c = 0; c < 4; ++c) song.instruments[c] = static_cast<uint8_t>(27 + c);
  for (int row = 1; row <= 64; ++row)
    for (int c = 1; c <= 4; ++c)
      if ((row + c) % 2 == 0) song.patterns[1]->Set(c, row, {static_cast<uint8_t>(3 + c % 3), static_cast<uint8_t>(1 + (row * c) % 12)});
  Write(dir / "SONG.TMP", "");
  std::string here = fs::current_path().string();
  fs::current_path(dir);
  int err = music::WriteSbmFile(song, "ADV\\1.SBM");
  fs::current_path(here);
  if (err != 0 || !Compile(dir)) {
    std::fprintf(stderr, "bench_media: the project %s cannot be made\n", name.c_str());
    std::exit(1);
  }
  return dir;
}

struct Child {
  pid_t pid = -1;
  int fd = -1;
  double start = 0;
};

Child Start(const fs::path& dir, const char* graphics, const char* audio) {
  Child c;
  winsize ws{25, 80, 640, 400};
  c.start = Now();
  c.pid = forkpty(&c.fd, nullptr, nullptr, &ws);
  if (c.pid == 0) {
    if (chdir((dir / "ADV").c_str()) != 0) _exit(127);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("VXKIT_FRONTEND", "terminal", 1);
    setenv("VXKIT_GRAPHICS", graphics, 1);
    setenv("KIT_AUDIO", audio, 1);
    std::string path = (kKit / "tester").string();
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return c;
}

// Drains the terminal until the child ends; its CPU seconds and the wall time.
size_t g_bytes = 0;

void WaitEnd(Child& c, double* cpu, double* wall) {
  char buf[65536];
  g_bytes = 0;
  for (;;) {
    pollfd p{c.fd, POLLIN, 0};
    ssize_t n = 0;
    if (poll(&p, 1, 20) > 0 && (n = read(c.fd, buf, sizeof buf)) > 0) {
      g_bytes += static_cast<size_t>(n);
      continue;
    }
    int status;
    rusage ru{};
    if (wait4(c.pid, &status, WNOHANG, &ru) == c.pid) {
      *wall = Now() - c.start;
      *cpu = static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
             static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
      close(c.fd);
      return;
    }
    if (Now() - c.start > 60) kill(c.pid, SIGKILL);
  }
}

double ProcCpu(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), {});
  size_t at = s.rfind(')') + 2;
  std::vector<std::string> fields;
  while (at < s.size()) {
    size_t sp = s.find(' ', at);
    fields.push_back(s.substr(at, sp - at));
    if (sp == std::string::npos) break;
    at = sp + 1;
  }
  return (std::stod(fields[11]) + std::stod(fields[12])) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void Drain(int fd, double seconds) {
  char buf[65536];
  double end = Now() + seconds;
  while (Now() < end) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 10) > 0) (void)!read(fd, buf, sizeof buf);
  }
}

void FliFigure() {
  fs::path with = MakeProject("fli", "anim 1\r\n exit"), without = MakeProject("nofli", "exit");
  std::vector<double> pct;
  double wall_anim = 0;
  size_t bytes = 0;
  for (int i = 0; i < 3; ++i) {
    double cpu_a, wall_a, cpu_b, wall_b;
    Child a = Start(with, "kitty", "none");
    WaitEnd(a, &cpu_a, &wall_a);
    bytes = g_bytes;
    Child b = Start(without, "kitty", "none");
    WaitEnd(b, &cpu_b, &wall_b);
    wall_anim = wall_a - wall_b;
    pct.push_back(100 * (cpu_a - cpu_b) / wall_anim);
  }
  std::sort(pct.begin(), pct.end());
  std::printf("full-screen FLI, %d frames at %.1f frames/s (%.2f s; played in %.2f s), kitty terminal:\n",
              kFliFrames, 70.0 / kFliSpeed, kFliFrames * kFliSpeed / 70.0, wall_anim);
  std::printf("  %.1f MB sent to the terminal\n", static_cast<double>(bytes) / 1e6);
  std::printf("  CPU of one core while it plays: median %.1f %%  best %.1f  worst %.1f   (goal < 20 %%)\n", pct[1],
              pct[0], pct[2]);
  fs::remove_all(with);
  fs::remove_all(without);
}

void MusicFigure() {
  fs::path dir = MakeProject("music", "loopmusic 1\r\n music 1");
  fs::path wav = dir / "out.wav";
  std::vector<double> pct;
  for (int i = 0; i < 3; ++i) {
    Child c = Start(dir, "none", ("wav:" + wav.string()).c_str());
    Drain(c.fd, 1.5);  // up to the first prompt
    double cpu0 = ProcCpu(c.pid), t0 = Now();
    for (int k = 0; k < 40; ++k) {
      (void)!write(c.fd, "a", 1);
      Drain(c.fd, 0.15);
    }
    pct.push_back(100 * (ProcCpu(c.pid) - cpu0) / (Now() - t0));
    kill(c.pid, SIGTERM);
    double cpu, wall;
    WaitEnd(c, &cpu, &wall);
  }
  std::sort(pct.begin(), pct.end());
  std::printf("four-channel song looping (rendered to a WAV) while a letter is typed every 150 ms:\n");
  std::printf("  CPU of one core: median %.1f %%  best %.1f  worst %.1f   (goal < 5 %%)\n", pct[1], pct[0], pct[2]);
  std::ifstream w(wav, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(w)), {});
  size_t loud = 0;
  for (size_t i = 44; i + 1 < bytes.size(); i += 2)
    if (std::abs(static_cast<int16_t>(static_cast<uint8_t>(bytes[i]) | static_cast<uint8_t>(bytes[i + 1]) << 8)) > 500) ++loud;
  std::printf("  last run's WAV: %.1f s, %.1f s of it sounding\n", static_cast<double>(bytes.size() - 44) / 2 / pc::audio::kSampleRate,
              static_cast<double>(loud) / pc::audio::kSampleRate);
  fs::remove_all(dir);
}

void SfxFigure() {
  fs::path dir = MakeProject("sfx", "let 100 0");
  Write(dir / "200.VXR", "-* *\r\n sound 2\r\n done\r\n");
  Write(dir / "201.VXR", "-* *\r\n stopsound\r\n done\r\n");
  if (!Compile(dir)) std::exit(1);
  fs::current_path(dir / "ADV");
  // No terminal: a machine with no display, on the real clock.
  int null = open("/dev/null", O_RDONLY);
  dup2(null, 0);
  if (!pc::StartMachine(pc::Terminal::kOptional)) std::exit(1);
  pc::audio::Open(pc::audio::Sink::kMemory);
  static rt::Database db;
  if (!rt::LoadDatabase(&db, "").empty()) std::exit(1);
  rt::Game g(&db, "..");
  g.Reset();
  std::vector<double> ms;
  for (int i = 0; i < 40; ++i) {
    pc::Delay(7 + i * 13 % 50);  // at every place between two ticks
    pc::audio::Sync();
    pc::audio::TakeMemory();
    double t0 = Now();
    g.RunProcess(200);
    // The runtime then waits for a key, as it does at its prompt.
    for (;;) {
      pc::KeyWaiting();
      std::vector<int16_t> s = pc::audio::TakeMemory();
      if (std::any_of(s.begin(), s.end(), [](int16_t v) { return std::abs(v) > 1000; })) break;
      if (Now() - t0 > 1) break;
    }
    ms.push_back((Now() - t0) * 1000);
    g.RunProcess(201);
  }
  std::sort(ms.begin(), ms.end());
  std::printf("sound to its first sample in the audio stream (40 runs):\n");
  std::printf("  median %.2f ms  best %.2f  worst %.2f   (goal < 30 ms)\n", ms[ms.size() / 2], ms.front(), ms.back());
  pc::StopMachine();
  fs::current_path("/");
  fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "fli") FliFigure();
  if (only.empty() || only == "music") MusicFigure();
  if (only.empty() || only == "sfx") SfxFigure();
  return 0;
}
