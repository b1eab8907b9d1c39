/*
 * Turns the first block of a VOC file into an SFX effect. VocToSfx reads the block's 24-bit length
 * and its time constant from fixed offsets. It limits the sample count to the bytes present and
 * refuses more than the SFX maximum. It then writes the padded mark, the count, the time constant
 * and the samples. RunRuidos picks the file names, reads just enough of the VOC, maps each result
 * to a message and replaces the output file.
 */
#include "voc_sfx.h"

#include <algorithm>

#include "pc/bytes.h"
#include "pc/dos.h"
#include "pc/out.h"

namespace soundconv {
namespace {

constexpr char kSfxMark[] = "SFX File - VX Soft.\r\n\x1A";  // then two zero bytes
constexpr size_t kSfxMarkSize = 24;

}  // namespace

VocResult VocToSfx(const uint8_t* voc, size_t size, std::vector<uint8_t>* sfx) {
  sfx->clear();
  // Offsets 27 to 30 must all be present, so a file of 30 bytes or fewer lacks at least the time
  // constant.
  if (size <= kVocTimeConstantOffset) return VocResult::kTooShort;
  pc::ByteReader in(voc, size);
  in.Skip(kVocLengthOffset);
  // The length is three little-endian bytes.
  uint32_t length = in.U8();
  length |= static_cast<uint32_t>(in.U8()) << 8;
  length |= static_cast<uint32_t>(in.U8()) << 16;
  uint8_t time_constant = in.U8();
  if (length >= kVocBlockOverhead && length - kVocBlockOverhead > kMaxSfxSamples)
    return VocResult::kTooLong;
  // A block shorter than its own overhead holds no samples; one that runs
  // past the end of the file gives the samples there are.
  size_t wanted = length >= kVocBlockOverhead ? length - kVocBlockOverhead : 0;
  size_t present = size > kVocSamplesOffset ? size - kVocSamplesOffset : 0;
  size_t n = std::min(wanted, present);

  pc::ByteWriter out;
  out.Bytes(kSfxMark, sizeof kSfxMark - 1);
  // Zeros pad the mark to 24 bytes, where the sample count begins.
  out.Fill(0, kSfxMarkSize - (sizeof kSfxMark - 1));
  out.U16(static_cast<uint16_t>(n));
  out.U8(time_constant);
  out.Bytes(voc + kVocSamplesOffset, n);
  *sfx = std::move(out.bytes());
  return VocResult::kConverted;
}

int RunRuidos(const std::vector<std::string>& args) {
  pc::OutLine("RUIDOS 1.0");
  pc::OutLine("");
  if (args.empty()) {
    pc::OutLine("SINTAXIS:  RUIDOS Entrada[.VOC] [Salida[.SFX]]");
    pc::OutLine("");
    pc::OutLine("Si el fichero de salida no es especificado se supondr\xA0 uno de igual");
    pc::OutLine("nombre pero con extensi\xA2n SFX.");
    return 0;
  }
  std::string in_name = pc::dos::WithDefaultExtension(args[0], "VOC");
  std::string out_name = args.size() >= 2 ? pc::dos::WithDefaultExtension(args[1], "SFX")
                                          : pc::dos::OutputName(in_name, "SFX");
  pc::dos::File file;
  if (pc::dos::Open(in_name, pc::dos::Access::kRead, &file) != pc::dos::kOk) {
    pc::OutLine("Fichero no se encuentra.");
    return 1;
  }
  pc::OutLine("Transformando...");
  // Reading at most kVocBytesNeeded bytes is enough: a longer block is refused as too long anyway,
  // and nothing past the samples is examined.
  std::vector<uint8_t> voc(kVocBytesNeeded);
  size_t got = 0;
  pc::dos::Check(file.Read(voc.data(), voc.size(), &got));
  file.Close();

  std::vector<uint8_t> sfx;
  VocResult result = VocToSfx(voc.data(), got, &sfx);
  if (result == VocResult::kTooLong) {
    pc::OutLine("Error : Fichero VOC demasiado grande.");
    return 1;
  }
  if (result == VocResult::kTooShort) {
    pc::OutLine("Error : Fichero VOC demasiado corto.");
    return 1;
  }
  pc::dos::Check(pc::dos::ReplaceFile(out_name, sfx));
  pc::OutLine("Fichero ha sido transformado.");
  return 0;
}

}  // namespace soundconv
