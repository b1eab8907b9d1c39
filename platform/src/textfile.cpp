/*
 * Splits a DOS file's bytes into lines through a buffer it refills, stopping at end of file, at a
 * read error or at a Ctrl-Z byte.
 */
#include "pc/textfile.h"

namespace pc::dos {

bool TextReader::Fill(int* error) {
  if (eof_) return false;
  size_t got = 0;
  int err = file_->Read(buf_, sizeof buf_, &got);
  if (err != kOk) {
    if (error != nullptr) *error = err;
    eof_ = true;
    return false;
  }
  if (got == 0) {
    eof_ = true;
    return false;
  }
  len_ = got;
  pos_ = 0;
  return true;
}

bool TextReader::ReadLine(std::string* line, int* error) {
  line->clear();
  if (error != nullptr) *error = kOk;
  bool any = false;
  for (;;) {
    if (pos_ >= len_ && !Fill(error)) return any;
    char c = buf_[pos_++];
    // A Ctrl-Z ends the text for good; the partial line before it is returned only if it held a
    // byte.
    if (c == 0x1A) {
      eof_ = true;
      len_ = pos_ = 0;
      return any;
    }
    any = true;
    if (c == '\n') {
      if (!line->empty() && line->back() == '\r') line->pop_back();
      return true;
    }
    line->push_back(c);
  }
}

}  // namespace pc::dos
