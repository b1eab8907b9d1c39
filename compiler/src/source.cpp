#include "source.h"

#include <algorithm>
#include <cstring>

#include "dbfiles.h"

namespace vxk {

namespace {

constexpr size_t kReadBlock = 65536;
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

SourceReader::SourceReader() = default;

int SourceReader::Open(std::string_view name) {
  Close();
  int err = pc::dos::Open(name, pc::dos::Access::kRead, &file_);
  if (err != pc::dos::kOk) return err;
  from_file_ = true;
  name_ = name;
  buf_.resize(kReadBlock);
  return pc::dos::kOk;
}

void SourceReader::OpenBytes(std::string_view bytes) {
  Close();
  buf_.assign(bytes.begin(), bytes.end());
  len_ = buf_.size();
  eof_ = true;  // nothing beyond what is in memory
}

void SourceReader::Close() {
  file_.Close();
  from_file_ = false;
  len_ = pos_ = 0;
  eof_ = false;
  line_ = 0;
}

bool SourceReader::Fill() {
  if (eof_ || !from_file_) return false;
  size_t got = 0;
  int err = file_.Read(buf_.data(), buf_.size(), &got);
  if (err != pc::dos::kOk) {
    eof_ = true;
    len_ = pos_ = 0;
    ThrowIo(err, name_, false);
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

// A whole line inside the current block, read in one pass: the common case.
// False, with nothing consumed, when the line runs past the block.
bool SourceReader::FastLine(std::string* line) {
  const char* s = buf_.data() + pos_;
  size_t avail = len_ - pos_;
  auto* p = static_cast<const char*>(std::memchr(s, '\n', avail));
  if (p == nullptr) return false;
  if (auto* z = static_cast<const char*>(std::memchr(s, kCtrlZ, static_cast<size_t>(p - s))))
    p = z;
  auto* semi = static_cast<const char*>(std::memchr(s, ';', static_cast<size_t>(p - s)));
  // As ReadPhysicalLine keeps it: 256 characters at most, a final CR
  // dropped, then 255.
  size_t length = std::min(static_cast<size_t>(p - s), kMaxLineChars + 1);
  if (length > 0 && s[length - 1] == '\r') --length;
  length = std::min(length, kMaxLineChars);
  if (semi != nullptr && static_cast<size_t>(semi - s) < length) length = static_cast<size_t>(semi - s);
  size_t first = 0;
  while (first < length && s[first] == ' ') ++first;
  // resize and copy: cheaper than assign for these short lines
  line->resize(length - first);
  if (length > first) std::memcpy(line->data(), s + first, length - first);
  ++line_;
  pos_ += static_cast<size_t>(p - s) + (*p == '\n' ? 1 : 0);  // a Ctrl-Z stays
  return true;
}

bool SourceReader::ReadLine(std::string* line) {
  while (!AtEnd()) {
    if (!FastLine(line)) {
      ReadPhysicalLine(line);
      StripComment(line);
    }
    if (!line->empty()) return true;
  }
  line->clear();
  return false;
}

}  // namespace vxk
