#include "song.h"

#include "pc/dos.h"

namespace music {

Song::Song() {
  pages[0] = 1;
  patterns[1] = std::make_unique<Pattern>();
}

const Pattern* Song::PagePattern(int page) const {
  if (page < 0 || page >= kPages) return nullptr;
  return patterns[pages[page]].get();  // entry 0 is never allocated
}

int Song::PatternCount() const {
  int n = 0;
  for (int i = 1; i <= kMaxPatterns; ++i)
    if (patterns[i]) n = i;
  return n;
}

std::vector<uint8_t> ProjectBytes(const Song& song) {
  pc::ByteWriter w;
  w.Bytes(song.pages.data(), song.pages.size());
  w.Bytes(song.instruments.data(), song.instruments.size());
  w.U8(song.tempo);
  w.U8(song.default_octave);
  w.U8(song.last_page);
  for (int i = 1; i <= kMaxPatterns; ++i)
    if (song.patterns[i]) w.Bytes(song.patterns[i]->bytes.data(), kPatternBytes);
  return std::move(w.bytes());
}

bool ReadProjectBytes(Song& song, const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kSbpHeadBytes) return false;
  size_t blocks = (bytes.size() - kSbpHeadBytes) / kPatternBytes;
  bool partial = (bytes.size() - kSbpHeadBytes) % kPatternBytes != 0;
  // Blocks past the 255th have no pattern number to go to: they are ignored,
  // and so is a partial block behind them.
  if (blocks >= kMaxPatterns) {
    blocks = kMaxPatterns;
    partial = false;
  }
  if (partial) return false;

  pc::ByteReader r(bytes);
  r.Bytes(song.pages.data(), song.pages.size());
  r.Bytes(song.instruments.data(), song.instruments.size());
  song.tempo = r.U8();
  song.default_octave = r.U8();
  song.last_page = r.U8();
  // A row of zero length cannot be exported (it divides by zero); the
  // composer never makes tempo 0, so it is read as the slowest-free 1.
  if (song.tempo == 0) song.tempo = 1;
  for (size_t i = 1; i <= blocks; ++i) {
    if (!song.patterns[i]) song.patterns[i] = std::make_unique<Pattern>();
    r.Bytes(song.patterns[i]->bytes.data(), kPatternBytes);
  }
  for (size_t i = blocks + 1; i <= kMaxPatterns; ++i) song.patterns[i].reset();
  // Pages naming patterns the file does not hold get empty ones, keeping
  // the patterns 1..N without gaps, so every page can be shown and edited.
  int highest = 0;
  for (uint8_t p : song.pages) highest = std::max<int>(highest, p);
  for (int i = 1; i <= highest; ++i)
    if (!song.patterns[i]) song.patterns[i] = std::make_unique<Pattern>();
  song.current_page = 0;
  return true;
}

int SaveProject(Song& song, std::string_view name) {
  int err = pc::dos::ReplaceFile(name, ProjectBytes(song));
  song.current_page = 0;
  return err;
}

int LoadProject(Song& song, std::string_view name) {
  std::vector<uint8_t> bytes;
  if (int err = pc::dos::ReadFile(name, &bytes); err != pc::dos::kOk) return err;
  if (!ReadProjectBytes(song, bytes)) return pc::dos::kDiskReadError;
  return pc::dos::kOk;
}

}  // namespace music
