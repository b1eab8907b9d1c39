/*
 * Finds out which picture protocol the terminal speaks, then keeps the terminal's copy of the
 * screen up to date with it. QueryGraphics writes kGraphicsQuery, and TakeGraphicsReplies pulls
 * the answers out of the input bytes while leaving typed keys in place; ChooseProtocol then picks
 * kitty, sixel or nothing. GraphicsScreen needs Start before Render. Each Render compares the
 * frame, the 8-bit palette and the display flag with sent_ and emits only the tiles that changed:
 * kitty sends one image per tile, sixel one scaled picture over their bounding box. Stop removes
 * the picture and sets the protocol to kNone, so Render returns nothing until Start is called
 * again.
 */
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

constexpr uint32_t kFirstImageId = 0x56580000;  // "VX": clear of ids other programs pick
// Room in the state buffer, after the frame, for 256 RGB entries.
constexpr size_t kPaletteBytes = 256 * 3;

// A reply CSI ... final, or an APC/DCS ... ST, starting at `at`; the length
// or 0 when cut short.
size_t SequenceEnd(const std::string& s, size_t at) {
  // The byte after ESC decides the form; without that byte the length cannot be known.
  if (at + 1 >= s.size()) return 0;
  if (s[at + 1] == '[') {
    // A CSI reply ends at its first byte from 0x40 to 0x7E, so the parameter and intermediate
    // bytes before it are passed over.
    for (size_t i = at + 2; i < s.size(); ++i)
      if (s[i] >= 0x40 && s[i] <= 0x7E) return i + 1 - at;
    return 0;
  }
  // Any other form, such as the kitty APC reply, runs up to the ST terminator ESC \.
  size_t st = s.find("\x1b\\", at + 2);
  return st == std::string::npos ? 0 : st + 2 - at;
}

// Every eighth sixel update sends the whole screen, even when fewer tiles changed.
constexpr int kSixelUpdatesPerScreen = 8;
// A sixel picture leaves the cursor below itself, so one that reaches the
// bottom row would scroll the screen: the whole screen goes in sixel display
// mode instead (drawn from the top-left corner, no scrolling).
constexpr char kSixelDisplayModeOn[] = "\x1b[?80h";
constexpr char kSixelDisplayModeOff[] = "\x1b[?80l";

// Takes a 0-based row and column and writes the 1-based cursor position.
std::string CursorTo(int row0, int column0) {
  return "\x1b[" + std::to_string(row0 + 1) + ";" + std::to_string(column0 + 1) + "H";
}

}  // namespace

void TakeGraphicsReplies(std::string* input, GraphicsReplies* r) {
  std::string& s = *input;
  // After an erase, at already points at the bytes that followed the reply, so the search resumes
  // there; an unrecognised sequence is stepped over. An unfinished sequence stops the scan and
  // stays for a later call.
  for (size_t at = s.find('\x1b'); at != std::string::npos; at = s.find('\x1b', at)) {
    size_t n = SequenceEnd(s, at);
    if (n == 0) break;
    std::string seq = s.substr(at, n);
    bool taken = true;
    // The kitty answer to the query with id 31; the word OK starts at offset 8, right after "ESC _
    // G i=31;".
    if (seq.rfind("\x1b_Gi=31;", 0) == 0) {
      r->kitty = seq.compare(8, 2, "OK") == 0;
    } else if (seq.rfind("\x1b[6;", 0) == 0 && seq.back() == 't') {
      int h = 0, w = 0;
      if (std::sscanf(seq.c_str() + 4, "%d;%d", &h, &w) == 2 && h > 0 && w > 0) {
        r->cell_height = h;
        r->cell_width = w;
      }
    } else if (seq.rfind("\x1b[?1016;", 0) == 0 && seq.size() >= 3 && seq.compare(seq.size() - 2, 2, "$y") == 0) {
      // The DECRPM state digit follows "ESC [ ? 1016 ;" at offset 8. Values 1 to 4 mean the mode
      // is known, and 0 means it is not.
      int mode = seq[8] - '0';
      r->pixel_mouse = mode >= 1 && mode <= 4;
    } else if (seq.rfind("\x1b[?", 0) == 0 && seq.back() == 'c') {
      // Wrapping the parameters in semicolons lets ";4;" match attribute 4 in any position: "ESC [
      // ? 62;4;22 c" becomes ";62;4;22;".
      std::string params = ";" + seq.substr(3, seq.size() - 4) + ";";
      r->sixel = params.find(";4;") != std::string::npos;
      // The primary attributes answer comes last, so it ends the wait in QueryGraphics.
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
  // Retries after a signal and carries on after a short write. Any other failure returns the
  // all-false replies, so ChooseProtocol picks none unless a protocol is forced.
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
    // Time is measured on the monotonic clock, so each poll waits only for what is left of
    // timeout_ms.
    long spent = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (spent >= timeout_ms) break;
    pollfd p{in_fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(timeout_ms - spent)) <= 0) continue;
    char buf[256];
    ssize_t n = read(in_fd, buf, sizeof buf);
    // A failed or empty read simply tries again until the replies are done or the time is up.
    if (n <= 0) continue;
    replies.append(buf, static_cast<size_t>(n));
    TakeGraphicsReplies(&replies, &r);
  }
  // Whatever is left goes to the caller's input for decoding, both keys typed meanwhile and any
  // unfinished reply.
  input->append(replies);
  return r;
}

// A forced setting other than the three names is ignored. Without one, kitty wins over sixel.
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
  // Pixel mouse reports are used only when the terminal gave a real cell size, because
  // MouseFromPixels divides by it.
  pixel_mouse_ = pixel_mouse && cell_width > 0 && cell_height > 0;
  // The next Render sends the whole picture again.
  valid_ = false;
}

void GraphicsScreen::Layout(int width, int height) {
  width_ = width;
  height_ = height;
  // Each tile is 4 cells wide: 16 pixels when the frame is 320 across, 32 when it is 640.
  tile_width_ = width * kTileColumns / kTextColumns;
  // tile_rows_ grows until that many rows of cells cover whole frame lines. 200 and 400 lines need
  // 1 row; 480 lines need 5, since 480 * 5 = 2400 = 25 * 96.
  tile_rows_ = 1;
  while ((height * tile_rows_) % kTextRows != 0) ++tile_rows_;
  tile_height_ = height * tile_rows_ / kTextRows;
  tiles_across_ = kTextColumns / kTileColumns;
  tiles_down_ = kTextRows / tile_rows_;
}

// Turns the tile's colour indexes into 24-bit pixels through rgb. The id depends only on the
// tile's position, so a tile sent again reuses its id. The image is placed at the tile's first
// cell and stretched over kTileColumns by tile_rows_ cells.
std::string GraphicsScreen::Kitty(int tx, int ty, const uint8_t* frame, const uint8_t (*rgb)[3]) const {
  int x0 = tx * tile_width_, y0 = ty * tile_height_;
  std::vector<uint8_t> pixels(static_cast<size_t>(tile_width_) * static_cast<size_t>(tile_height_) * 3);
  for (int y = 0; y < tile_height_; ++y)
    for (int x = 0; x < tile_width_; ++x)
      std::memcpy(&pixels[static_cast<size_t>((y * tile_width_ + x) * 3)], rgb[frame[(y0 + y) * width_ + x0 + x]], 3);
  uint32_t id = kFirstImageId + static_cast<uint32_t>(ty * tiles_across_ + tx);
  return CursorTo(ty * tile_rows_, tx * kTileColumns) +
         KittyImage(pixels.data(), tile_width_, tile_height_, id, kTileColumns, tile_rows_);
}

// Sixel pictures are in the terminal's own pixels, so they are scaled here.
std::string GraphicsScreen::Sixel(int tx0, int ty0, int tx1, int ty1, const uint8_t* frame,
                                  const uint8_t (*rgb)[3]) const {
  // The picture spans the box's cells at the terminal's cell size, and each output pixel takes the
  // nearest frame pixel. For one mode 13h tile with 8x16 cells, the output is 32x16 from 16x8
  // source pixels, so each source pixel becomes two pixels each way.
  int columns = (tx1 - tx0 + 1) * kTileColumns, rows = (ty1 - ty0 + 1) * tile_rows_;
  int w = columns * cell_width_, h = rows * cell_height_;
  int src_w = columns * width_ / kTextColumns, src_h = rows * height_ / kTextRows;
  int x0 = tx0 * tile_width_, y0 = ty0 * tile_height_;
  std::vector<uint8_t> scaled(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      scaled[static_cast<size_t>(y * w + x)] = frame[(y0 + y * src_h / h) * width_ + x0 + x * src_w / w];
  return CursorTo(ty0 * tile_rows_, tx0 * kTileColumns) + SixelImage(scaled.data(), w, h, rgb);
}

std::string GraphicsScreen::Render(const uint8_t* frame, const uint8_t (*dac)[3], bool display_on, int width,
                                   int height) {
  if (protocol_ == GraphicsProtocol::kNone) return {};
  std::string out;
  if (width != width_ || height != height_) {
    // Another mode: the old tiles lie elsewhere, and some would stay behind.
    if (valid_ && protocol_ == GraphicsProtocol::kKitty) out = KittyDeleteAll();
    Layout(width, height);
    valid_ = false;
  }
  const size_t frame_bytes = static_cast<size_t>(width_) * static_cast<size_t>(height_);
  // Holds the frame bytes, then 256 RGB triples, then the display flag. With the display off, the
  // frame and palette stay zero, so a black picture goes out.
  std::vector<uint8_t> now(frame_bytes + kPaletteBytes + 1, 0);
  if (display_on) {
    std::memcpy(now.data(), frame, frame_bytes);
    // Widens each 6-bit DAC value to 8 bits by repeating its top bits: 63 gives 255, 32 gives 130,
    // and 0 stays 0.
    for (int i = 0; i < 256; ++i)
      for (int k = 0; k < 3; ++k)
        now[frame_bytes + static_cast<size_t>(i) * 3 + static_cast<size_t>(k)] =
            static_cast<uint8_t>((dac[i][k] << 2) | (dac[i][k] >> 4));
  }
  now.back() = display_on ? 1 : 0;
  // A palette or display change alters the colours of every tile, so all tiles are sent. sent_ is
  // read only when valid_ is set, which also means it has this layout's size.
  bool all = !valid_ || std::memcmp(now.data() + frame_bytes, sent_.data() + frame_bytes, kPaletteBytes + 1) != 0;
  // Nothing changed, so no bytes are returned.
  if (!all && now == sent_) return out;
  const uint8_t* pixels = now.data();
  const auto* rgb = reinterpret_cast<const uint8_t (*)[3]>(now.data() + frame_bytes);
  // Some sixel terminals keep only a few pictures (xterm: 16) and drop the
  // oldest: there the changed tiles go as one picture over their bounding
  // box, and every few changes the whole screen goes again.
  bool sixel = protocol_ == GraphicsProtocol::kSixel;
  // The count rises only on renders that send something.
  if (sixel && ++sixel_updates_ >= kSixelUpdatesPerScreen) all = true;
  if (all) sixel_updates_ = 0;
  // Starts with an empty box; bx1 stays -1 when no tile changed.
  int bx0 = tiles_across_, by0 = tiles_down_, bx1 = -1, by1 = -1;
  for (int ty = 0; ty < tiles_down_; ++ty)
    for (int tx = 0; tx < tiles_across_; ++tx) {
      bool changed = all;
      // Compares the tile with sent_ line by line and stops at the first difference.
      for (int y = 0; !changed && y < tile_height_; ++y) {
        size_t at = static_cast<size_t>((ty * tile_height_ + y) * width_ + tx * tile_width_);
        changed = std::memcmp(pixels + at, sent_.data() + at, static_cast<size_t>(tile_width_)) != 0;
      }
      if (!changed) continue;
      // Kitty sends each changed tile as an image of its own.
      if (!sixel) {
        out += Kitty(tx, ty, pixels, rgb);
        continue;
      }
      bx0 = std::min(bx0, tx), by0 = std::min(by0, ty), bx1 = std::max(bx1, tx), by1 = std::max(by1, ty);
    }
  if (sixel && bx1 >= 0) {
    // A box that touches the bottom row is replaced by the whole screen in display mode, which
    // also restarts the update count.
    if (by1 == tiles_down_ - 1) {
      sixel_updates_ = 0;
      out += kSixelDisplayModeOn + Sixel(0, 0, tiles_across_ - 1, tiles_down_ - 1, pixels, rgb) + kSixelDisplayModeOff;
    } else {
      out += Sixel(bx0, by0, bx1, by1, pixels, rgb);
    }
  }
  // The sent state becomes the new reference; swapping avoids copying the frame.
  sent_.swap(now);
  valid_ = true;
  return out;
}

std::string GraphicsScreen::Stop() {
  // Turns off the pixel mouse mode only when it was in use.
  std::string out = pixel_mouse_ ? "\x1b[?1016l" : "";
  if (protocol_ == GraphicsProtocol::kKitty) out += KittyDeleteAll();
  // After this, Render returns nothing until Start is called.
  protocol_ = GraphicsProtocol::kNone;
  valid_ = false;
  return out;
}

// Scales terminal pixels over the 80 x 25 cells to 640 across and kFrameHeight down; with 10-pixel
// cells, x 400 maps to 400 * 640 / 800 = 320.
void GraphicsScreen::MouseFromPixels(int px, int py, int* x, int* y) const {
  *x = px * 640 / (kTextColumns * cell_width_);
  *y = py * kFrameHeight / (kTextRows * cell_height_);
}

}  // namespace pc::terminal
