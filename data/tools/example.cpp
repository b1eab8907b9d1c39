// Lays out the kit's example adventure: its sources in DOS form (code page
// 850, CR LF) and the word lists and definition records of its ADV folder,
// made from V.DEF, O.DEF and L.DEF as the definitions compiler would.
// Any fault in the sources stops the build with the file and line.
//
//   example <source folder> <output folder> NAME...
//
// Layouts of ADV\O.DAT and ADV\L.DAT: data/example/README.md.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "pc/bytes.h"
#include "pc/cp850.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kObjectRecord = 51;
constexpr size_t kObjectText = 45;
constexpr size_t kLocationRecord = 1282;
constexpr size_t kLocationExits = 8;
constexpr size_t kLocationText = kLocationRecord - 1 - 2 * kLocationExits - 2;
constexpr int kNone = 255;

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

// The compiler's folding of source text, so the word lists match what it
// looks up.
uint8_t Fold(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A' + 'a');
  switch (c) {
    case 0xA5: return 0xA4;
    case 0x80: return 0x87;
    case 0xA0: return 'a';
    case 0x82: case 0x90: return 'e';
    case 0xA1: return 'i';
    case 0xA2: return 'o';
    case 0xA3: case 0x81: case 0x9A: return 'u';
    default: return c;
  }
}

std::string FoldWord(const std::string& w) {
  std::string out;
  for (char c : w) out.push_back(static_cast<char>(Fold(static_cast<uint8_t>(c))));
  return out.substr(0, 5);
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::istringstream in(line.substr(0, line.find(';')));
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

int Number(const std::string& file, int line, const std::string& text, int low, int high) {
  size_t used = 0;
  int v = 0;
  try {
    v = std::stoi(text, &used);
  } catch (...) {
    used = 0;
  }
  if (used == 0 || used != text.size() || v < low || v > high)
    Fail(file, line, "number " + text + " not in " + std::to_string(low) + "-" + std::to_string(high));
  return v;
}

struct Word {
  std::string text;  // folded, at most 5 characters
  int code;
};

struct Vocabulary {
  std::vector<Word> verbs, nouns, preps;
};

int CodeOf(const std::vector<Word>& list, const std::string& word) {
  std::string w = FoldWord(word);
  for (const Word& e : list)
    if (e.text == w) return e.code;
  return -1;
}

Vocabulary ReadVocabulary(const std::string& file, const std::vector<std::string>& lines) {
  Vocabulary v;
  for (size_t i = 0; i < lines.size(); ++i) {
    int n = static_cast<int>(i) + 1;
    std::vector<std::string> w = Words(lines[i]);
    if (w.empty()) continue;
    if (w.size() != 3) Fail(file, n, "expected: class, code, word");
    int code = Number(file, n, w[1], 0, 254);
    std::vector<Word>* list = w[0] == "V" ? &v.verbs : w[0] == "N" ? &v.nouns : w[0] == "P" ? &v.preps : nullptr;
    if (list == nullptr) Fail(file, n, "word class must be V, N or P");
    int known = CodeOf(*list, w[2]);
    if (known >= 0 && known != code) Fail(file, n, "word already has another code: " + w[2]);
    list->push_back({FoldWord(w[2]), code});
  }
  return v;
}

std::vector<uint8_t> WordList(const std::vector<Word>& list) {
  pc::ByteWriter out;
  for (const Word& w : list) {
    out.U8(static_cast<uint8_t>(w.text.size()));
    out.Bytes(w.text);
    out.Fill(0, 5 - w.text.size());
    out.U8(static_cast<uint8_t>(w.code));
  }
  return out.bytes();
}

// "/n" headers and the lines under each, numbered from 0 without gaps.
struct Entry {
  int line;
  std::vector<std::string> head;  // words of the header after "/n"
  std::vector<std::string> body;
};

std::vector<Entry> Entries(const std::string& file, const std::vector<std::string>& lines) {
  std::vector<Entry> out;
  for (size_t i = 0; i < lines.size(); ++i) {
    int n = static_cast<int>(i) + 1;
    const std::string& l = lines[i];
    if (l.empty() || l[0] == ';') continue;
    if (l[0] == '/') {
      std::vector<std::string> w = Words(l.substr(1));
      if (w.empty() || Number(file, n, w[0], 0, 254) != static_cast<int>(out.size()))
        Fail(file, n, "entries must be numbered 0, 1, 2... in order");
      out.push_back({n, std::vector<std::string>(w.begin() + 1, w.end()), {}});
    } else {
      if (out.empty()) Fail(file, n, "text before the first entry");
      out.back().body.push_back(l);
    }
  }
  return out;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += (s.empty() ? "" : " ") + l;
  return s;
}

std::vector<uint8_t> Objects(const std::string& file, const std::vector<std::string>& lines,
                             const Vocabulary& v) {
  pc::ByteWriter out;
  for (const Entry& e : Entries(file, lines)) {
    if (e.head.size() != 4) Fail(file, e.line, "expected: /n noun location weight attributes");
    int noun = CodeOf(v.nouns, e.head[0]);
    if (noun < 0) Fail(file, e.line, "noun not in V.DEF: " + e.head[0]);
    int location = Number(file, e.line, e.head[1], 0, 254);
    int weight = Number(file, e.line, e.head[2], 0, 255);
    uint16_t attributes = 0;
    if (e.head[3] != "-")
      for (char c : e.head[3]) {
        if (c != 'A') Fail(file, e.line, "attributes are A (gives light) or -");
        attributes |= 1;
      }
    std::string text = Joined(e.body);
    if (text.empty() || text.size() > kObjectText) Fail(file, e.line, "object text missing or too long");
    out.U8(static_cast<uint8_t>(noun));
    out.U8(static_cast<uint8_t>(location));
    out.U8(static_cast<uint8_t>(weight));
    out.U16(attributes);
    out.U8(static_cast<uint8_t>(text.size()));
    out.Bytes(text);
    out.Fill(0, kObjectText - text.size());
  }
  if (out.size() % kObjectRecord != 0) throw Fault{file, "object record size"};
  return out.bytes();
}

std::vector<uint8_t> Locations(const std::string& file, const std::vector<std::string>& lines,
                               const Vocabulary& v) {
  std::vector<Entry> entries = Entries(file, lines);
  pc::ByteWriter out;
  for (const Entry& e : entries) {
    bool dark = false;
    for (const std::string& w : e.head) {
      if (w != "OSCURA") Fail(file, e.line, "only OSCURA may follow the number");
      dark = true;
    }
    std::vector<std::string> text;
    std::vector<std::pair<int, int>> exits;
    for (const std::string& l : e.body) {
      if (l[0] != '>') {
        text.push_back(l);
        continue;
      }
      std::vector<std::string> w = Words(l.substr(1));
      if (w.size() != 2) Fail(file, e.line, "an exit is >DIRECTION location");
      int direction = CodeOf(v.verbs, w[0]);
      if (direction < 0) Fail(file, e.line, "direction not a verb of V.DEF: " + w[0]);
      int to = Number(file, e.line, w[1], 0, static_cast<int>(entries.size()) - 1);
      exits.push_back({direction, to});
    }
    if (exits.size() > kLocationExits) Fail(file, e.line, "more than 8 exits");
    std::string description = Joined(text);
    if (description.size() > kLocationText) Fail(file, e.line, "description too long");
    out.U8(dark ? 0 : 1);
    for (size_t i = 0; i < kLocationExits; ++i) {
      out.U8(static_cast<uint8_t>(i < exits.size() ? exits[i].first : kNone));
      out.U8(static_cast<uint8_t>(i < exits.size() ? exits[i].second : kNone));
    }
    out.U16(static_cast<uint16_t>(description.size()));
    out.Bytes(description);
    out.Fill(0, kLocationText - description.size());
  }
  if (out.size() % kLocationRecord != 0) throw Fault{file, "location record size"};
  return out.bytes();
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
    std::map<std::string, std::vector<std::string>> sources;
    for (int i = 3; i < argc; ++i) {
      std::string name = argv[i];
      std::vector<std::string> lines = DosLines(name, ReadAll(src / name));
      pc::ByteWriter dos;
      for (const std::string& l : lines) {
        dos.Bytes(l);
        dos.Bytes("\r\n");
      }
      WriteAll(dst / name, dos.bytes());
      sources[name] = lines;
    }
    for (const char* needed : {"V.DEF", "O.DEF", "L.DEF"})
      if (!sources.count(needed)) throw Fault{needed, "not among the sources"};
    Vocabulary v = ReadVocabulary("V.DEF", sources["V.DEF"]);
    WriteAll(dst / "ADV" / "V.DAT", WordList(v.verbs));
    WriteAll(dst / "ADV" / "N.DAT", WordList(v.nouns));
    WriteAll(dst / "ADV" / "P.DAT", WordList(v.preps));
    WriteAll(dst / "ADV" / "O.DAT", Objects("O.DEF", sources["O.DEF"], v));
    WriteAll(dst / "ADV" / "L.DAT", Locations("L.DEF", sources["L.DEF"], v));
  } catch (const Fault& f) {
    std::cerr << f.where << ": " << f.what << "\n";
    return 1;
  }
  return 0;
}
