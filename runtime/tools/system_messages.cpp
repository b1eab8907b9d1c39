// Build-time generator of the runtime's built-in system messages: data/S.DEF
// compiled by the definitions compiler's own code (the path modo2 takes), so
// the texts a game shows without any S.IDX/S.PAK are the ones modo2 writes.
//
//   system_messages <S.DEF> <output .inc>
//
// The output holds one C string literal per message, code page 850 bytes
// written as octal escapes where they are not plain ASCII.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "compile.h"
#include "records.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: system_messages S.DEF OUT.inc\n";
    return 2;
  }
  const std::string source = argv[1];
  auto load = [&source](std::string_view name, std::vector<uint8_t>* bytes) {
    if (name != "S.DEF") return 2;
    std::ifstream in(source, std::ios::binary);
    if (!in) return 2;
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return 0;
  };
  defs::Result r = defs::CompileDefinitions('s', load);
  if (r.error) {
    std::cerr << source << ":" << r.error->line << ": " << r.error->message << "\n";
    return 1;
  }
  std::vector<uint8_t> index, pack;
  for (const defs::Output& o : r.outputs) {
    if (o.name == "ADV\\S.IDX") index = o.bytes;
    if (o.name == "ADV\\S.PAK") pack = o.bytes;
  }
  std::vector<std::string> texts;
  std::string fault = defs::ReadTexts(index, pack, "S.PAK", &texts);
  if (!fault.empty()) {
    std::cerr << source << ": " << fault << "\n";
    return 1;
  }
  std::string out;
  for (const std::string& t : texts) {
    out += '"';
    for (unsigned char c : t) {
      if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
        out += static_cast<char>(c);
      } else {
        const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                              static_cast<char>('0' + (c & 7)), 0};
        out += octal;
      }
    }
    out += "\",\n";
  }
  std::ifstream old(argv[2], std::ios::binary);
  if (old && std::string(std::istreambuf_iterator<char>(old), std::istreambuf_iterator<char>()) == out) return 0;
  std::ofstream file(argv[2], std::ios::binary | std::ios::trunc);
  file << out;
  if (!file.flush()) {
    std::cerr << "system_messages: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
