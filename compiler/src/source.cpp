#include "source.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dbfiles.h"
#include "pc/cp850.h"

namespace vxk {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A UTF-8 source is converted whole in memory; far past any real source.
constexpr size_t kMaxUtf8Source = size_t{16} << 20;

// The text's end (its first Ctrl-Z, else n) and its first byte above 7Fh
// before that end (else the end), in one pass of 64 bytes a step: the
// scan every all-ASCII block of a source takes.
void TextEndAndFirstHigh(const char* p, size_t n, size_t* end, size_t* high) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i z = _mm_set1_epi8(static_cast<char>(kCtrlZ));
  for (; i + 64 <= n; i += 64) {
    auto at = [&](size_t k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k)); };
    const __m128i a = at(0), b = at(16), c = at(32), d = at(48);
    const __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d));
    const __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(a, z), _mm_cmpeq_epi8(b, z)),
                                    _mm_or_si128(_mm_cmpeq_epi8(c, z), _mm_cmpeq_epi8(d, z)));
    if (_mm_movemask_epi8(_mm_or_si128(any, eq)) != 0) break;
  }
#endif
  for (; i < n; ++i) {
    const auto c = static_cast<uint8_t>(p[i]);
    if (c == kCtrlZ) {
      *end = *high = i;
      return;
    }
    if (c >= 0x80) break;
  }
  *high = i;
  const void* ctrl_z = i < n ? std::memchr(p + i, kCtrlZ, n - i) : nullptr;
  *end = ctrl_z != nullptr ? static_cast<size_t>(static_cast<const char*>(ctrl_z) - p) : n;
}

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
  buf_.resize(block_bytes_ + kLineSlack);
  // The open, the first block and (for a source that fits in it) the close
  // in one go; only a larger source keeps a handle for the rest.
  size_t got = 0;
  int read_error = pc::dos::kOk;
  int err = pc::dos::OpenAndRead(name, buf_.data(), block_bytes_, &got, &read_error, &file_);
  if (err != pc::dos::kOk) return err;
  name_ = name;
  from_file_ = file_.is_open();
  first_ready_ = true;
  first_got_ = got;
  first_error_ = read_error;
  return pc::dos::kOk;
}

void SourceReader::OpenBytes(std::string_view bytes) {
  Close();
  buf_.resize(block_bytes_ + kLineSlack);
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
  decided_ = false;
  first_block_ = true;
  in_line_ = false;
  line_bytes_ = 0;
  owned_.clear();
  bad_line_ = 0;
  first_ready_ = false;
}

bool SourceReader::Fill() {
  if (eof_) return false;
  size_t got = 0;
  if (first_ready_) {
    // The first block came with the open; its read error shows at the
    // first line, as a read of it would have.
    first_ready_ = false;
    if (first_error_ != pc::dos::kOk) {
      eof_ = true;
      len_ = pos_ = 0;
      file_.Close();
      from_file_ = false;
      ThrowIo(first_error_, name_, false);
    }
    got = first_got_;
  } else if (from_file_) {
    int err = file_.Read(buf_.data(), block_bytes_, &got);
    if (err != pc::dos::kOk) {
      eof_ = true;
      len_ = pos_ = 0;
      ThrowIo(err, name_, false);
    }
  } else {
    got = std::min(memory_.size(), block_bytes_);
    if (got > 0) std::memcpy(buf_.data(), memory_.data(), got);
    memory_.remove_prefix(got);
  }
  if (got == 0) return FillFromMemory();
  len_ = got;
  pos_ = 0;
  // A UTF-8 text converted may hold nothing (a file of a byte order mark).
  if (!decided_) DecideEncoding();
  return len_ > 0;
}

// What is left in memory_ into the block; at its end a character with no
// code page 850 form is told at its line.
bool SourceReader::FillFromMemory() {
  size_t got = std::min(memory_.size(), block_bytes_);
  if (got > 0) std::memcpy(buf_.data(), memory_.data(), got);
  memory_.remove_prefix(got);
  len_ = got;
  pos_ = 0;
  if (got > 0) return true;
  eof_ = true;
  if (bad_line_ != 0) {
    line_ = bad_line_;
    bad_line_ = 0;
    throw IoError{bad_message_};
  }
  return false;
}

// Called with a fresh block while every byte before it was ASCII. The first
// byte above 7Fh usually settles it (code page 850 letters are no UTF-8
// lead); otherwise the rest of the source is read whole and checked.
void SourceReader::DecideEncoding() {
  const char* b = buf_.data();
  const bool first = first_block_;
  bool bom = first && std::string_view(b, len_).starts_with(kByteOrderMark);
  first_block_ = false;
  // The text ends at a Ctrl-Z: nothing behind it decides the encoding.
  size_t text_len = len_, high = 0;
  if (bom) {
    const void* ctrl_z = std::memchr(b, kCtrlZ, len_);
    if (ctrl_z != nullptr) text_len = static_cast<size_t>(static_cast<const char*>(ctrl_z) - b);
  } else {
    TextEndAndFirstHigh(b, len_, &text_len, &high);
  }
  if (high == text_len) {
    if (text_len < len_) decided_ = true;
    return;
  }
  decided_ = true;
  uint32_t cp = 0;
  if (!bom && pc::cp850::Utf8Sequence(b + high, text_len - high, &cp) == 0) return;
  uint16_t line = in_line_ ? line_ : static_cast<uint16_t>(line_ + 1);
  size_t column = in_line_ ? line_bytes_ : 0;
  std::string rest(b, len_);
  if (from_file_) {
    for (;;) {
      size_t start = rest.size();
      rest.resize(start + block_bytes_);
      size_t got = 0;
      int err = file_.Read(rest.data() + start, block_bytes_, &got);
      rest.resize(start + got);
      if (err != pc::dos::kOk) ThrowIo(err, name_, false);
      if (got == 0) break;
      if (rest.size() > kMaxUtf8Source) ThrowIo(pc::dos::kNotEnoughMemory, name_, false);
    }
    file_.Close();
    from_file_ = false;
  } else {
    rest.append(memory_);
  }
  // A block smaller than the mark sees only its start.
  if (first && std::string_view(rest).starts_with(kByteOrderMark)) bom = true;
  std::string_view text = rest;
  if (bom) text.remove_prefix(kByteOrderMark.size());
  text = text.substr(0, text.find(kCtrlZ));  // its end, as a Ctrl-Z would end it
  if (pc::cp850::ValidUtf8(text)) {
    ConvertUtf8(text, line, column);
  } else {
    owned_ = std::move(rest);
  }
  memory_ = owned_;
  FillFromMemory();
}

void SourceReader::ConvertUtf8(std::string_view utf8, uint16_t line, size_t column) {
  std::string out;
  if (auto fault = pc::cp850::Utf8TextToCp850(utf8, &out, line, static_cast<int32_t>(column))) {
    // The lines before it compile; the error comes where this one would.
    bad_line_ = static_cast<uint16_t>(fault->line);
    bad_message_ = "Car\xA0" "cter sin forma en la p\xA0" "gina de c\xA2" "digos 850, columna " +
                   std::to_string(fault->column);
  }
  owned_ = std::move(out);
}

bool SourceReader::RefillAtEnd() { return !Fill(); }

bool SourceReader::ReadPhysicalLine(std::string* line) {
  line->clear();
  if (AtEnd()) return false;
  ++line_;
  size_t raw = 0;
  // Scan block by block for the line end; only the first 255 characters are
  // kept (one more, to see the CR of a line of exactly 255), the rest of a
  // long line is skipped as a Pascal Readln skipped it.
  for (;;) {
    if (pos_ >= len_) {
      in_line_ = true;
      line_bytes_ = raw;
      bool more = Fill();
      in_line_ = false;
      if (!more) break;
    }
    const char* start = buf_.data() + pos_;
    size_t avail = len_ - pos_;
    const void* lf = std::memchr(start, '\n', avail);
    size_t span = lf != nullptr ? static_cast<size_t>(static_cast<const char*>(lf) - start) : avail;
    const void* ctrl_z = std::memchr(start, kCtrlZ, span);
    if (ctrl_z != nullptr) span = static_cast<size_t>(static_cast<const char*>(ctrl_z) - start);
    size_t room = kMaxLineChars + 1 - std::min(line->size(), kMaxLineChars + 1);
    line->append(start, std::min(span, room));
    pos_ += span;
    raw += span;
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

// The first line end, Ctrl-Z or (while kSemicolon) ';' in [p, end), or
// end: the three stops of a source line found in one pass. Reads up to 15
// bytes past end, which the block's slack holds.
template <bool kSemicolon>
const char* NextStop(const char* p, const char* end) {
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i ctrl_z = _mm_set1_epi8(kCtrlZ);
  const __m128i semi = _mm_set1_epi8(';');
  for (; p < end; p += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, ctrl_z));
    if constexpr (kSemicolon) hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, semi));
    if (int mask = _mm_movemask_epi8(hit)) {
      const char* q = p + __builtin_ctz(static_cast<unsigned>(mask));
      return q < end ? q : end;
    }
  }
  return end;
#else
  for (; p < end; ++p) {
    if (*p == '\n' || *p == kCtrlZ || (kSemicolon && *p == ';')) return p;
  }
  return end;
#endif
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

bool SourceReader::ReadLineSlow(std::string_view* line) {
  while (!AtEnd()) {
    if (!FastLine(line)) {
      ReadPhysicalLine(&slow_);
      StripComment(&slow_);
      // Copied where the slack behind it is the reader's own.
      std::memcpy(slow_line_.data(), slow_.data(), slow_.size());
      *line = std::string_view(slow_line_.data(), slow_.size());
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
