// Any bytes as a source file on disk, read block by block with a block size
// the input chooses: the same lines at the same numbers as the bytes read
// from memory. And as ADV\O.DAT and ADV\L.DAT: their record counts are their
// sizes in whole records.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "database.h"
#include "dbfiles.h"
#include "source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/vxk-files-fuzz-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) abort();
    dir = tmpl;
    std::filesystem::create_directory(dir + "/ADV");
  }
  if (size < 1) return 0;
  size_t block = 1 + data[0] % 64;
  std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  for (const char* name : {"/1.VXR", "/ADV/O.DAT", "/ADV/L.DAT"}) {
    std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
    out << text;
  }
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  vxk::SourceReader disk(block), memory;
  if (disk.Open("1.VXR") != 0) abort();
  memory.OpenBytes(text);
  // A UTF-8 character outside code page 850 ends both readings with the
  // same told error at the same line.
  auto read = [](vxk::SourceReader* r, std::string* line, bool* told) {
    try {
      return r->ReadLine(line);
    } catch (const vxk::IoError&) {
      *told = true;
      line->clear();
      return false;
    }
  };
  std::string a, b;
  bool told_a = false, told_b = false;
  for (;;) {
    bool got_a = read(&disk, &a, &told_a);
    bool got_b = read(&memory, &b, &told_b);
    if (got_a != got_b || a != b || told_a != told_b || disk.line() != memory.line()) abort();
    if (!got_a) break;
  }
  int64_t count = -1;
  if (!vxk::RecordCount("ADV\\O.DAT", vxk::kObjectRecordBytes, &count) ||
      count != static_cast<int64_t>(text.size()) / vxk::kObjectRecordBytes)
    abort();
  if (!vxk::RecordCount("ADV\\L.DAT", vxk::kLocationRecordBytes, &count) ||
      count != static_cast<int64_t>(text.size()) / vxk::kLocationRecordBytes)
    abort();
  std::filesystem::current_path(home);
  return 0;
}
