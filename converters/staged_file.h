// An output file written in place of an older one only when it is complete:
// the bytes go to a scratch file beside it, which replaces the old file at the
// end. A failed conversion leaves an existing output as it was.
#pragma once
#include <string>
#include <string_view>

#include "pc/dos.h"

namespace converters {

class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile() { Abandon(); }
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // DOS error: a read-only target or a directory that takes no new file.
  int Create(std::string_view target);
  pc::dos::File& file() { return file_; }
  // Closes the scratch file and puts it in the target's place.
  int Commit();
  // Closes and deletes the scratch file; the target is untouched.
  void Abandon();

 private:
  pc::dos::File file_;
  std::string target_;
  std::string scratch_;
};

}  // namespace converters
