/*
 * Decodes FLI animation frames onto a 320x200 palette screen. ReadFliHeader checks the 128-byte
 * header. PlayFliFrame is then called once per frame with a cursor that starts past the header,
 * and each whole frame moves the cursor on. Each chunk goes by type to a decoder that reads only
 * that chunk's bytes through a bounds-checked Bytes cursor. A read past a chunk, frame or file end
 * stops with a Spanish reason, leaving what was already drawn.
 */
#include "fli.h"

#include <algorithm>

#include "pc/bytes.h"

namespace rt {
namespace {

constexpr uint16_t kFrameType = 0xF1FA;
// A frame header holds a 32-bit size, the frame type word at +4 and a chunk count at +6. A chunk
// header holds a 32-bit size and a 16-bit type at +4.
constexpr size_t kFrameHeadSize = 16, kChunkHeadSize = 6;
enum : uint16_t { kColor64 = 11, kLc = 12, kBlack = 13, kBrun = 15, kCopy = 16 };

// A cursor over one chunk's data: every read is checked against its end.
class Bytes {
 public:
  Bytes(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool U8(uint8_t* v) {
    if (at_ + 1 > n_) return false;
    *v = p_[at_++];
    return true;
  }
  bool U16(uint16_t* v) {
    if (at_ + 2 > n_) return false;
    *v = pc::GetU16(p_ + at_);
    at_ += 2;
    return true;
  }
  const uint8_t* Take(size_t k) {
    // Written as k > n_ - at_ so a huge k cannot wrap the sum; at_ never passes n_, so the
    // subtraction cannot wrap either.
    if (k > n_ - at_) return nullptr;
    const uint8_t* r = p_ + at_;
    at_ += k;
    return r;
  }

 private:
  const uint8_t* p_;
  size_t n_, at_ = 0;
};

// Palette packets: each skips `skip` entries, then sets `count` three-byte colours, with 0 meaning
// 256, and each component is masked to 0-63. E.g. skip 16, count 2 writes palette bytes 48-53 and
// leaves index at 18.
bool Color64(Bytes b, FliScreen* s) {
  uint16_t packets;
  if (!b.U16(&packets)) return false;
  int index = 0;
  for (int i = 0; i < packets; ++i) {
    uint8_t skip, count;
    if (!b.U8(&skip) || !b.U8(&count)) return false;
    index += skip;
    int n = count == 0 ? 256 : count;
    const uint8_t* rgb = b.Take(static_cast<size_t>(n) * 3);
    if (rgb == nullptr || index + n > 256) return false;
    for (int k = 0; k < n * 3; ++k) s->palette[index * 3 + k] = rgb[k] & 0x3F;
    index += n;
  }
  return true;
}

// Byte-run packing of a whole screen, line by line: a signed count n >= 0 repeats the next byte n
// times, and n < 0 copies the next -n bytes. E.g. 05 07 fills five pixels with colour 7, and FD
// copies three bytes.
bool Brun(Bytes b, FliScreen* s) {
  for (int y = 0; y < kFliHeight; ++y) {
    uint8_t ignored;  // the packet count: 255 lines would overflow it, so run by width
    if (!b.U8(&ignored)) return false;
    uint8_t* line = s->pixels.data() + y * kFliWidth;
    for (int x = 0; x < kFliWidth;) {
      uint8_t c;
      if (!b.U8(&c)) return false;
      int n = static_cast<int8_t>(c);
      if (n >= 0) {
        uint8_t v;
        if (!b.U8(&v) || x + n > kFliWidth) return false;
        std::fill_n(line + x, n, v);
        x += n;
      } else {
        const uint8_t* src = b.Take(static_cast<size_t>(-n));
        if (src == nullptr || x - n > kFliWidth) return false;
        std::copy_n(src, -n, line + x);
        x -= n;
      }
    }
  }
  return true;
}

// Line delta: from line `first`, each line has packets of a column skip and a signed count. The
// signs are the opposite of Brun's: n >= 0 copies n bytes, and n < 0 repeats one byte -n times.
// Pixels not touched keep the previous frame.
bool Lc(Bytes b, FliScreen* s) {
  uint16_t first, lines;
  if (!b.U16(&first) || !b.U16(&lines)) return false;
  // Both words promote to int, so the sum cannot wrap before the check.
  if (first + lines > kFliHeight) return false;
  for (int y = first; y < first + lines; ++y) {
    uint8_t packets;
    if (!b.U8(&packets)) return false;
    uint8_t* line = s->pixels.data() + y * kFliWidth;
    int x = 0;
    for (int i = 0; i < packets; ++i) {
      uint8_t skip, c;
      if (!b.U8(&skip) || !b.U8(&c)) return false;
      x += skip;
      int n = static_cast<int8_t>(c);
      if (n >= 0) {
        const uint8_t* src = b.Take(static_cast<size_t>(n));
        if (src == nullptr || x + n > kFliWidth) return false;
        std::copy_n(src, n, line + x);
        x += n;
      } else {
        uint8_t v;
        if (!b.U8(&v) || x - n > kFliWidth) return false;
        std::fill_n(line + x, -n, v);
        x -= n;
      }
    }
  }
  return true;
}

bool Chunk(uint16_t type, Bytes b, FliScreen* s) {
  switch (type) {
    case kColor64: return Color64(b, s);
    case kLc: return Lc(b, s);
    case kBrun: return Brun(b, s);
    case kBlack: s->pixels.fill(0); return true;
    case kCopy: {
      const uint8_t* src = b.Take(s->pixels.size());
      if (src == nullptr) return false;
      std::copy_n(src, s->pixels.size(), s->pixels.begin());
      return true;
    }
    default: return true;  // other chunk kinds carry nothing for this screen
  }
}

}  // namespace

// Only a type word with the kit's mark is played; two other type words get a message of their own.
// The size is checked only after the type, and a header with no frames is refused.
std::string ReadFliHeader(const uint8_t* data, size_t size, FliHeader* out) {
  if (size < kFliHeaderSize) return "animaci\xA2n FLI incompleta";
  uint16_t type = pc::GetU16(data + 4);
  if (type == kFliType || type == 0xAF12)
    return "animaci\xA2n FLI sin la marca del kit (pase por FLI Break)";
  if (type != kFliKitType) return "no es una animaci\xA2n FLI";
  uint16_t w = pc::GetU16(data + 8), h = pc::GetU16(data + 10);
  if (w != kFliWidth || h != kFliHeight)
    return "animaci\xA2n de " + std::to_string(w) + "x" + std::to_string(h) + ": s\xA2lo se muestran de 320x200";
  out->frames = pc::GetU16(data + 6);
  out->speed = pc::GetU16(data + 16);
  if (out->frames == 0) return "animaci\xA2n sin fotogramas";
  return "";
}

// Speed is in seventieths of a second, at least 1: speed 5 gives 5000/70 = 71 ms, and speed 0
// gives 14 ms.
int FliFrameMs(const FliHeader& h) { return std::max<int>(h.speed, 1) * 1000 / 70; }

std::string PlayFliFrame(const uint8_t* data, size_t size, int f, size_t* frame_at, FliScreen* screen) {
  size_t at = *frame_at;
  const std::string where = "fotograma " + std::to_string(f + 1) + ": ";
  if (size - at < kFrameHeadSize) return where + "m\xA0s all\xA0 del final del fichero";
  uint32_t frame_size = pc::GetU32(data + at);
  if (frame_size < kFrameHeadSize || frame_size > size - at)
    return where + "m\xA0s largo que el fichero";
  if (pc::GetU16(data + at + 4) != kFrameType) return where + "no es un fotograma FLI";
  uint16_t chunks = pc::GetU16(data + at + 6);
  size_t c = at + kFrameHeadSize, end = at + frame_size;
  for (int k = 0; k < chunks; ++k) {
    if (end - c < kChunkHeadSize) return where + "bloque m\xA0s all\xA0 del fotograma";
    uint32_t chunk_size = pc::GetU32(data + c);
    // A chunk's size includes its 6-byte header and must lie within the frame; the decoder sees
    // only the bytes after the header.
    if (chunk_size < kChunkHeadSize || chunk_size > end - c) return where + "bloque m\xA0s largo que el fotograma";
    if (!Chunk(pc::GetU16(data + c + 4), Bytes(data + c + kChunkHeadSize, chunk_size - kChunkHeadSize), screen))
      return where + "datos da\xA4" "ados";
    c += chunk_size;
  }
  *frame_at = end;
  return "";
}

}  // namespace rt
