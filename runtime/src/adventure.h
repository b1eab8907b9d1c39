// The compiled adventure as the runtime holds it: everything the compiler and
// the definitions compiler wrote into ADV, checked and decoded once at start.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "command_codes.h"
#include "linemap.h"
#include "records.h"

namespace rt {

constexpr int kProcessCount = 256;
constexpr int kResponseProcess = 0;  // R.XMP, texts in 0.IDX/0.PAK
constexpr int kInputProcess = 64;    // I.XMP, texts in 64.IDX/64.PAK
constexpr int kAfterOrderProcess = 2;
constexpr int kStartProcess = 255;
constexpr int kWindows = 20;
constexpr int kFunctionKeys = 9;
constexpr int kExits = 8;
constexpr uint8_t kAny = 255;  // "*" in an entry header, "no word" in a flag

using defs::kNotCreated;
using defs::kWorn;
using defs::kCarried;
using defs::kAttrLight;
using defs::kAttrContainer;
using defs::kAttrWearable;

struct Param {
  uint8_t indirect = 0;
  uint16_t value = 0;  // kind 4: index into Process::names
};

struct Instr {
  uint16_t code = 0;
  uint8_t count = 0;
  uint8_t indirect = 0;  // some parameter is indirect
  Param p[3];
  int32_t target = -1;  // label commands: index of the label's instruction
  uint32_t offset = 0;  // byte offset in the .XMP, for run-time reports
  uint16_t entry = 0;   // entry the instruction belongs to
};

struct Header {
  uint8_t verb = kAny, noun = kAny;
};

struct Entry {
  std::vector<Header> headers;
  uint32_t first = 0;   // first instruction
  uint32_t offset = 0;  // byte offset of its first header in the .XMP
};

struct Process {
  std::string file;  // "R.XMP", "12.XMP"
  std::vector<Instr> code;
  std::vector<Entry> entries;
  std::vector<std::string> names;  // kind-4 parameters (labels, macros)
  std::vector<std::string> texts;  // WRITE texts, already unscrambled
  // <stem>.LIN when it fits this .XMP and its source; otherwise why not,
  // said once with the first report that falls back to entry numbers.
  vxk::LineMap lines;
  std::string lines_fault;
  mutable bool lines_fault_said = false;
};

// Where a report points in the author's source: "R.VXR:57" from the line
// map, or "R.XMP entrada 3" without one (the first time with the reason).
std::string WhereInstr(const Process& p, const Instr& in);
std::string WhereEntry(const Process& p, size_t entry);
// The line map of `p` against its .XMP (`compiled`) and, when `source`
// is not null, the source as it is now: "" when usable, or the reason.
std::string CheckLineMap(const Process& p, size_t compiled_size, const std::vector<uint8_t>* source);

// Words, objects and locations as the definitions library reads them.
using Word = defs::Word;
using Object = defs::Object;
using Exit = defs::Exit;
using Location = defs::Location;

struct PixelWindow {
  uint16_t x0 = 0, y0 = 0, xf = 319, yf = 199;
};

struct Database {
  std::array<std::unique_ptr<Process>, kProcessCount> processes;
  std::vector<Word> verbs, nouns, preps;
  std::vector<Word> adjectives;  // A.DAT, when V.DEF has adjectives
  std::vector<Object> objects;
  std::vector<defs::ObjectGrammar> grammar;  // one per object (OG.DAT, or none)
  std::vector<Location> locations;
  std::vector<uint8_t> insides;  // RECIPIEN.DAT, empty when absent
  std::vector<std::string> messages, object_texts, system_messages;
  std::array<PixelWindow, kWindows> windows;
  std::array<std::string, kFunctionKeys> function_keys;
  uint32_t signature = 0;  // of every file read; ties a save to its adventure

  // The location holding the contents of container `obj` (below 252).
  uint8_t Inside(size_t obj) const {
    if (obj < insides.size() && insides[obj] != defs::kNoInside) return insides[obj];
    return static_cast<uint8_t>(obj);
  }
};

// Reads the database from the current directory (ADV). Answers "" or a
// Spanish message naming the file that is missing, damaged or inconsistent.
// `kit_dir` is where the kit's own S.IDX/S.PAK are found when ADV has none.
std::string LoadDatabase(Database* db, const std::string& kit_dir);

// Decodes one compiled process; answers "" or the message. Exposed for the
// loader's fuzz target.
std::string DecodeProcess(const std::vector<uint8_t>& bytes, Process* out);

// Text written in the sources (UTF-8) as the kit's code page (CP850).
std::string Cp(std::string_view utf8);

// Command names and signatures in code order (from the kit's command table).
struct CommandInfo {
  const char* name;
  const char* signature;
};
extern const CommandInfo kCommands[];
extern const int kCommandCount;

}  // namespace rt
