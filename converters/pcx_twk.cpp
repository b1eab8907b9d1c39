/*
 * Turns a PCX picture into TWK or ICN through steps that share one InputBuffer: the window is read
 * from the header and checked, then the head, the palette (TWK only) and the rows are written to
 * an Output. The order matters, since CopyPalette and ReadPcxLineBytes seek away and leave the
 * input at 128, where the rows start. PcxToTwk and PcxToIcn run the steps in memory, where every
 * write returns kOk. RunTesela runs them from a DOS file into a staged file that is abandoned on a
 * failed write and committed last.
 */
#include "pcx_twk.h"

#include <algorithm>
#include <cstring>

#include "pc/bytes.h"
#include "pc/out.h"

namespace converters {
namespace {

// The four bytes skipped before Xmin.
constexpr size_t kWindowOffset = 4;

// The low byte is read in its own statement first, because the order of two Next calls inside one
// expression would be unspecified.
uint16_t Next16(InputBuffer& in) {
  uint8_t lo = in.Next();
  return static_cast<uint16_t>(lo | (in.Next() << 8));
}

// Wraps as 16 bits: Xmin 0 and Xmax 319 give 320, Xmin 10 and Xmax 5 give 65532, and Xmin 0 with
// Xmax 65535 gives 0.
int Extent(uint16_t min, uint16_t max) {
  return static_cast<uint16_t>(max - min + 1);
}

}  // namespace

PcxWindow ReadPcxWindow(InputBuffer& in) {
  in.Seek(0);
  for (size_t i = 0; i < kWindowOffset; ++i) in.Next();
  uint16_t xmin = Next16(in), ymin = Next16(in), xmax = Next16(in), ymax = Next16(in);
  return {Extent(xmin, xmax), Extent(ymin, ymax)};
}

TeselaError CheckPcxWindow(const PcxWindow& window) {
  if (window.width % 4 != 0) return kTeselaWidthNotMultipleOf4;
  if (window.width > kMaxTwkWidth || window.height > kMaxTwkHeight) return kTeselaTooBig;
  return kTeselaOk;
}

// Bytes below 192 are single pixels; a byte of 192 or more repeats the byte after it (b - 192)
// times, so C3 05 gives 5, 5, 5. A run longer than the rest of the row stays in pending_ for the
// next call, and a byte of exactly 192 only uses up its value byte.
void PcxRowDecoder::DecodeRow(InputBuffer& in, uint8_t* row, size_t width) {
  size_t filled = 0;
  while (filled < width) {
    if (pending_ > 0) {
      size_t n = std::min(pending_, width - filled);
      std::memset(row + filled, value_, n);
      filled += n;
      pending_ -= n;
      continue;
    }
    uint8_t b = in.Next();
    if (b < kPcxRunMark) {
      row[filled++] = b;
    } else {
      pending_ = static_cast<size_t>(b - kPcxRunMark);
      value_ = in.Next();
    }
  }
}

// For width 8 (quarter 2) the output is columns 0, 4, 1, 5, 2, 6, 3, 7; the layout needs a width
// that is a multiple of 4, which CheckPcxWindow requires.
void ToPlaneOrder(const uint8_t* row, uint8_t* out, size_t width) {
  size_t quarter = width / 4;
  for (size_t x = 0; x < width; ++x) out[(x % 4) * quarter + x / 4] = row[x];
}

int WriteTwkHead(Output& out, const PcxWindow& window) {
  uint8_t head[kTwkHeadSize];
  head[0] = kTwkFormat;
  pc::PutU16(head + 1, static_cast<uint16_t>(window.width));
  pc::PutU16(head + 3, static_cast<uint16_t>(window.height));
  return out.Write(head, sizeof head);
}

int CopyPalette(InputBuffer& in, Output& out) {
  // A file shorter than a palette is taken as if zeros stood before it.
  int64_t start = in.size() - static_cast<int64_t>(kPaletteSize);
  // For a 500-byte file, start is -268: entries 0-267 stay 0 and the 500 bytes fill entries
  // 268-767. The shift maps 0-255 to 0-63.
  uint8_t palette[kPaletteSize] = {};
  in.Seek(std::max<int64_t>(start, 0));
  for (size_t i = 0; i < kPaletteSize; ++i)
    if (start + static_cast<int64_t>(i) >= 0) palette[i] = in.Next() >> 2;
  // Rows follow the header, so the input goes back to 128 for ConvertRows.
  in.Seek(kPcxHeaderSize);
  return out.Write(palette, sizeof palette);
}

int ConvertRows(InputBuffer& in, Output& out, const PcxWindow& window) {
  uint8_t row[kMaxTwkWidth];
  uint8_t planes[kMaxTwkWidth];
  // The clamp keeps decoding within the 640-byte row buffers. Rows are not counted against the
  // input: past its end they decode as zeros.
  size_t width = static_cast<size_t>(std::clamp(window.width, 0, kMaxTwkWidth));
  PcxRowDecoder decoder;
  for (int y = 0; y < window.height; ++y) {
    decoder.DecodeRow(in, row, width);
    ToPlaneOrder(row, planes, width);
    int err = out.Write(planes, width);
    if (err != pc::dos::kOk) return err;
  }
  return pc::dos::kOk;
}

TeselaError CheckIconWindow(const PcxWindow& window) {
  if (window.width < 1 || window.width > kMaxIconWidth || window.height < 1 || window.height > kMaxIconHeight)
    return kTeselaIconSize;
  return kTeselaOk;
}

// With width 319, a BytesPerLine of 320 gives 320, while 0 or 700 gives 319.
size_t ReadPcxLineBytes(InputBuffer& in, int width) {
  in.Seek(kPcxLineBytesOffset);
  int bytes = Next16(in);
  in.Seek(kPcxHeaderSize);
  return static_cast<size_t>(bytes >= width && bytes <= kMaxTwkWidth ? bytes : width);
}

int WriteIcnHead(Output& out, const PcxWindow& window) {
  uint8_t head[kIcnHeadSize] = {'I', 'C', 'N'};
  pc::PutU16(head + 3, static_cast<uint16_t>(window.width));
  pc::PutU16(head + 5, static_cast<uint16_t>(window.height));
  return out.Write(head, sizeof head);
}

// Each row decodes `coded` bytes so the decoder stays in step with padded rows, and only `width`
// bytes are written: with width 319 and 320 coded, the pad byte is dropped.
int ConvertIconRows(InputBuffer& in, Output& out, const PcxWindow& window, size_t line_bytes) {
  uint8_t row[kMaxTwkWidth];
  size_t coded = std::min<size_t>(line_bytes, kMaxTwkWidth);
  size_t width = std::min<size_t>(static_cast<size_t>(std::max(window.width, 0)), coded);
  PcxRowDecoder decoder;
  for (int y = 0; y < window.height; ++y) {
    // Past the end of the input every byte reads as 0, a pixel of colour 0.
    if (in.at_end() && !decoder.RunPending())
      std::memset(row, 0, coded);
    else
      decoder.DecodeRow(in, row, coded);
    int err = out.Write(row, width);
    if (err != pc::dos::kOk) return err;
  }
  return pc::dos::kOk;
}

// A rejected window leaves icn empty. Init and the writes go to memory, so their results are not
// checked.
TeselaError PcxToIcn(const uint8_t* pcx, size_t size, std::vector<uint8_t>* icn) {
  icn->clear();
  InputBuffer in(pcx, size);
  in.Init();
  PcxWindow window = ReadPcxWindow(in);
  TeselaError check = CheckIconWindow(window);
  if (check != kTeselaOk) return check;
  size_t line_bytes = ReadPcxLineBytes(in, window.width);
  Output out{nullptr, icn};
  WriteIcnHead(out, window);
  ConvertIconRows(in, out, window, line_bytes);
  return kTeselaOk;
}

TeselaError PcxToTwk(const uint8_t* pcx, size_t size, std::vector<uint8_t>* twk) {
  twk->clear();
  InputBuffer in(pcx, size);
  in.Init();
  PcxWindow window = ReadPcxWindow(in);
  TeselaError check = CheckPcxWindow(window);
  if (check != kTeselaOk) return check;
  Output out{nullptr, twk};
  WriteTwkHead(out, window);
  CopyPalette(in, out);
  ConvertRows(in, out, window);
  return kTeselaOk;
}

namespace {

// Indexed by TeselaError value, so the entries must keep the enum's order; entry 0 belongs to
// kTeselaOk.
constexpr const char* kMessages[] = {
    "",
    "Fichero no se encuentra.",
    "El ancho del gr\xA0""fico ha de ser m\xA3ltiplo de 4",
    "Gr\xA0""fico demasiado grande.",
    "Disco protegido o lleno.",
    "Un icono ha de medir de 1x1 a 320x200 puntos.",
};

// mid_line first ends the "Convirtiendo..." line. The error number is also the exit code.
int Fail(TeselaError error, bool mid_line) {
  if (mid_line) pc::OutLine("");
  pc::Out("Error: ");
  pc::OutLine(kMessages[error]);
  return error;
}

}  // namespace

int RunTesela(const std::vector<std::string>& args) {
  pc::OutLine("TESELA 1.0, Conversor de PCX a TWK de VXR");
  pc::OutLine("");
  // "/I" anywhere on the line asks for an icon instead of a picture.
  bool icon = false;
  std::vector<std::string> names;
  for (const std::string& a : args) {
    // Only the first /I is the option; a second one counts as a name, so the count is not 1 and
    // the syntax is shown.
    if (!icon && (a == "/I" || a == "/i"))
      icon = true;
    else
      names.push_back(a);
  }
  if (names.size() != 1) {
    pc::OutLine("SINTAXIS: TESELA <Fichero>[.PCX]");
    pc::OutLine("          TESELA /I <Fichero>[.PCX]   (icono ICN)");
    pc::OutLine("");
    return 0;
  }
  std::string in_name = pc::dos::WithDefaultExtension(names[0], "PCX");
  std::string out_name = pc::dos::OutputName(in_name, icon ? "ICN" : "TWK");

  pc::dos::File file;
  if (pc::dos::Open(in_name, pc::dos::Access::kRead, &file) != pc::dos::kOk)
    return Fail(kTeselaNotFound, false);
  InputBuffer in(&file);
  pc::dos::Check(in.Init());
  PcxWindow window = ReadPcxWindow(in);
  TeselaError check = icon ? CheckIconWindow(window) : CheckPcxWindow(window);
  if (check != kTeselaOk) return Fail(check, false);
  // TWK rows are decoded at the window width, so line_bytes is needed only for icons.
  size_t line_bytes = icon ? ReadPcxLineBytes(in, window.width) : 0;

  pc::dos::StagedFile staged;
  if (staged.Create(out_name) != pc::dos::kOk) return Fail(kTeselaDiskFull, false);
  Output out{&staged.file(), nullptr};
  int head = icon ? WriteIcnHead(out, window) : WriteTwkHead(out, window);
  // The palette is copied only for TWK pictures.
  if (head != pc::dos::kOk || (!icon && CopyPalette(in, out) != pc::dos::kOk)) {
    staged.Abandon();
    return Fail(kTeselaDiskFull, false);
  }
  pc::Out("Convirtiendo...");
  int rows = icon ? ConvertIconRows(in, out, window, line_bytes) : ConvertRows(in, out, window);
  if (rows != pc::dos::kOk) {
    staged.Abandon();
    return Fail(kTeselaDiskFull, true);
  }
  // Next returns zeros after a read error, so the error is only looked at once all rows are
  // written; the staged output is then abandoned.
  if (in.error() != pc::dos::kOk) {
    staged.Abandon();
    pc::OutLine("");
    pc::dos::RunError(in.error());
  }
  if (staged.Commit() != pc::dos::kOk) return Fail(kTeselaDiskFull, true);
  pc::OutLine("OK.");
  return 0;
}

}  // namespace converters
