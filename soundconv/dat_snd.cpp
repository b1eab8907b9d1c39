/*
 * Converts Melody Maker DAT melodies into SND records as a stream. DatReader is fed raw pieces,
 * skips the header and parses space-ended decimal numbers. It turns each frequency and duration
 * pair into a record in its byte buffer. RunMelotra reads the file in fixed pieces and creates the
 * staged output only once the reader has seen numbers. It drains the buffer to that output after
 * each piece, then calls Finish, writes the rest and commits.
 */
#include "dat_snd.h"

#include "pc/dos.h"
#include "pc/out.h"
#include "song.h"

namespace soundconv {
namespace {

constexpr uint8_t kSeparator = ' ';
constexpr uint32_t kUnitsPerTick = 100;
constexpr uint32_t kMsPerTick = 55;
constexpr size_t kReadPiece = 4096;

}  // namespace

uint16_t SndDurationOfMs(uint16_t ms) {
  // Scaled in 32 bits, then rounded to a multiple of 100. For example, 1000 ms gives 1818 units,
  // rest 18, so 1800; 30 ms gives 54, rest 54, so 100.
  auto units = static_cast<uint16_t>(uint32_t{ms} * kUnitsPerTick / kMsPerTick);
  uint16_t rest = units % kUnitsPerTick;
  // Never above 65500, so the rounding cannot leave 16 bits.
  return static_cast<uint16_t>(rest < kUnitsPerTick / 2 ? units - rest
                                                        : units + (kUnitsPerTick - rest));
}

void DatReader::Feed(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint8_t c = data[i];
    if (!header_done_) {
      header_done_ = c == kSeparator;
      continue;
    }
    numbers_started_ = true;
    // A space with no digits before it still ends a number, whose value is then 0.
    if (c == kSeparator) {
      EndNumber();
    } else {
      // Every non-space byte is taken as a digit, with 16-bit wraparound.
      value_ = static_cast<uint16_t>(value_ * 10 + (c - 48));
      in_number_ = true;
    }
  }
}

void DatReader::EndNumber() {
  // Numbers alternate: the first of a pair is held as the frequency, and the second writes a
  // record. So "440 1000 " gives duration 1800 with frequency 440, and a frequency of 0 becomes
  // the silence value.
  if (!have_frequency_) {
    frequency_ = value_;
    have_frequency_ = true;
  } else {
    music::WriteSndRecord(snd_, SndDurationOfMs(value_), frequency_ == 0 ? music::kSndSilence : frequency_);
    have_frequency_ = false;
  }
  value_ = 0;
  in_number_ = false;
}

void DatReader::Finish() {
  if (in_number_) EndNumber();
  have_frequency_ = false;
}

int RunMelotra(const std::vector<std::string>& args) {
  pc::OutLine("MELOTRA 1.0");
  pc::OutLine("Conversor de ficheros de sonido de Melody Maker a SND de VXR");
  pc::OutLine("");
  if (args.size() != 1) {
    pc::OutLine("");
    pc::OutLine("MELOTRA [Unidad:][trayectoria]fichero[.DAT]");
    pc::OutLine("");
    pc::OutLine("El fichero resultado se colocar\xA0 en el mismo directorio que el");
    pc::OutLine("el original, pero con extensi\xA2n SND.");
    return 0;
  }
  std::string base = args[0].substr(0, args[0].find('.'));
  pc::dos::File file;
  if (pc::dos::Open(base + ".DAT", pc::dos::Access::kRead, &file) != pc::dos::kOk) {
    pc::OutLine("No se pudo abrir fichero.");
    return 1;
  }
  // A melody is a few kilobytes of numbers; a file beyond any melody is none.
  int64_t size = 0;
  pc::dos::Check(file.Size(&size));
  if (static_cast<uint64_t>(size) > pc::dos::kInputLimit) {
    pc::OutLine("No es un fichero DAT de Melody Maker.");
    return 1;
  }
  // Records go to the output as they are read, so a file of any length
  // converts in a small buffer; the output replaces an older SND only whole.
  DatReader reader;
  pc::dos::StagedFile out;
  bool created = false;
  auto check = [&out](int err) {
    if (err == pc::dos::kOk) return;
    out.Abandon();
    pc::dos::RunError(err);
  };
  uint8_t piece[kReadPiece];
  for (;;) {
    size_t got = 0;
    check(file.Read(piece, sizeof piece, &got));
    if (got == 0) break;
    reader.Feed(piece, got);
    // Records parsed before the output exists stay in the buffer, because it is cleared only after
    // being written.
    if (!created && reader.recognised()) {
      if (out.Create(base + ".SND") != pc::dos::kOk) {
        pc::OutLine("No se puede abrir fichero destino.");
        return 1;
      }
      created = true;
    }
    if (created) {
      check(out.file().Write(reader.snd().data(), reader.snd().size()));
      reader.snd().clear();
    }
  }
  file.Close();
  if (!created) {
    pc::OutLine("No es un fichero DAT de Melody Maker.");
    return 1;
  }
  // Finish can still add a record for a number cut off by the end of the file, so one last write
  // comes before the commit.
  reader.Finish();
  check(out.file().Write(reader.snd().data(), reader.snd().size()));
  check(out.Commit());
  pc::OutLine("OK.");
  return 0;
}

}  // namespace soundconv
