// Mode 13h as a picture in a terminal that draws them (kitty graphics or
// sixel), for when there is no desktop for a window: over ssh, on a
// terminal of its own. The picture covers the 80x25 cells, scaled to the
// terminal's cell size; only the tiles that changed are sent again (for
// sixel as one picture over them, or the whole screen when they reach the
// bottom row).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace pc::terminal {

enum class GraphicsProtocol { kNone, kKitty, kSixel };

// Asked once when mode 13h first needs showing: the kitty graphics query,
// the cell size in pixels, whether SGR-pixel mouse reports are known, and
// the primary attributes (sixel is attribute 4), which every terminal
// answers last.
inline constexpr char kGraphicsQuery[] =
    "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\"
    "\x1b[16t"
    "\x1b[?1016$p"
    "\x1b[c";

struct GraphicsReplies {
  bool kitty = false;
  bool sixel = false;
  bool pixel_mouse = false;
  int cell_width = 0, cell_height = 0;
  bool done = false;  // the primary attributes came
};

// Takes the replies to kGraphicsQuery out of `input`, leaving every other
// byte (keys typed meanwhile) where it was.
void TakeGraphicsReplies(std::string* input, GraphicsReplies* replies);

// Sends kGraphicsQuery and reads the replies for at most `timeout_ms`;
// bytes that are not replies (keys typed meanwhile) go to `input`.
GraphicsReplies QueryGraphics(int in_fd, int out_fd, int timeout_ms, std::string* input);

// `forced` (the VXKIT_GRAPHICS setting: "kitty", "sixel" or "none") wins
// over what the terminal said.
GraphicsProtocol ChooseProtocol(const char* forced, const GraphicsReplies& replies);

class GraphicsScreen {
 public:
  // A tile covers 4 cells across and the fewest rows whose height is whole
  // pixels: one row of 8 pixels in mode 13h, of 16 at 640x400, five rows
  // (96 pixels) at 640x480.
  static constexpr int kTileColumns = 4;

  void Start(GraphicsProtocol protocol, int cell_width, int cell_height, bool pixel_mouse);
  GraphicsProtocol protocol() const { return protocol_; }
  // The bytes that bring the terminal's picture up to date (empty when
  // nothing changed). `frame` is width x height colour indexes (mode 13h's
  // 320x200 or an SVGA frame up to 640x480), `dac` 6-bit. A new size sends
  // the whole picture again.
  std::string Render(const uint8_t* frame, const uint8_t (*dac)[3], bool display_on, int width = 320,
                     int height = 200);
  // Removes the picture and the pixel mouse reports.
  std::string Stop();
  bool pixel_mouse() const { return pixel_mouse_; }
  void Invalidate() { valid_ = false; }
  // A mouse report (0-based pixels of the terminal) on the driver's 640x200.
  void MouseFromPixels(int px, int py, int* x, int* y) const;

 private:
  void Layout(int width, int height);
  std::string Kitty(int tx, int ty, const uint8_t* frame, const uint8_t (*rgb)[3]) const;
  std::string Sixel(int tx0, int ty0, int tx1, int ty1, const uint8_t* frame, const uint8_t (*rgb)[3]) const;
  // The frame's size and its tiles.
  int width_ = 320, height_ = 200;
  int tile_width_ = 16, tile_height_ = 8, tile_rows_ = 1, tiles_across_ = 20, tiles_down_ = 25;
  GraphicsProtocol protocol_ = GraphicsProtocol::kNone;
  int cell_width_ = 8, cell_height_ = 16;
  bool pixel_mouse_ = false;
  bool valid_ = false;
  int sixel_updates_ = 0;
  std::vector<uint8_t> sent_;  // frame, palette and display flag last sent
};

}  // namespace pc::terminal
