/*
 * Encodes pictures as terminal graphics commands. SixelImage writes a DCS sixel string: a colour
 * register for each index in use, then bands of six rows, with each colour's columns written as
 * run-length-coded sixel characters. KittyImage base64-encodes 24-bit pixels and splits them into
 * APC commands of at most kKittyChunk payload bytes. The first command carries the size, id and
 * cell placement.
 */
#include "graphics_encode.h"

#include <array>
#include <vector>

namespace pc::terminal {
namespace {

constexpr size_t kKittyChunk = 4096;  // the protocol's largest payload per command

void Number(int v, std::string* out) { *out += std::to_string(v); }

// A run of one sixel character, with the repeat introducer where it pays.
void Run(char c, int count, std::string* out) {
  // A repeat "!n c" takes at least three characters, so it is used from a count of four; three
  // copies cost the same as "!3c".
  if (count >= 4) {
    *out += '!';
    Number(count, out);
    *out += c;
  } else {
    out->append(static_cast<size_t>(count), c);
  }
}

std::string Base64(const uint8_t* data, size_t n) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Every 3 input bytes become 4 digits, and a short last group is padded with '=': 4 bytes give 8
  // characters ending in "==".
  out.reserve((n + 2) / 3 * 4);
  for (size_t i = 0; i < n; i += 3) {
    uint32_t v = static_cast<uint32_t>(data[i]) << 16;
    if (i + 1 < n) v |= static_cast<uint32_t>(data[i + 1]) << 8;
    if (i + 2 < n) v |= data[i + 2];
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < n ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < n ? kDigits[v & 63] : '=';
  }
  return out;
}

}  // namespace

std::string SixelImage(const uint8_t* index, int width, int height, const uint8_t (*palette)[3]) {
  std::string out = "\x1bP0;1;0q\"1;1;";
  Number(width, &out);
  out += ';';
  Number(height, &out);
  std::array<bool, 256> used{};
  // Only colours that appear get a register, which keeps the string short.
  for (int i = 0; i < width * height; ++i) used[index[i]] = true;
  for (int c = 0; c < 256; ++c) {
    if (!used[c]) continue;
    out += '#';
    Number(c, &out);
    out += ";2";
    for (int k = 0; k < 3; ++k) {
      out += ';';
      // Sixel colours are percentages: (v * 100 + 127) / 255 turns 255 into 100 and 128 into 50.
      Number((palette[c][k] * 100 + 127) / 255, &out);
    }
  }
  std::vector<uint8_t> bits(static_cast<size_t>(width));
  for (int top = 0; top < height; top += 6) {
    // The last band may have fewer than six rows; the bits for the missing rows stay 0.
    int rows = height - top < 6 ? height - top : 6;
    std::array<bool, 256> in_band{};
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < width; ++x) in_band[index[(top + y) * width + x]] = true;
    bool first = true;
    for (int c = 0; c < 256; ++c) {
      if (!in_band[c]) continue;
      for (int x = 0; x < width; ++x) {
        // Bit y is set where row top + y has colour c, and the sixel character is '?' plus those
        // bits.
        uint8_t b = 0;
        for (int y = 0; y < rows; ++y)
          if (index[(top + y) * width + x] == c) b |= static_cast<uint8_t>(1 << y);
        bits[static_cast<size_t>(x)] = b;
      }
      // Trailing empty columns need not be sent.
      int end = width;
      while (end > 0 && bits[static_cast<size_t>(end - 1)] == 0) --end;
      // '$' returns to the left edge of the band, so the next colour draws over the same six rows.
      if (!first) out += '$';
      first = false;
      out += '#';
      Number(c, &out);
      for (int x = 0; x < end;) {
        int n = 1;
        while (x + n < end && bits[static_cast<size_t>(x + n)] == bits[static_cast<size_t>(x)]) ++n;
        Run(static_cast<char>('?' + bits[static_cast<size_t>(x)]), n, &out);
        x += n;
      }
    }
    // '-' moves down to the next band, except after the last one.
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

std::string KittyImage(const uint8_t* rgb, int width, int height, uint32_t id, int columns, int rows) {
  std::string payload = Base64(rgb, static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  std::string out;
  // An empty payload still produces one command, because at starts at 0.
  for (size_t at = 0; at < payload.size() || at == 0; at += kKittyChunk) {
    // m=1 tells the terminal that more chunks follow; only the last chunk has m=0.
    bool more = at + kKittyChunk < payload.size();
    out += "\x1b_G";
    if (at == 0) {
      // Only the first chunk carries these keys: a=T transmits and shows the image, f=24 means
      // RGB, q=2 silences replies, C=1 leaves the cursor where it is, and c and r stretch the
      // picture over that many cells.
      out += "a=T,f=24,q=2,C=1,p=1,s=" + std::to_string(width) + ",v=" + std::to_string(height) +
             ",i=" + std::to_string(id) + ",c=" + std::to_string(columns) + ",r=" + std::to_string(rows) + ",";
    }
    out += more ? "m=1;" : "m=0;";
    out.append(payload, at, kKittyChunk);
    out += "\x1b\\";
    if (payload.empty()) break;
  }
  return out;
}

// d=A deletes every image and placement, with replies silenced by q=2.
std::string KittyDeleteAll() { return "\x1b_Ga=d,d=A,q=2\x1b\\"; }

}  // namespace pc::terminal
