// Video modes and the VGA's standard palettes.
#include <cstring>

#include "machine_state.h"

namespace pc::internal {
namespace {

// The attribute controller's palette registers after a text mode set: the
// 16 text colours point at these DAC entries.
constexpr uint8_t kTextPalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// The 64 EGA colours (bits: 5 r, 4 g, 3 b at one third; 2 R, 1 G, 0 B at two
// thirds), which a text mode loads into the first 64 DAC entries.
void LoadEgaPalette(MachineState* m) {
  for (int i = 0; i < 64; ++i) {
    int r = ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21;
    int g = ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21;
    int b = (i & 1) * 42 + ((i >> 3) & 1) * 21;
    m->dac[i][0] = static_cast<uint8_t>(r);
    m->dac[i][1] = static_cast<uint8_t>(g);
    m->dac[i][2] = static_cast<uint8_t>(b);
  }
}

void Put(MachineState* m, int index, int r, int g, int b) {
  m->dac[index][0] = static_cast<uint8_t>(r);
  m->dac[index][1] = static_cast<uint8_t>(g);
  m->dac[index][2] = static_cast<uint8_t>(b);
}

// Mode 13h's default palette: the 16 text colours, 16 greys, then nine runs
// of 24 hues (three brightnesses, each at three saturations), then black.
void LoadVgaPalette(MachineState* m) {
  static constexpr uint8_t kCga[16][3] = {
      {0, 0, 0},   {0, 0, 42},  {0, 42, 0},  {0, 42, 42},  {42, 0, 0},  {42, 0, 42},
      {42, 21, 0}, {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
      {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i) Put(m, i, kCga[i][0], kCga[i][1], kCga[i][2]);
  static constexpr uint8_t kGrey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  for (int i = 0; i < 16; ++i) Put(m, 16 + i, kGrey[i], kGrey[i], kGrey[i]);
  static constexpr uint8_t kLevels[9][5] = {
      {0, 16, 31, 47, 63},  {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
      {0, 7, 14, 21, 28},   {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
      {0, 4, 8, 12, 16},    {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  // The hue wheel as steps of (r, g, b) level indexes: blue to magenta to red
  // to yellow to green to cyan and back towards blue.
  int index = 32;
  for (const auto& lv : kLevels) {
    int r = 0, g = 0, b = 4;
    auto emit = [&] { Put(m, index++, lv[r], lv[g], lv[b]); };
    for (r = 0; r < 4; ++r) emit();  // r rises
    for (r = 4, b = 4; b > 0; --b) emit();  // b falls
    for (b = 0, g = 0; g < 4; ++g) emit();  // g rises
    for (g = 4, r = 4; r > 0; --r) emit();  // r falls
    for (r = 0, b = 0; b < 4; ++b) emit();  // b rises
    for (b = 4, g = 4; g > 0; --g) emit();  // g falls
  }
  for (; index < 256; ++index) Put(m, index, 0, 0, 0);
}

}  // namespace

void ResetVideo(MachineState* m, int mode, int width, int height) {
  if (mode == 0x13) width = kFrameWidth, height = kFrameHeight;
  bool graphics = width > 0 && height > 0;
  m->frame_width.store(static_cast<uint32_t>(graphics ? width : 0));
  m->frame_height.store(static_cast<uint32_t>(graphics ? height : 0));
  m->video_mode.store(static_cast<uint32_t>(mode));
  m->border.store(0);
  std::memset(m->dac, 0, sizeof m->dac);
  if (graphics) {
    std::memset(m->frame, 0, sizeof m->frame);
    LoadVgaPalette(m);
  } else {
    for (int i = 0; i < kTextColumns * kTextRows; ++i) {
      m->text[i * 2] = ' ';
      m->text[i * 2 + 1] = 0x07;
    }
    LoadEgaPalette(m);
    m->font_standard.store(1);
    std::memset(m->font, 0, sizeof m->font);
  }
  m->cursor_row.store(0);
  m->cursor_column.store(0);
  m->cursor_shape.store(0x0607);
  m->display_on.store(1);
}

void BorderRgb(const MachineState* m, uint8_t rgb[3]) {
  uint32_t b = m->border.load();
  if (m->frame_width.load() != 0) {
    const uint8_t* c = m->dac[b & 0xFF];
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>((c[i] << 2) | (c[i] >> 4));
  } else {
    TextColourRgb(m, static_cast<int>(b & 15), rgb);
  }
}

void TextColourRgb(const MachineState* m, int colour, uint8_t rgb[3]) {
  const uint8_t* c = m->dac[kTextPalette[colour & 15]];
  for (int i = 0; i < 3; ++i) rgb[i] = static_cast<uint8_t>((c[i] << 2) | (c[i] >> 4));
}

}  // namespace pc::internal

namespace pc {
namespace {

// The virtual adapter takes every row VIDSEL lists (VIDSEL's row 0, the
// default, is the VESA 640x400 mode), each at the size that adapter gave
// that mode; any other pair is refused, as an adapter without it would.
struct SvgaMode {
  uint16_t function, mode;
  int width, height;
};
constexpr SvgaMode kSvgaModes[] = {
    {kModeSetVesa, 0x100, 640, 400},    // VESA 640x400, Cirrus
    {kModeSetVesa, 0x101, 640, 480},    // VESA 640x480
    {kModeSetVesa, 0x201, 640, 480},    // S3
    {kModeSetVideo7, 0x66, 640, 400},   // Video Seven, HeadLand
    {kModeSetEverex, 0x14, 640, 400},   // Everex
    {kModeSetBios, 0x25, 640, 480},     // Realtek
    {kModeSetBios, 0x2D, 640, 400},     // Primus
    {kModeSetBios, 0x2E, 640, 480},     // Tseng ET-3000, Genoa
    {kModeSetBios, 0x2F, 640, 400},     // Tseng ET-4000
    {kModeSetBios, 0x32, 640, 480},     // Compaq QVision
    {kModeSetBios, 0x53, 640, 480},     // Oak
    {kModeSetBios, 0x5C, 640, 400},     // Trident, Zymos
    {kModeSetBios, 0x5E, 640, 400},     // Paradise, Acumos, NCR
    {kModeSetBios, 0x60, 640, 400},     // Ahead
    {kModeSetBios, 0x61, 640, 400},     // ATI
    {kModeSetBios, 0x78, 640, 400},     // Chips & Technologies
};

}  // namespace

bool SvgaModeSize(uint16_t mode, uint16_t function, int* width, int* height) {
  for (const SvgaMode& s : kSvgaModes)
    if (s.function == function && s.mode == mode) {
      *width = s.width;
      *height = s.height;
      return true;
    }
  return false;
}

}  // namespace pc
