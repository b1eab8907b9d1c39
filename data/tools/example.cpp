// Lays out the kit's example adventure: its sources in DOS form (code page
// 850, CR LF), which the kit's editor and compilers read. Walkthroughs (.REC)
// are for any editor and the runtime reads both forms, so they ship as
// written here: UTF-8 with LF, as a Linux editor shows them. The build then compiles its definitions with the kit's own
// definitions compiler. Any fault in the sources stops the build with the
// file and line.
//
//   example <source folder> <output folder> NAME...
//
// A NAME may be a path under the source folder; the output keeps its last part.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/bytes.h"
#include "pc/cp850.h"

namespace fs = std::filesystem;

namespace {

struct Fault {
  std::string where;
  std::string what;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
  throw Fault{file + ":" + std::to_string(line), what};
}

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) throw Fault{p.string(), "cannot read"};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw Fault{p.string(), "cannot write"};
}

// UTF-8 lines (LF or CR LF) into CP850 lines without line ends.
std::vector<std::string> DosLines(const std::string& file, const std::string& utf8) {
  std::vector<std::string> lines;
  std::istringstream in(utf8);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::string cp;
    if (pc::cp850::FromUtf8(line, &cp) != 0) Fail(file, n, "character without a code page 850 form");
    if (cp.size() > 255) Fail(file, n, "line longer than 255 characters");
    // A tab is no blank to the compiler, and code 1A ends a DOS text file.
    for (char c : cp)
      if (static_cast<uint8_t>(c) < 32) Fail(file, n, "tab or control character in a source line");
    lines.push_back(cp);
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::cerr << "usage: example <source folder> <output folder> NAME...\n";
    return 2;
  }
  try {
    fs::path src = argv[1], dst = argv[2];
    fs::create_directories(dst / "ADV");
    for (int i = 3; i < argc; ++i) {
      fs::path source = src / argv[i];
      std::string name = source.filename().string();
      const std::string text = ReadAll(source);
      std::vector<std::string> lines = DosLines(name, text);
      if (name.ends_with(".REC")) {
        WriteAll(dst / name, std::vector<uint8_t>(text.begin(), text.end()));
        continue;
      }
      pc::ByteWriter dos;
      for (const std::string& l : lines) {
        dos.Bytes(l);
        dos.Bytes("\r\n");
      }
      WriteAll(dst / name, dos.bytes());
    }
  } catch (const Fault& f) {
    std::cerr << f.where << ": " << f.what << "\n";
    return 1;
  }
  return 0;
}
