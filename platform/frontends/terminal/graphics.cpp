#include "graphics.h"

#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "graphics_encode.h"
#include "pc/machine.h"

namespace pc::terminal {
namespace {

constexpr int kTilesAcross = kFrameWidth / GraphicsScreen::kTileWidth;   // 20
constexpr int kTilesDown = kFrameHeight / GraphicsScreen::kTileHeight;  // 25
constexpr int kTileColumns = GraphicsScreen::kTileWidth * kTextColumns / kFrameWidth;  // 4
constexpr int kTileRows = GraphicsScreen::kTileHeight * kTextRows / kFrameHeight;      // 1
constexpr uint32_t kFirstImageId = 0x56580000;  // "VX": clear of ids other programs pick
constexpr size_t kFrameBytes = size_t{kFrameWidth} * kFrameHeight;
constexpr size_t kPaletteBytes = 256 * 3;

// A reply CSI ... final, or an APC/DCS ... ST, starting at `at`; the length
// or 0 when cut short.
size_t SequenceEnd(const std::string& s, size_t at) {
  if (at + 1 >= s.size()) return 0;
  if (s[at + 1] == '[') {
    for (size_t i = at + 2; i < s.size(); ++i)
      if (s[i] >= 0x40 && s[i] <= 0x7E) return i + 1 - at;
    return 0;
  }
  size_t st = s.find("\x1b\\", at + 2);
  return st == std::string::npos ? 0 : st + 2 - at;
}

constexpr int kSixelUpdatesPerScreen = 8;
// A sixel picture leaves the cursor below itself, so one that reaches the
// bottom row would scroll the screen: the whole screen goes in sixel display
// mode instead (drawn from the top-left corner, no scrolling).
constexpr char kSixelDisplayModeOn[] = "\x1b[?80h";
constexpr char kSixelDisplayModeOff[] = "\x1b[?80l";

std::string CursorTo(int row0, int column0) {
  return "\x1b[" + std::to_string(row0 + 1) + ";" + std::to_string(column0 + 1) + "H";
}

}  // namespace

void TakeGraphicsReplies(std::string* input, GraphicsReplies* r) {
  std::string& s = *input;
  for (size_t at = s.find('\x1b'); at != std::string::npos; at = s.find('\x1b', at)) {
    size_t n = SequenceEnd(s, at);
    if (n == 0) break;
    std::string seq = s.substr(at, n);
    bool taken = true;
    if (seq.rfind("\x1b_Gi=31;", 0) == 0) {
      r->kitty = seq.compare(8, 2, "OK") == 0;
    } else if (seq.rfind("\x1b[6;", 0) == 0 && seq.back() == 't') {
      int h = 0, w = 0;
      if (std::sscanf(seq.c_str() + 4, "%d;%d", &h, &w) == 2 && h > 0 && w > 0) {
        r->cell_height = h;
        r->cell_width = w;
      }
    } else if (seq.rfind("\x1b[?1016;", 0) == 0 && seq.size() >= 3 && seq.compare(seq.size() - 2, 2, "$y") == 0) {
      int mode = seq[8] - '0';
      r->pixel_mouse = mode >= 1 && mode <= 4;
    } else if (seq.rfind("\x1b[?", 0) == 0 && seq.back() == 'c') {
      std::string params = ";" + seq.substr(3, seq.size() - 4) + ";";
      r->sixel = params.find(";4;") != std::string::npos;
      r->done = true;
    } else {
      taken = false;
    }
    if (taken) {
      s.erase(at, n);
    } else {
      at += n;
    }
  }
}

GraphicsReplies QueryGraphics(int in_fd, int out_fd, int timeout_ms, std::string* input) {
  GraphicsReplies r;
  for (size_t at = 0; at < sizeof kGraphicsQuery - 1;) {
    ssize_t w = write(out_fd, kGraphicsQuery + at, sizeof kGraphicsQuery - 1 - at);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return r;
    at += static_cast<size_t>(w);
  }
  timespec start{};
  clock_gettime(CLOCK_MONOTONIC, &start);
  std::string replies;
  while (!r.done) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= timeout_ms) break;
    pollfd p{in_fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout_ms - spent)) <= 0) continue;
    char buf[256];
    ssize_t n = read(in_fd, buf, sizeof buf);
    if (n <= 0) continue;
    replies.append(buf, static_cast<size_t>(n));
    TakeGraphicsReplies(&replies, &r);
  }
  input->append(replies);
  return r;
}

GraphicsProtocol ChooseProtocol(const char* forced, const GraphicsReplies& r) {
  if (forced != nullptr && std::strcmp(forced, "kitty") == 0) return GraphicsProtocol::kKitty;
  if (forced != nullptr && std::strcmp(forced, "sixel") == 0) return GraphicsProtocol::kSixel;
  if (forced != nullptr && std::strcmp(forced, "none") == 0) return GraphicsProtocol::kNone;
  if (r.kitty) return GraphicsProtocol::kKitty;
  if (r.sixel) return GraphicsProtocol::kSixel;
  return GraphicsProtocol::kNone;
}

void GraphicsScreen::Start(GraphicsProtocol protocol, int cell_width, int cell_height, bool pixel_mouse) {
  protocol_ = protocol;
  // Without a size the usual 8x16 cell is assumed: the picture is then
  // merely scaled a little wrong, never lost.
  cell_width_ = cell_width > 0 ? cell_width : 8;
  cell_height_ = cell_height > 0 ? cell_height : 16;
  pixel_mouse_ = pixel_mouse && cell_width > 0 && cell_height > 0;
  valid_ = false;
}

std::string GraphicsScreen::Kitty(int tx, int ty, const uint8_t* frame, const uint8_t (*rgb)[3]) const {
  int x0 = tx * kTileWidth, y0 = ty * kTileHeight;
  uint8_t pixels[kTileWidth * kTileHeight * 3];
  for (int y = 0; y < kTileHeight; ++y)
    for (int x = 0; x < kTileWidth; ++x)
      std::memcpy(&pixels[(y * kTileWidth + x) * 3], rgb[frame[(y0 + y) * kFrameWidth + x0 + x]], 3);
  uint32_t id = kFirstImageId + static_cast<uint32_t>(ty * kTilesAcross + tx);
  return CursorTo(ty * kTileRows, tx * kTileColumns) +
         KittyImage(pixels, kTileWidth, kTileHeight, id, kTileColumns, kTileRows);
}

// Sixel pictures are in the terminal's own pixels, so they are scaled here.
std::string GraphicsScreen::Sixel(int tx0, int ty0, int tx1, int ty1, const uint8_t* frame,
                                  const uint8_t (*rgb)[3]) const {
  int columns = (tx1 - tx0 + 1) * kTileColumns, rows = (ty1 - ty0 + 1) * kTileRows;
  int w = columns * cell_width_, h = rows * cell_height_;
  int src_w = columns * kFrameWidth / kTextColumns, src_h = rows * kFrameHeight / kTextRows;
  int x0 = tx0 * kTileWidth, y0 = ty0 * kTileHeight;
  std::vector<uint8_t> scaled(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      scaled[static_cast<size_t>(y * w + x)] = frame[(y0 + y * src_h / h) * kFrameWidth + x0 + x * src_w / w];
  return CursorTo(ty0 * kTileRows, tx0 * kTileColumns) + SixelImage(scaled.data(), w, h, rgb);
}

std::string GraphicsScreen::Render(const uint8_t* frame, const uint8_t (*dac)[3], bool display_on) {
  if (protocol_ == GraphicsProtocol::kNone) return {};
  std::vector<uint8_t> now(kFrameBytes + kPaletteBytes + 1, 0);
  if (display_on) {
    std::memcpy(now.data(), frame, kFrameBytes);
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k)
        now[kFrameBytes + static_cast<size_t>(i) * 3 + static_cast<size_t>(k)] =
            static_cast<uint8_t>((dac[i][k] << 2) | (dac[i][k] >> 4));
  }
  now.back() = display_on ? 1 : 0;
  bool all = !valid_ || std::memcmp(now.data() + kFrameBytes, sent_.data() + kFrameBytes, kPaletteBytes + 1) != 0;
  if (!all && now == sent_) return {};
  const uint8_t* pixels = now.data();
  const auto* rgb = reinterpret_cast<const uint8_t (*)[3]>(now.data() + kFrameBytes);
  // Some sixel terminals keep only a few pictures (xterm: 16) and drop the
  // oldest: there the changed tiles go as one picture over their bounding
  // box, and every few changes the whole screen goes again.
  bool sixel = protocol_ == GraphicsProtocol::kSixel;
  if (sixel && ++sixel_updates_ >= kSixelUpdatesPerScreen) all = true;
  if (all) sixel_updates_ = 0;
  std::string out;
  int bx0 = kTilesAcross, by0 = kTilesDown, bx1 = -1, by1 = -1;
  for (int ty = 0; ty < kTilesDown; ++ty)
    for (int tx = 0; tx < kTilesAcross; ++tx) {
      bool changed = all;
      for (int y = 0; !changed && y < kTileHeight; ++y) {
        size_t at = static_cast<size_t>((ty * kTileHeight + y) * kFrameWidth + tx * kTileWidth);
        changed = std::memcmp(pixels + at, sent_.data() + at, kTileWidth) != 0;
      }
      if (!changed) continue;
      if (!sixel) {
        out += Kitty(tx, ty, pixels, rgb);
        continue;
      }
      bx0 = std::min(bx0, tx), by0 = std::min(by0, ty), bx1 = std::max(bx1, tx), by1 = std::max(by1, ty);
    }
  if (sixel && bx1 >= 0) {
    if (by1 == kTilesDown - 1) {
      sixel_updates_ = 0;
      out = kSixelDisplayModeOn + Sixel(0, 0, kTilesAcross - 1, kTilesDown - 1, pixels, rgb) + kSixelDisplayModeOff;
    } else {
      out = Sixel(bx0, by0, bx1, by1, pixels, rgb);
    }
  }
  sent_.swap(now);
  valid_ = true;
  return out;
}

std::string GraphicsScreen::Stop() {
  std::string out = pixel_mouse_ ? "\x1b[?1016l" : "";
  if (protocol_ == GraphicsProtocol::kKitty) out += KittyDeleteAll();
  protocol_ = GraphicsProtocol::kNone;
  valid_ = false;
  return out;
}

void GraphicsScreen::MouseFromPixels(int px, int py, int* x, int* y) const {
  *x = px * 640 / (kTextColumns * cell_width_);
  *y = py * kFrameHeight / (kTextRows * cell_height_);
}

}  // namespace pc::terminal
