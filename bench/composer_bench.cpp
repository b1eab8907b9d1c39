// Figures of the composer PAUTAS (a plain program printing figures):
//  - a piano key to the note's first sounding sample in the audio stream
//    (in process, on the real clock, memory sink);
//  - start to first screen, idle CPU and bytes sent for one note, on a
//    pseudo-terminal of 80x25 from a shell;
//  - a 3-minute nine-channel song exported to WAV.
//   build/kit/bench_composer     (beside pautas and ADV/SBLASTER.DRV)
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "composer.h"
#include "fm_access.h"
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "toolkit/screen.h"

namespace {

// Monotonic seconds as a double, used for every wall interval.
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// CPU time of the whole process, summed over all its threads.
double CpuNow() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Takes ms by value, so sorting leaves the caller's vector alone. The median is the upper middle
// for even counts, and ms must not be empty.
void Report(const char* what, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("%-52s median %7.2f ms  best %7.2f ms  worst %7.2f ms\n", what, ms[ms.size() / 2], ms.front(),
              ms.back());
}

// Makes a project in /tmp holding only ADV/SBLASTER.DRV copied from the build. Returns an empty
// string if mkdtemp fails; copy_file throws if the driver is missing.
std::string MakeProject() {
  char tmpl[] = "/tmp/kit-bench-pautas-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return {};
  std::string dir = tmpl;
  std::filesystem::create_directory(dir + "/ADV");
  std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/ADV/SBLASTER.DRV", dir + "/ADV/SBLASTER.DRV");
  return dir;
}

// Runs the editor in this process with audio going to a memory sink. The piano is read from the
// bank as instrument 1, loaded, and set on channel 1 before timing starts.
void KeyToSample() {
  pc::rig::StartHeadless([] {});
  pc::audio::SetClock(nullptr);
  pc::audio::Open(pc::audio::Sink::kMemory);
  pautas::Editor ed;
  pautas::StartComposer(ed);
  ed.song.instruments[0] = 1;
  music::Instrument piano{};
  music::ReadBankInstrument(music::FmForm::kComposer, music::kBankName, 1, &piano);
  music::FmLoadInstrument(music::FmForm::kComposer, 1, piano);
  std::vector<double> ms;
  tk::PolledKey polled;
  for (int i = 0; i < 20; ++i) {
    ed.cursor_row = 1;
    // Each of the 20 rounds starts on row 1.
    pautas::HandleKey(ed, pc::rig::KeyByName("Space"));  // keys the last note off
    usleep(400000);  // its release dies away
    // Sync and then TakeMemory discard everything buffered so far, so the scan below sees only
    // samples made after the key.
    pc::audio::Sync();
    pc::audio::TakeMemory();
    double t0 = Now();
    // The key goes into the same queue PollKey reads, so the figure includes key polling. The
    // empty loop spins until the key comes back.
    pc::PushKey(pc::rig::KeyByName("x"));
    while (!tk::PollKey(polled)) {
    }
    pautas::HandleKey(ed, static_cast<uint16_t>(polled.scan << 8 | polled.character));
    for (;;) {
      pc::audio::Sync();
      std::vector<int16_t> s = pc::audio::TakeMemory();
      // The first sample beyond ±64 counts as the note sounding; smaller values do not count.
      if (std::any_of(s.begin(), s.end(), [](int16_t v) { return v > 64 || v < -64; })) break;
      // After one second the function prints and returns without a report, and without closing
      // audio.
      if (Now() - t0 > 1) {
        std::printf("the note never sounded\n");
        return;
      }
    }
    ms.push_back((Now() - t0) * 1000);
  }
  Report("piano key to the note's first sample in the stream", ms);
  std::printf("  (a desktop device adds its own buffer: 1024 samples = %.1f ms)\n", 1024 * 1000.0 / pc::audio::kSampleRate);
  pc::audio::Close();
}

// Parses the text after the last ')', because the command name may itself contain spaces or
// parentheses. close + 2 skips ") ", so the first token is field 3, and fields 14 and 15 are user
// and system time in clock ticks. Returns 0 when no ')' is found.
long CpuTicks(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(f)), {});
  size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream in(s.substr(close + 2));
  std::string field;
  long total = 0;
  for (int i = 3; i <= 15; ++i) {
    in >> field;
    if (i == 14 || i == 15) total += std::stol(field);
  }
  return total;
}

// Returns the bytes read during this call. It stops at the timeout, on EOF or a read error, or
// once text appears anywhere in *seen, including text that was already there before the call.
size_t Drain(int master, const char* text, double timeout_s, std::string* seen) {
  size_t total = 0;
  double end = Now() + timeout_s;
  for (;;) {
    double left = end - Now();
    if (left <= 0) break;
    pollfd p{master, POLLIN, 0};
    // The extra millisecond makes poll wait even when less than 1 ms is left, rather than pass 0.
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) break;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    seen->append(buf, static_cast<size_t>(n));
    if (text != nullptr && seen->find(text) != std::string::npos) break;
  }
  return total;
}

// The child runs with the pty as its terminal, sized 80x25, with audio turned off through
// KIT_AUDIO and VXKIT_MACHINE removed from its environment.
pid_t StartOnPty(const std::string& dir, int* master) {
  winsize ws{};
  ws.ws_col = 80;
  ws.ws_row = 25;
  pid_t pid = forkpty(master, nullptr, nullptr, &ws);
  if (pid == 0) {
    unsetenv("VXKIT_MACHINE");
    setenv("KIT_AUDIO", "none", 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    std::string path = std::string(KIT_BIN_DIR) + "/pautas";
    execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  return pid;
}

// SIGKILL, then reap so no zombie is left, then close the master.
void Stop(pid_t pid, int master) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(master);
}

void TerminalFigures(const std::string& dir) {
  const char* marker = "[  0]";  // the end of the status line, drawn last
  std::vector<double> starts;
  // Eleven starts, so the median is the sixth.
  for (int i = 0; i < 11; ++i) {
    int m = -1;
    double t = Now();
    pid_t p = StartOnPty(dir, &m);
    std::string s;
    // Waits up to 5 s for the marker; a start that never draws it counts as about 5 s.
    Drain(m, marker, 5, &s);
    starts.push_back((Now() - t) * 1000);
    Stop(p, m);
  }
  Report("start from a shell to the first screen (pty 80x25)", starts);

  int master = -1;
  pid_t pid = StartOnPty(dir, &master);
  std::string seen;
  Drain(master, marker, 5, &seen);
  // Channel 1 gets instrument 1, then the terminal settles.
  const char* setup = "\x1bi1\r";
  (void)!write(master, setup, std::strlen(setup));
  // Half a second of draining absorbs the redraw after setup. The clear then makes only idle
  // output count.
  Drain(master, nullptr, 0.5, &seen);
  seen.clear();
  long cpu0 = CpuTicks(pid);
  double w0 = Now();
  size_t idle_bytes = Drain(master, nullptr, 5, &seen);
  long cpu1 = CpuTicks(pid);
  double hz = static_cast<double>(sysconf(_SC_CLK_TCK));
  // Ticks divided by hz give CPU seconds. For example, 10 ticks at 100 Hz over 5 s prints 2.00 %.
  std::printf("%-52s %.2f %% of a core (%zu bytes sent)\n", "idle waiting for a key, 5 s:",
              100.0 * (cpu1 - cpu0) / hz / (Now() - w0), idle_bytes);
  std::vector<double> bytes;
  // Six note keys, each followed by 0.3 s of draining. Sorted, the median is bytes[3].
  for (const char* note : {"x", "c", "v", "b", "n", "m"}) {
    std::string got;
    (void)!write(master, note, 1);
    bytes.push_back(static_cast<double>(Drain(master, nullptr, 0.3, &got)));
  }
  std::sort(bytes.begin(), bytes.end());
  std::printf("%-52s median %.0f bytes, most %.0f bytes\n", "bytes sent to the terminal for one note:",
              bytes[bytes.size() / 2], bytes.back());
  Stop(pid, master);
}

void ExportFigure() {
  pc::rig::StartHeadless([] {});
  music::Song song;
  song.tempo = 3;
  // 3 minutes: 18.2 ticks a second, 3 ticks a row, 64 rows a page.
  int pages = static_cast<int>(180 * 18.2065 / 3 / 64) + 1;
  for (int c = 1; c <= 9; ++c) {
    // Channel c plays instrument c × 4, so channels 1 to 9 use instruments 4 to 36.
    song.instruments[c - 1] = static_cast<uint8_t>(c * 4);
    for (int r = 1; r <= 64; ++r) {
      // Notes run 1 to 12 and octaves 2 to 5. Every eighth row on channels 7 to 9 is silence.
      uint8_t note = static_cast<uint8_t>(1 + (r * (c + 2) + c * 5) % 12);
      uint8_t octave = static_cast<uint8_t>(2 + c % 4);
      if (r % 8 == 0 && c > 6) note = music::kNoteSilence;
      song.patterns[1]->Set(c, r, {octave, note});
    }
  }
  // Every page plays pattern 1, and last_page is the final index, 17.
  for (int p = 0; p < pages; ++p) song.pages[p] = 1;
  song.last_page = static_cast<uint8_t>(pages - 1);
  std::vector<uint8_t> wav;
  // Wall time also covers writing the file with ReplaceFile; CPU time covers only the rendering.
  double w0 = Now(), c0 = CpuNow();
  int err = pautas::RenderWav(music::SbmBytes(song), &wav, nullptr);
  double cpu = CpuNow() - c0;
  // TRES.WAV lands in the current directory, which main has set to the project.
  if (pc::dos::ReplaceFile("TRES.WAV", wav) != pc::dos::kOk || err != pc::dos::kOk) {
    std::printf("export failed\n");
    return;
  }
  double wall = Now() - w0;
  // Takes the first 44 bytes as the header, two bytes per sample and kSampleRate samples a second.
  double seconds = (wav.size() - 44) / 2.0 / pc::audio::kSampleRate;
  std::printf("%-52s %.2f s wall (%.2f s CPU) for %.0f s of music, %zu bytes\n",
              "nine-channel song exported to WAV:", wall, cpu, seconds, wav.size());
}

}  // namespace

int main() {
  std::string dir = MakeProject();
  // The figures write relative paths, so the process must be inside the project directory first.
  if (dir.empty() || chdir(dir.c_str()) != 0) return 1;
  KeyToSample();
  TerminalFigures(dir);
  ExportFigure();
  // Leaves the directory before removing it.
  std::filesystem::current_path("/");
  std::filesystem::remove_all(dir);
  return 0;
}
