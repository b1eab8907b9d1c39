// Builds the compiler's command table ADV\VXR.CON from data/commands.tsv:
// for each command, in code order, a name line and a signature line (CR LF).
// The table is checked first; any fault stops the build with its line.
//
//   vxrcon <commands.tsv> <VXR.CON>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One kept row of the table: the four columns plus the source line number, which fault messages
// cite.
struct Row {
  int line;
  long code;
  std::string name, signature, meaning;
};

// Splits at every tab and keeps empty fields. A line with no tab gives one field; "a\t\tb" gives
// "a", "", "b"; a trailing tab gives an empty last field. On the last field, tab is npos, so
// substr takes the rest of the string.
std::vector<std::string> SplitTabs(const std::string& s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t tab = s.find('\t', start);
    out.push_back(s.substr(start, tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// Accepts 1 to 10 characters, each an ASCII lowercase letter or digit, so "Write" and "write_x"
// fail.
bool ValidName(const std::string& n) {
  if (n.empty() || n.size() > 10) return false;
  for (char c : n)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Count, two kinds, two "d" marks ("-" fills a position).
bool ValidSignature(const std::string& s) {
  // Accepts 1 to 5 characters: position 0 a digit, positions 1 and 2 a digit 1-9 or '-', positions
  // 3 and 4 'd' or '-'. "3" and "2-1d-" both pass.
  if (s.empty() || s.size() > 5 || s[0] < '0' || s[0] > '9') return false;
  for (size_t i = 1; i < s.size(); ++i) {
    char c = s[i];
    if (i <= 2 && !((c >= '1' && c <= '9') || c == '-')) return false;
    if (i >= 3 && c != 'd' && c != '-') return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: vxrcon commands.tsv VXR.CON\n";
    return 2;
  }
  // Opened in binary mode, so CR bytes reach the loop, which strips them itself.
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << argv[1] << ": cannot read\n";
    return 1;
  }
  std::vector<Row> rows;
  std::set<std::string> names;
  std::string text;
  int line_no = 0;
  bool ok = true;
  // Reports a fault and clears ok without stopping. The whole file is checked, so every fault is
  // listed before the exit.
  auto fault = [&](int line, const std::string& what) {
    std::cerr << argv[1] << ":" << line << ": " << what << "\n";
    ok = false;
  };
  while (std::getline(in, text)) {
    ++line_no;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Blank and '#' lines are skipped after counting, so reported line numbers match the file.
    if (text.empty() || text[0] == '#') continue;
    std::vector<std::string> f = SplitTabs(text);
    if (f.size() != 4) {
      fault(line_no, "expected 4 tab-separated columns");
      // The row is not kept, so the code expected for the next row does not advance.
      continue;
    }
    Row r{line_no, -1, f[1], f[2], f[3]};
    std::istringstream code(f[0]);
    if (!(code >> r.code) || !code.eof()) fault(line_no, "bad code");
    // The code must equal the number of rows kept so far. The first row is 0, the tenth is 9.
    if (r.code != static_cast<long>(rows.size())) fault(line_no, "codes must run 0, 1, 2, ... without gaps");
    if (!ValidName(r.name)) fault(line_no, "name must be 1-10 of a-z 0-9");
    if (!names.insert(r.name).second) fault(line_no, "name repeated");
    if (!ValidSignature(r.signature)) fault(line_no, "bad signature");
    if (r.meaning.empty()) fault(line_no, "meaning missing");
    // Kept even when faulty, so the following rows are checked against the right next code.
    rows.push_back(r);
  }
  // 277 rows means codes 0 through 276. The fault cites the last line read.
  if (rows.size() < 277) fault(line_no, "the table needs at least 277 commands (WRITE is 276)");
  if (!ok) return 1;

  std::string out;
  // Rows are in code order, so the output gives each command's name line then its signature line,
  // both ending in CR LF.
  for (const Row& r : rows) out += r.name + "\r\n" + r.signature + "\r\n";
  // The table is written beside the target as NAME.new and renamed onto it only after a successful
  // flush.
  std::string tmp = std::string(argv[2]) + ".new";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << out;
    if (!o.flush()) {
      std::cerr << tmp << ": cannot write\n";
      return 1;
    }
  }
  if (std::rename(tmp.c_str(), argv[2]) != 0) {
    std::cerr << argv[2] << ": cannot replace\n";
    return 1;
  }
  return 0;
}
