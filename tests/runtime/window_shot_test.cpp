// The window frontend on a virtual X server: the runtime shows a picture in
// mode 13h in its SDL window, xwd grabs the window, and every pixel is the
// picture's colour, each picture pixel a 4x4 square (the window opens at
// twice 640x400, mode 13h doubles each pixel).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "runtime_fixture.h"
#include "x_programs.h"

namespace fs = std::filesystem;

namespace {

using xtest::FindProgram;
using xtest::Spawn;

constexpr int kW = 320, kH = 200, kScale = 4;

uint8_t PixelAt(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 13) % 256); }
uint8_t PaletteValue(int i) { return static_cast<uint8_t>((i * 37 + i / 3) % 64); }  // 6 bits, i = colour*3 + component

// A full-screen GRF: a 256-colour PCX whose start is marked "VXR".
std::string Grf() {
  std::string f(128, '\0');
  f[0] = 'V'; f[1] = 'X'; f[2] = 'R'; f[3] = 8;
  f[8] = static_cast<char>((kW - 1) & 0xFF); f[9] = static_cast<char>((kW - 1) >> 8);
  f[10] = static_cast<char>(kH - 1);
  f[65] = 1; f[66] = static_cast<char>(kW & 0xFF); f[67] = static_cast<char>(kW >> 8);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint8_t v = PixelAt(x, y);
      if (v >= 192) f += static_cast<char>(193);
      f += static_cast<char>(v);
    }
  f += static_cast<char>(12);
  for (int i = 0; i < 768; ++i) f += static_cast<char>(PaletteValue(i) << 2);
  return f;
}

uint32_t Rgb(uint8_t colour) {
  auto c = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
  return c(PaletteValue(colour * 3)) << 16 | c(PaletteValue(colour * 3 + 1)) << 8 | c(PaletteValue(colour * 3 + 2));
}

// An XWD image (ZPixmap, 24 or 32 bits a pixel) as 0xRRGGBB values.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

bool ParseXwd(const std::string& b, Shot* shot, std::string* why) {
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) << 24 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 8 | static_cast<uint8_t>(b[at + 3]);
  };
  if (b.size() < 100) return *why = "short XWD", false;
  uint32_t header = u32(0), format = u32(8), width = u32(16), height = u32(20), byte_order = u32(28),
           bpp = u32(44), line = u32(48), red = u32(56), green = u32(60), blue = u32(64), ncolors = u32(76);
  if (format != 2 || (bpp != 32 && bpp != 24)) return *why = "not a true-colour ZPixmap", false;
  size_t data = header + static_cast<size_t>(ncolors) * 12;
  if (b.size() < data + static_cast<size_t>(line) * height) return *why = "XWD cut short", false;
  auto component = [](uint32_t p, uint32_t mask) {
    if (mask == 0) return 0u;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    return (p & mask) >> shift;
  };
  shot->width = static_cast<int>(width);
  shot->height = static_cast<int>(height);
  shot->pixels.assign(static_cast<size_t>(width) * height, 0);
  int bytes = static_cast<int>(bpp / 8);
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const uint8_t*>(b.data() + data + y * line + x * bytes);
      uint32_t v = 0;
      for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(byte_order == 0 ? p[i] : p[bytes - 1 - i]) << (8 * i);
      shot->pixels[y * width + x] = component(v, red) << 16 | component(v, green) << 8 | component(v, blue);
    }
  return true;
}

void End(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  if (waitpid(pid, &status, WNOHANG) == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
  }
}

class WindowShot : public RuntimeTest {
 protected:
  void TearDown() override {
    End(tester_);
    End(xvfb_);
    RuntimeTest::TearDown();
  }
  pid_t tester_ = -1, xvfb_ = -1;
};

TEST_F(WindowShot, APictureInModeThirteenFillsTheWindowScaled) {
  std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb): no window to grab";
  std::string xwd = FindProgram("xwd");
  ASSERT_FALSE(xwd.empty()) << "xwd (Debian package x11-apps) is needed to grab the window";

  AddProcess(255, "picat 77 0 0");
  Compile();
  WriteRaw("ADV/77.GRF", Grf());

  const std::string display = xtest::StartXvfb(xvfb, &xvfb_);
  ASSERT_FALSE(display.empty()) << "Xvfb did not start";

  int out = open("tester.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  tester_ = Spawn({(fs::path(KIT_BIN_DIR) / "tester").string()},
                  {"DISPLAY=" + display, "VXKIT_FRONTEND=window", "KIT_AUDIO=none"},
                  (fs::current_path() / "ADV").string(), out);
  close(out);

  // The window shows up when the program has drawn it; grab until it matches
  // (or the program has ended, or it plainly never will).
  std::string why = "no grab";
  Shot shot;
  bool same = false;
  const std::string grab = "'" + xwd + "' -display " + display + " -name VXR -silent 2>/dev/null";
  for (int attempt = 0; attempt < 150 && !same; ++attempt) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (waitpid(tester_, nullptr, WNOHANG) == tester_) {
      tester_ = -1;
      why = "the runtime ended: " + ReadRaw("tester.out");
      break;
    }
    FILE* p = popen(grab.c_str(), "r");
    if (p == nullptr) continue;
    std::string bytes;
    char buf[65536];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) bytes.append(buf, n);
    pclose(p);
    if (!ParseXwd(bytes, &shot, &why)) continue;
    if (shot.width != kW * kScale || shot.height != kH * kScale) {
      why = "window of " + std::to_string(shot.width) + "x" + std::to_string(shot.height);
      continue;
    }
    // The picture under every cell but the rows where the order line may
    // stand (the first and the last).
    same = true;
    for (int y = 8 * kScale; y < (kH - 8) * kScale && same; ++y)
      for (int x = 0; x < kW * kScale && same; ++x) {
        uint32_t want = Rgb(PixelAt(x / kScale, y / kScale)), got = shot.pixels[y * shot.width + x];
        if (got != want) {
          char text[128];
          snprintf(text, sizeof text, "window pixel (%d,%d) is %06X, the picture's (%d,%d) is %06X", x, y, got,
                   x / kScale, y / kScale, want);
          why = text;
          same = false;
        }
      }
  }
  EXPECT_TRUE(same) << why;
}

}  // namespace
