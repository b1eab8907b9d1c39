// DOS text files: a line ends at CR LF or at a lone LF (sources written with
// Linux editors), and a Ctrl-Z ends the text. Lines are written with CR LF.
#pragma once
#include <string>
#include <string_view>

#include "pc/dos.h"

namespace pc::dos {

class TextReader {
 public:
  explicit TextReader(File* file) : file_(file) {}
  // False at the end of the text. *error holds a read error, if one stopped it.
  bool ReadLine(std::string* line, int* error = nullptr);

 private:
  bool Fill(int* error);
  File* file_;
  char buf_[16384];
  size_t len_ = 0;
  size_t pos_ = 0;
  bool eof_ = false;
};

inline int WriteLine(File& f, std::string_view line) {
  int err = f.Write(line);
  return err != kOk ? err : f.Write("\r\n", 2);
}

}  // namespace pc::dos
