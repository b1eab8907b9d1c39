// PCX pictures (one 8-bit plane, 256-colour palette in the last 768 bytes) to
// TWK pictures for the unchained VGA modes.
//
// Of the 128-byte PCX header only the window is read: Xmin (4), Ymin (6),
// Xmax (8), Ymax (10), 16-bit little-endian. Pixel rows start at offset 128.
//
// TWK file, little-endian:
//   0    1        format byte 1
//   1    2        width W
//   3    2        height H
//   5    768      palette, 256 x (red, green, blue) each 0-63
//   773  W x H    rows top to bottom, each in plane order: columns 0, 4, 8, ...
//                 then 1, 5, 9, ..., then 2, 6, ..., then 3, 7, ...
//
// With /I the same PCX becomes an icon as the runtime draws it (ICN file,
// little-endian):
//   0    3        "ICN"
//   3    2        width W, 1-320
//   5    2        height H, 1-200
//   7    W x H    colour numbers of the screen's palette, rows top to bottom,
//                 left to right; colour 0 is transparent
// An icon has no palette of its own: it is drawn in the picture's.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_stream.h"

namespace converters {

constexpr size_t kPcxHeaderSize = 128;
constexpr size_t kPaletteSize = 768;
constexpr size_t kTwkHeadSize = 5;
constexpr int kMaxTwkWidth = 640;
constexpr int kMaxTwkHeight = 400;
constexpr uint8_t kTwkFormat = 1;
constexpr uint8_t kPcxRunMark = 192;

enum TeselaError : int {
  kTeselaOk = 0,
  kTeselaNotFound = 1,
  kTeselaWidthNotMultipleOf4 = 2,
  kTeselaTooBig = 3,
  kTeselaDiskFull = 4,
  kTeselaIconSize = 5,
};

constexpr size_t kIcnHeadSize = 7;
constexpr int kMaxIconWidth = 320;
constexpr int kMaxIconHeight = 200;
constexpr size_t kPcxLineBytesOffset = 66;

// Width and height from the window, in 16-bit arithmetic as the header holds
// them (a window with Xmax below Xmin wraps to a large width).
struct PcxWindow {
  int width = 0;
  int height = 0;
};

PcxWindow ReadPcxWindow(InputBuffer& in);
// The multiple-of-4 test comes before the size test.
TeselaError CheckPcxWindow(const PcxWindow& window);

// Decodes the run-length code one row at a time. A run that crosses the end of
// a row goes on at the start of the next one, in step with the encoded stream.
class PcxRowDecoder {
 public:
  void DecodeRow(InputBuffer& in, uint8_t* row, size_t width);
  bool RunPending() const { return pending_ > 0; }

 private:
  size_t pending_ = 0;
  uint8_t value_ = 0;
};

// Byte (x mod 4) * (W / 4) + (x div 4) of `out` takes the pixel of column x.
void ToPlaneOrder(const uint8_t* row, uint8_t* out, size_t width);

// Steps of the conversion; each returns a DOS error of the output.
int WriteTwkHead(Output& out, const PcxWindow& window);
// The last 768 bytes of the input shifted right by 2. Leaves the input at 128.
int CopyPalette(InputBuffer& in, Output& out);
int ConvertRows(InputBuffer& in, Output& out, const PcxWindow& window);

// Icons: any width (no plane order), 1-320 x 1-200.
TeselaError CheckIconWindow(const PcxWindow& window);
// Bytes coded per row: the header's BytesPerLine when it lies between the
// width and 640 (writers pad odd rows to an even count), else the width.
// Leaves the input at 128.
size_t ReadPcxLineBytes(InputBuffer& in, int width);
int WriteIcnHead(Output& out, const PcxWindow& window);
// Rows of `line_bytes` decoded, the first `window.width` of each kept.
int ConvertIconRows(InputBuffer& in, Output& out, const PcxWindow& window, size_t line_bytes);
TeselaError PcxToIcn(const uint8_t* pcx, size_t size, std::vector<uint8_t>* icn);

// The whole picture, in memory (tests, fuzzing). Returns the TESELA error.
TeselaError PcxToTwk(const uint8_t* pcx, size_t size, std::vector<uint8_t>* twk);

// The program: command-line words in, exit code out.
int RunTesela(const std::vector<std::string>& args);

}  // namespace converters
