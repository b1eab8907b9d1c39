#include "source.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dbfiles.h"

namespace vxk {

namespace {

constexpr char kCtrlZ = 0x1A;

constexpr std::array<uint8_t, 256> MakeFoldTable() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = static_cast<uint8_t>(c - 'A' + 'a');
  t[0xA5] = 0xA4;  // Ñ
  t[0x80] = 0x87;  // Ç
  t[0xA0] = 'a';   // á
  t[0x82] = 'e';   // é
  t[0x90] = 'e';   // É
  t[0xA1] = 'i';   // í
  t[0xA2] = 'o';   // ó
  t[0xA3] = 'u';   // ú
  t[0x81] = 'u';   // ü
  t[0x9A] = 'u';   // Ü
  return t;
}

}  // namespace

const std::array<uint8_t, 256> kFoldTable = MakeFoldTable();

void FoldText(std::string* text) {
  for (char& c : *text) c = Fold(c);
}

void FoldPrefix(std::string* text, size_t n) {
  n = std::min(n, text->size());
  for (size_t i = 0; i < n; ++i) (*text)[i] = Fold((*text)[i]);
}

void StripComment(std::string* line) {
  size_t semi = line->find(';');
  if (semi != std::string::npos) line->resize(semi);
  size_t first = line->find_first_not_of(' ');
  if (first == std::string::npos) line->clear();
  else if (first > 0) line->erase(0, first);
}

SourceReader::SourceReader(size_t block_bytes) : block_bytes_(block_bytes > 0 ? block_bytes : 1) {}

int SourceReader::Open(std::string_view name) {
  Close();
  int err = pc::dos::Open(name, pc::dos::Access::kRead, &file_);
  if (err != pc::dos::kOk) return err;
  from_file_ = true;
  name_ = name;
  buf_.resize(block_bytes_);
  return pc::dos::kOk;
}

void SourceReader::OpenBytes(std::string_view bytes) {
  Close();
  buf_.resize(block_bytes_);
  memory_owned_.assign(bytes.data(), bytes.size());
  memory_ = memory_owned_;
}

void SourceReader::Close() {
  file_.Close();
  from_file_ = false;
  memory_ = {};
  len_ = pos_ = 0;
  eof_ = false;
  line_ = 0;
}

bool SourceReader::Fill() {
  if (eof_) return false;
  size_t got = 0;
  if (from_file_) {
    int err = file_.Read(buf_.data(), buf_.size(), &got);
    if (err != pc::dos::kOk) {
      eof_ = true;
      len_ = pos_ = 0;
      ThrowIo(err, name_, false);
    }
  } else {
    got = std::min(memory_.size(), buf_.size());
    if (got > 0) std::memcpy(buf_.data(), memory_.data(), got);
    memory_.remove_prefix(got);
  }
  if (got == 0) {
    eof_ = true;
    len_ = pos_ = 0;
    return false;
  }
  len_ = got;
  pos_ = 0;
  return true;
}

bool SourceReader::AtEnd() {
  if (pos_ >= len_ && !Fill()) return true;
  return buf_[pos_] == kCtrlZ;
}

bool SourceReader::ReadPhysicalLine(std::string* line) {
  line->clear();
  if (AtEnd()) return false;
  ++line_;
  // Scan block by block for the line end; only the first 255 characters are
  // kept (one more, to see the CR of a line of exactly 255), the rest of a
  // long line is skipped as a Pascal Readln skipped it.
  for (;;) {
    if (pos_ >= len_ && !Fill()) break;
    const char* start = buf_.data() + pos_;
    size_t avail = len_ - pos_;
    const void* lf = std::memchr(start, '\n', avail);
    size_t span = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - start) : avail;
    const void* ctrl_z = std::memchr(start, kCtrlZ, span);
    if (ctrl_z != nullptr) span = static_cast<size_t>(static_cast<const char*>(ctrl_z) - start);
    size_t room = kMaxLineChars + 1 - std::min(line->size(), kMaxLineChars + 1);
    line->append(start, std::min(span, room));
    pos_ += span;
    if (ctrl_z != nullptr) break;  // the Ctrl-Z stays: it ends the text
    if (lf != nullptr) {
      ++pos_;
      break;
    }
  }
  if (!line->empty() && line->back() == '\r') line->pop_back();
  if (line->size() > kMaxLineChars) line->resize(kMaxLineChars);
  return true;
}

namespace {

// The first line end, Ctrl-Z or (while kSemicolon) ';' in [p, end), or end:
// the three stops of a source line found in one pass.
template <bool kSemicolon>
const char* NextStop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  const __m128i semi = _mm_set1_epi8(';');
  for (; end - p >= 16; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, ctrl_z));
    if constexpr (kSemicolon) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, semi));
    if (int mask = _mm_movemask_epi8(hit)) return p + __builtin_ctz(static_cast<unsigned>(mask));
  }
#endif
  for (; p < end; ++p) {
    if (*p == '\n' || *p == kCtrlZ || (kSemicolon && *p == ';')) return p;
  }
  return end;
}

}  // namespace

// A whole line inside the current block: the common case. False, with
// nothing consumed, when the line runs past the block.
bool SourceReader::FastLine(std::string_view* line) {
  const char* s = buf_.data() + pos_;
  const char* end = buf_.data() + len_;
  const char* p = NextStop<true>(s, end);
  const char* semi = nullptr;
  if (p < end && *p == ';') {
    semi = p;
    p = NextStop<false>(p + 1, end);
  }
  if (p == end) return false;
  // As ReadPhysicalLine keeps it: 256 characters at most, a final CR
  // dropped, then 255.
  size_t length = std::min(static_cast<size_t>(p - s), kMaxLineChars + 1);
  if (length > 0 && s[length - 1] == '\r') --length;
  length = std::min(length, kMaxLineChars);
  if (semi != nullptr && static_cast<size_t>(semi - s) < length) length = static_cast<size_t>(semi - s);
  size_t first = 0;
  while (first < length && s[first] == ' ') ++first;
  *line = std::string_view(s + first, length - first);
  ++line_;
  pos_ += static_cast<size_t>(p - s) + (*p == '\n' ? 1 : 0);  // a Ctrl-Z stays
  return true;
}

bool SourceReader::ReadLine(std::string_view* line) {
  while (!AtEnd()) {
    if (!FastLine(line)) {
      ReadPhysicalLine(&slow_);
      StripComment(&slow_);
      *line = slow_;
    }
    if (!line->empty()) return true;
  }
  *line = {};
  return false;
}

bool SourceReader::ReadLine(std::string* line) {
  std::string_view view;
  bool got = ReadLine(&view);
  line->assign(view);
  return got;
}

}  // namespace vxk
