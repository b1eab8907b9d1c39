// Build step: the instrument table (instruments.txt) to the bank file
// ADV\SBLASTER.DRV. The bank's 1024-byte head is a text listing of the
// instruments; its last 16 bytes are a silent instrument, what a channel
// set to instrument 0 loads (the record just before record 1).
//   make_instrument_bank <table> <bank>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Record k (from 1) starts at 1024 + 16(k-1), so the last 16 bytes of the head act as record 0.
constexpr size_t kHeadBytes = 1024;
constexpr size_t kRecordBytes = 16;

// The twelve fields of one operator, in the order an operator column of the table lists them.
struct Operator {
  int am, vib, eg, ksr, mult, ksl, tl, ar, dr, sl, rr, wave;
};

// Strips spaces, tabs and CR from both ends; an all-blank line gives "".
std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  size_t b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

bool ReadOperator(const std::string& text, Operator* op) {
  std::istringstream in(text);
  int* f[] = {&op->am, &op->vib, &op->eg, &op->ksr, &op->mult, &op->ksl,
              &op->tl, &op->ar, &op->dr, &op->sl, &op->rr, &op->wave};
  // Each limit is the largest value its register field holds: 1-bit flags, a 4-bit multiplier,
  // 2-bit level scaling, a 6-bit level and so on.
  const int limit[] = {1, 1, 1, 1, 15, 3, 63, 15, 15, 15, 15, 3};
  for (int i = 0; i < 12; ++i)
    if (!(in >> *f[i]) || *f[i] < 0 || *f[i] > limit[i]) return false;
  std::string rest;
  // A thirteenth word makes the column invalid.
  return !(in >> rest);
}

// Register bytes 20h, 40h, 60h, 80h, E0h of one operator.
void Registers(const Operator& o, uint8_t r[5]) {
  // am 1, vib 0, eg 1, ksr 0, mult 1 gives 80h | 20h | 1 = A1h.
  r[0] = static_cast<uint8_t>(o.am << 7 | o.vib << 6 | o.eg << 5 | o.ksr << 4 | o.mult);
  r[1] = static_cast<uint8_t>(o.ksl << 6 | o.tl);
  r[2] = static_cast<uint8_t>(o.ar << 4 | o.dr);
  r[3] = static_cast<uint8_t>(o.sl << 4 | o.rr);
  r[4] = static_cast<uint8_t>(o.wave);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: make_instrument_bank <table> <bank>\n";
    return 2;
  }
  std::ifstream table(argv[1]);
  if (!table) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::string head_text = "Banco de instrumentos FM (OPL2) del kit\r\n";
  std::vector<uint8_t> records;
  std::string line;
  int line_no = 0, number = 0;
  while (std::getline(table, line)) {
    ++line_no;
    if (Trim(line).empty() || Trim(line)[0] == '#') continue;
    std::vector<std::string> parts;
    std::istringstream in(line);
    // An instrument line has five '|'-separated parts: name, one letter out of P, S, L and N,
    // modulator, carrier, and feedback with connection.
    for (std::string p; std::getline(in, p, '|');) parts.push_back(Trim(p));
    Operator mod{}, car{};
    int fb = -1, con = -1;
    std::istringstream last(parts.size() == 5 ? parts[4] : "");
    if (parts.size() != 5 || parts[0].empty() || parts[1].size() != 1 ||
        std::string("PSLN").find(parts[1]) == std::string::npos || !ReadOperator(parts[2], &mod) ||
        !ReadOperator(parts[3], &car) || !(last >> fb >> con) || fb < 0 || fb > 7 || con < 0 ||
        con > 1) {
      std::cerr << argv[1] << ":" << line_no << ": not an instrument line\n";
      return 1;
    }
    ++number;
    uint8_t m[5], c[5];
    Registers(mod, m);
    Registers(car, c);
    // Modulator and carrier alternate register by register, giving bytes 0-9; byte 10 is fb << 1 |
    // con (fb 5, con 1 gives 0Bh); five zeros pad the record to 16 bytes.
    for (int i = 0; i < 5; ++i) {
      records.push_back(m[i]);
      records.push_back(c[i]);
    }
    records.push_back(static_cast<uint8_t>(fb << 1 | con));
    records.insert(records.end(), kRecordBytes - 11, 0);
    char entry[64];
    // Numbers are right-aligned in three columns, and the lines end in CR LF.
    std::snprintf(entry, sizeof entry, "%3d %s\r\n", number, parts[0].c_str());
    head_text += entry;
  }
  // The count is checked only once the whole table is read, so a bad line is reported first.
  if (number > 255) {
    std::cerr << argv[1] << ": more than 255 instruments\n";
    return 1;
  }
  std::vector<uint8_t> head(kHeadBytes, 0);
  // The listing gets at most 1007 bytes and longer text is cut off; 1Ah follows at byte 1007, and
  // the silent record fills bytes 1008-1023.
  size_t text_room = kHeadBytes - kRecordBytes - 1;
  std::copy_n(head_text.begin(), std::min(head_text.size(), text_room), head.begin());
  head[text_room] = 0x1A;  // ends the listing for TYPE
  // Bytes not listed in the initializer are zero.
  const uint8_t silent[kRecordBytes] = {0x00, 0x00, 0x3F, 0x3F, 0xFF, 0xFF, 0x0F, 0x0F, 0, 0, 0};
  std::copy_n(silent, kRecordBytes, head.end() - kRecordBytes);

  // The bank is written under a temporary name and renamed only after a complete write, so a
  // failed write leaves an existing bank as it was.
  std::string tmp = std::string(argv[2]) + ".tmp";
  {
    // The stream closes at the end of this block, which flushes it before the rename.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
    out.write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size()));
    if (!out) {
      std::cerr << tmp << ": cannot write\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot write\n";
    return 1;
  }
  return 0;
}
