// Loading ADV: every file is read whole, checked field by field, and either
// accepted or refused with a message naming it; nothing is read past a file.
//
//   <n>.XMP        entries: verb, noun, { D4 00 verb noun }, instructions
//                  (u16 code, per parameter: u8 indirection + value bytes)
//   <n>.IDX/.PAK   u32 offsets / per text: u16 length, bytes XOR text key
//   V/N/P.DAT      7-byte words: u8 length 0..5, 5 chars, u8 code
//   A.DAT          the same, adjectives; optional
//   O.DAT          51 bytes: noun, location, weight, u16 attributes, listing
//   OG.DAT         optional, 2 bytes an object: article, adjective code
//   L.DAT          1282 bytes: lit, 8 x (direction, destination), u16 length,
//                  1263 description bytes
//   W.DAT          20 x 4 u16: x0, y0, xf, yf (pixels)
//   F.DAT          9 x (u8 length 0..15, 15 chars)
#include "adventure.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "commands.h"
#include "database.h"
#include "pc/bytes.h"
#include "pc/dos.h"

namespace rt {

// Indexed by command code: DecodeProcess looks up `kCommands[in.code]` for each instruction's
// signature, and CheckCommandTable walks it by code.
const CommandInfo kCommands[] = {
#include "command_table.inc"
};
// Every code at or above this count is refused by DecodeProcess as unknown, so the table's length
// sets the range of valid codes.
const int kCommandCount = static_cast<int>(sizeof(kCommands) / sizeof(kCommands[0]));

namespace {

// An instruction with one of these codes closes its entry: the decoder stops reading the entry
// there and refuses the entry if a macro is still open.
bool IsTerminating(uint16_t code) {
  return code == cmd::kDone || code == cmd::kNotdone || code == cmd::kEnd || code == cmd::kRestart ||
         code == cmd::kExit;
}
// These commands take a label name as their first parameter, and the decoder's second pass
// resolves it. The range test assumes every code from kJzero to kJkey is a conditional jump.
bool IsLabelUse(uint16_t code) {
  return code == cmd::kJump || (code >= cmd::kJzero && code <= cmd::kJkey) || code == cmd::kLoop ||
         code == cmd::kJtimeout;
}

// Counts the value bytes that follow a parameter's indirection byte. Kind '4' takes six: a length
// byte and five characters. Any unknown kind takes none, so only its indirection byte is used.
size_t KindBytes(char kind) {
  switch (kind) {
    case '1': case '2': case '5': case '6': case '7': case '8': case '9': return 1;
    case '3': return 2;
    case '4': return 6;
    default: return 0;
  }
}

// Parameter kinds of a command: positions 2 and 3 of its signature, then 1.
char KindOf(const char* sig, int i) {
  std::string_view s(sig);
  // A signature too short for the position gives ' ', which KindBytes counts as zero value bytes.
  if (i == 0) return s.size() > 1 ? s[1] : ' ';
  if (i == 1) return s.size() > 2 ? s[2] : ' ';
  // A third parameter always reads as a one-byte kind.
  return '1';
}

// Upper-case hex with no leading zeros; the do-while makes 0 give "0", and 300 gives "12C".
std::string Hex(uint32_t v) {
  const char* d = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), d[v & 15]);
    v >>= 4;
  } while (v);
  return s;
}

// FNV-1a over the bytes, then the length is folded in as well. With it, two files whose bytes run
// together the same but split at a different point still hash differently.
uint32_t Mix(uint32_t h, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return (h ^ static_cast<uint32_t>(bytes.size())) * 16777619u;
}

// Fills one Database and hashes, in reading order, every file it reads. The hash starts at the FNV
// offset basis. Each member returns "" on success or a message that names the file.
struct Loader {
  Database* db;
  uint32_t hash = 2166136261u;

  // Reads a whole file; `required` turns a missing one into an error.
  int Read(const std::string& name, std::vector<uint8_t>* bytes) {
    // Only a successful read is mixed into the hash, so an absent optional file leaves the
    // signature unchanged.
    int err = pc::dos::ReadFile(name, bytes);
    if (err == pc::dos::kOk) hash = Mix(hash, *bytes);
    return err;
  }

  // A text index/pack pair "<stem>.IDX"/"<stem>.PAK"; a process without
  // texts has neither, and the adventure's own M and O pairs may be absent.
  std::string Texts(const std::string& stem, std::vector<std::string>* out, bool required) {
    std::vector<uint8_t> index, pack;
    int e1 = Read(stem + ".IDX", &index);
    int e2 = Read(stem + ".PAK", &pack);
    // Only when both files are missing, and the pair is not required, does the process get no
    // texts. If one file is present without the other, that is an error.
    if (e1 == pc::dos::kFileNotFound && e2 == pc::dos::kFileNotFound && !required) return "";
    if (e1 != pc::dos::kOk) return rt::Cp("No se puede leer ") + stem + ".IDX";
    if (e2 != pc::dos::kOk) return rt::Cp("No se puede leer ") + stem + ".PAK";
    return defs::ReadTexts(index, pack, stem, out);
  }

  std::string Words(const std::string& name, std::vector<Word>* out) {
    std::vector<uint8_t> bytes;
    if (Read(name, &bytes) != pc::dos::kOk) return "No se encuentra " + name;
    return defs::ReadWordList(bytes, name, out);
  }

  std::string Objects() {
    std::vector<uint8_t> bytes;
    if (Read("O.DAT", &bytes) != pc::dos::kOk) return "No se encuentra O.DAT";
    std::string err = defs::ReadObjects(bytes, "O.DAT", &db->objects);
    // The limit is checked only after the file has parsed cleanly, so a damaged file reports its
    // own error first.
    if (err.empty() && db->objects.size() > defs::kMaxObjects) return rt::Cp("O.DAT: más de 255 objetos");
    return err;
  }

  // Present when O.DEF names its containers: where each one's contents lie.
  std::string Insides() {
    std::vector<uint8_t> bytes;
    int err = Read(defs::kInsidesFile, &bytes);
    // With no insides file, db->insides stays empty.
    if (err == pc::dos::kFileNotFound) return "";
    if (err != pc::dos::kOk) return rt::Cp("No se puede leer ") + defs::kInsidesFile;
    return defs::ReadInsides(bytes, defs::kInsidesFile, db->objects, db->locations.size(), &db->insides);
  }

  // OG.DAT is there only when O.DEF gives articles or adjectives; without
  // it every object has neither, as in an adventure older than them.
  std::string Grammar() {
    std::vector<uint8_t> bytes;
    int err = Read("OG.DAT", &bytes);
    // The default grammar is sized before reading, so with no file every object still has one
    // empty entry. ReadGrammar is given the object count to match against.
    db->grammar.assign(db->objects.size(), defs::ObjectGrammar{});
    if (err == pc::dos::kFileNotFound) return "";
    if (err != pc::dos::kOk) return "No se puede leer OG.DAT";
    std::string e = defs::ReadGrammar(bytes, "OG.DAT", db->objects.size(), &db->grammar);
    if (!e.empty()) return e + rt::Cp(" (no es del O.DAT de ahora: compile O.DEF con F9)");
    return "";
  }

  std::string Locations() {
    std::vector<uint8_t> bytes;
    if (Read("L.DAT", &bytes) != pc::dos::kOk) return "No se encuentra L.DAT";
    std::string err = defs::ReadLocations(bytes, "L.DAT", &db->locations);
    // The count must be between 1 and kMaxLocations; an empty L.DAT is refused as well.
    if (err.empty() && (db->locations.empty() || db->locations.size() > defs::kMaxLocations))
      return rt::Cp("L.DAT: debe tener de 1 a 252 localidades");
    return err;
  }

  std::string Windows() {
    std::vector<uint8_t> bytes;
    int err = Read("W.DAT", &bytes);
    if (err == pc::dos::kFileNotFound) return "";  // the editor's defaults
    if (err != pc::dos::kOk) return "No se puede leer W.DAT";
    // There are kWindows windows, each four u16 values, so eight bytes a window.
    if (bytes.size() != kWindows * 8) return rt::Cp("W.DAT dañado: debe tener 160 bytes");
    pc::ByteReader r(bytes);
    for (PixelWindow& w : db->windows) {
      w.x0 = r.U16();
      w.y0 = r.U16();
      w.xf = r.U16();
      w.yf = r.U16();
      // Corners must lie on a 640x480 screen and be inclusive: x0 == xf gives a window one pixel
      // wide, while xf < x0 is refused.
      if (w.x0 > 639 || w.xf > 639 || w.y0 > 479 || w.yf > 479 || w.xf < w.x0 || w.yf < w.y0)
        return rt::Cp("W.DAT dañado: ventana fuera de la pantalla");
    }
    return "";
  }

  std::string FunctionKeys() {
    std::vector<uint8_t> bytes;
    int err = Read("F.DAT", &bytes);
    if (err == pc::dos::kFileNotFound) return "";
    if (err != pc::dos::kOk) return "No se puede leer F.DAT";
    // Each key takes a 16-byte slot: a length byte, then 15 characters. Key index 2, for example,
    // uses bytes 32 to 47 and is reported as F3.
    if (bytes.size() != kFunctionKeys * 16) return rt::Cp("F.DAT dañado: debe tener 144 bytes");
    for (int k = 0; k < kFunctionKeys; ++k) {
      uint8_t len = bytes[k * 16];
      if (len > 15) return rt::Cp("F.DAT dañado: texto de F") + std::to_string(k + 1);
      db->function_keys[k].assign(reinterpret_cast<const char*>(&bytes[k * 16 + 1]), len);
    }
    return "";
  }
};

// Checks a process against the rest of the database once loaded: every
// WRITE names an existing text.
std::string CheckTexts(const Process& p, const std::string& pak) {
  // The decoder always reads a WRITE's single parameter as a u16 text number, and here it must
  // index the process's own texts.
  for (const Instr& in : p.code)
    if (in.code == cmd::kWrite && in.p[0].value >= p.texts.size())
      return p.file + ": el texto " + std::to_string(in.p[0].value) + rt::Cp(" no está en ") + pak +
             " (compile de nuevo la aventura)";
  return "";
}

// The compiled processes were encoded with ADV\VXR.CON: a table that lays
// out any command's parameters otherwise than the runtime reads them
// (another kit version, a hand-edited table) would be misread.
std::string CheckCommandTable(const std::vector<uint8_t>& text) {
  // Only the byte width of each parameter kind is compared, so two kinds of the same width count
  // as the same. A table shorter than the runtime's fails at its first missing code. Extra codes
  // in the table are not checked.
  vxk::CommandTable table;
  table.Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()));
  for (int code = 0; code < kCommandCount; ++code) {
    std::string_view theirs = code < static_cast<int>(table.size()) ? table.At(static_cast<uint16_t>(code)).Signature()
                                                                    : std::string_view();
    const char* mine = kCommands[code].signature;
    int n = vxk::ParameterCount(mine);
    bool same = code < static_cast<int>(table.size()) && vxk::ParameterCount(theirs) == n;
    for (int i = 1; same && i <= n; ++i)
      same = KindBytes(vxk::ParameterKind(theirs, i)) == KindBytes(vxk::ParameterKind(mine, i));
    if (!same)
      return "VXR.CON no es la tabla de comandos de este " + rt::Cp("intérprete: el comando ") +
             std::to_string(code) + " (" + kCommands[code].name + ") no lleva los mismos " +
             rt::Cp("parámetros");
  }
  return "";
}

}  // namespace

// Decodes in one pass, filling entries, instructions and label names; a second pass then points
// each jump at its label. Labels are scoped: 0 outside macros, and a new number for each macro. On
// error it returns a message with the byte offset, and `out` may already be partly filled.
std::string DecodeProcess(const std::vector<uint8_t>& bytes, Process* out) {
  const std::string& f = out->file;
  size_t pos = 0;
  // Gives the offset in decimal and in hex: byte 300 reads " en el byte 300 (12Ch)".
  auto at = [&](size_t p) { return " en el byte " + std::to_string(p) + " (" + Hex(static_cast<uint32_t>(p)) + "h)"; };
  std::map<std::pair<int, std::string>, int32_t> labels;  // (scope, name) -> instruction
  std::vector<int> scope_of;
  int scope = 0, scopes = 0;
  while (pos < bytes.size()) {
    // An entry needs at least its two header bytes, verb and noun.
    if (bytes.size() - pos < 2) return f + rt::Cp(" dañado: entrada incompleta") + at(pos);
    Entry e;
    e.offset = static_cast<uint32_t>(pos);
    e.headers.push_back({bytes[pos], bytes[pos + 1]});
    pos += 2;
    // Each four-byte group that starts with the kAlterna code adds one more verb/noun header to
    // the same entry.
    while (bytes.size() - pos >= 4 && pc::GetU16(&bytes[pos]) == cmd::kAlterna) {
      e.headers.push_back({bytes[pos + 2], bytes[pos + 3]});
      pos += 4;
    }
    // Index in `code` of the entry's first instruction.
    e.first = static_cast<uint32_t>(out->code.size());
    uint16_t entry_number = static_cast<uint16_t>(out->entries.size());
    out->entries.push_back(std::move(e));
    for (;;) {
      if (bytes.size() - pos < 2) return f + rt::Cp(" dañado: la entrada ") + std::to_string(entry_number) + " no termina";
      Instr in;
      in.offset = static_cast<uint32_t>(pos);
      in.entry = entry_number;
      in.code = pc::GetU16(&bytes[pos]);
      pos += 2;
      // kAlterna is valid only among the headers, so inside an entry it counts as unknown.
      if (in.code >= kCommandCount || in.code == cmd::kAlterna)
        return f + rt::Cp(" dañado: instrucción desconocida ") + std::to_string(in.code) + at(in.offset);
      const char* sig = kCommands[in.code].signature;
      // The first signature character gives the parameter count, 0 to 3; any other character means
      // none. WRITE always has one parameter, read as kind '3'.
      int n = (sig[0] >= '0' && sig[0] <= '3') ? sig[0] - '0' : 0;
      if (in.code == cmd::kWrite) n = 1;
      in.count = static_cast<uint8_t>(n);
      for (int i = 0; i < n; ++i) {
        char kind = in.code == cmd::kWrite ? '3' : KindOf(sig, i);
        // The indirection byte plus the value bytes: kind '3' needs 3, kind '4' needs 7.
        size_t need = 1 + KindBytes(kind);
        if (bytes.size() - pos < need) return f + rt::Cp(" dañado: instrucción incompleta") + at(in.offset);
        in.p[i].indirect = bytes[pos];
        // Indirection must be 0 or 1. `in.indirect` is set when any parameter is indirect.
        if (in.p[i].indirect > 1) return f + rt::Cp(" dañado: indirección no válida") + at(pos);
        in.indirect |= in.p[i].indirect;
        // The name goes into the process's name pool and the parameter holds its index. At most
        // five characters are kept, but all seven bytes are consumed.
        if (kind == '4') {
          uint8_t len = bytes[pos + 1];
          std::string name(reinterpret_cast<const char*>(&bytes[pos + 2]), std::min<uint8_t>(len, 5));
          in.p[i].value = static_cast<uint16_t>(out->names.size());
          out->names.push_back(name);
        } else if (kind == '3') {
          in.p[i].value = pc::GetU16(&bytes[pos + 1]);
        } else if (need == 2) {
          in.p[i].value = bytes[pos + 1];
        }
        pos += need;
      }
      // Macros cannot nest. Each macro gets a fresh scope number, starting at 1, so the same label
      // name can appear in different macros.
      if (in.code == cmd::kMacro) {
        if (scope != 0) return f + rt::Cp(" dañado: macro dentro de otra macro") + at(in.offset);
        scope = ++scopes;
      }
      // Runs parallel to `code` and is pushed before ENDMACRO resets the scope, so ENDMACRO itself
      // still belongs to its macro.
      scope_of.push_back(scope);
      // A label points at its own instruction index, which is `code.size()` before the push.
      if (in.code == cmd::kLabel) {
        auto key = std::make_pair(scope, out->names[in.p[0].value]);
        if (labels.count(key)) return f + rt::Cp(" dañado: etiqueta repetida «") + key.second + rt::Cp("»") + at(in.offset);
        labels[key] = static_cast<int32_t>(out->code.size());
      }
      if (in.code == cmd::kEndmacro) {
        if (scope == 0) return f + rt::Cp(" dañado: fin de macro sin macro") + at(in.offset);
        scope = 0;
      }
      out->code.push_back(in);
      // A macro must be closed before the instruction that ends its entry.
      if (IsTerminating(in.code)) {
        if (scope != 0) return f + rt::Cp(" dañado: macro sin final") + at(in.offset);
        break;
      }
    }
  }
  // A jump finds only labels in its own scope, so jumping into or out of a macro is reported as a
  // missing label.
  for (size_t i = 0; i < out->code.size(); ++i) {
    Instr& in = out->code[i];
    if (!IsLabelUse(in.code)) continue;
    auto it = labels.find({scope_of[i], out->names[in.p[0].value]});
    if (it == labels.end())
      return f + rt::Cp(": la etiqueta «") + out->names[in.p[0].value] + rt::Cp("» no está en el proceso") + at(in.offset);
    in.target = it->second;
  }
  return "";
}

// <stem>.LIN beside the .XMP; its source is looked for in the project, the
// directory above ADV. Nothing here stops a game: without a map the
// reports name entries.
static void LoadLineMap(const std::string& stem, size_t compiled_size, Process* p) {
  std::vector<uint8_t> bytes;
  const std::string name = stem + ".LIN";
  // The .LIN file is read with a 64 MiB cap, and its source below with a 16 MiB cap.
  int err = pc::dos::ReadFile(name, &bytes, size_t{64} << 20);
  if (err != pc::dos::kOk) {
    // The fault is only recorded here; Fallback shows it once, with the first location report.
    p->lines_fault = err == pc::dos::kFileNotFound ? "falta " + name : "no se puede leer " + name;
    return;
  }
  std::string why = vxk::ReadLineMap(bytes, &p->lines);
  if (!why.empty()) {
    p->lines = {};
    p->lines_fault = name + " " + why;
    return;
  }
  std::vector<uint8_t> source;
  // The source is looked up relative to the parent directory. If it cannot be read, only the
  // offsets are checked, not the source hash.
  bool have_source = pc::dos::ReadFile("..\\" + p->lines.source, &source, size_t{16} << 20) == pc::dos::kOk;
  p->lines_fault = CheckLineMap(*p, compiled_size, have_source ? &source : nullptr);
  // When any check fails, the map is cleared, so locations fall back to entry numbers.
  if (!p->lines_fault.empty()) p->lines = {};
}

std::string CheckLineMap(const Process& p, size_t compiled_size, const std::vector<uint8_t>* source) {
  const vxk::LineMap& m = p.lines;
  const std::string name = p.file.substr(0, p.file.find('.')) + ".LIN";
  // The map must have points and match the .XMP's size exactly; otherwise it belongs to another
  // compilation.
  if (m.points.empty() || m.compiled_size != compiled_size) return name + " no es de este " + p.file;
  // Every point starts an entry or an instruction of the process.
  std::vector<uint32_t> starts;
  for (const Entry& e : p.entries) starts.push_back(e.offset);
  for (const Instr& in : p.code) starts.push_back(in.offset);
  // Sorted so that binary_search can test each point.
  std::sort(starts.begin(), starts.end());
  for (const vxk::LinePoint& point : m.points)
    if (!std::binary_search(starts.begin(), starts.end(), point.offset)) return name + " no es de este " + p.file;
  // Size and hash are compared only when the source was read.
  if (source != nullptr &&
      (source->size() != m.source_size || vxk::SourceHash(source->data(), source->size()) != m.source_hash))
    return m.source + rt::Cp(" cambió después de compilarlo (F9)");
  return "";
}

namespace {

// The first report after a map fault carries the reason; later reports show just the file and
// entry.
std::string Fallback(const Process& p, std::string where) {
  if (!p.lines_fault_said && !p.lines_fault.empty()) {
    p.lines_fault_said = true;
    where += rt::Cp(" (sin líneas: ") + p.lines_fault + ")";
  }
  return where;
}

}  // namespace

std::string WhereInstr(const Process& p, const Instr& in) {
  // LineAt gives a negative value when no line applies; with an empty map the lookup is skipped.
  int line = p.lines.points.empty() ? -1 : vxk::LineAt(p.lines, in.offset);
  if (line >= 0) return p.lines.source + ":" + std::to_string(line);
  return Fallback(p, p.file + " entrada " + std::to_string(in.entry));
}

std::string WhereEntry(const Process& p, size_t entry) {
  // An entry number outside the process goes straight to the fallback text.
  int line = p.lines.points.empty() || entry >= p.entries.size() ? -1 : vxk::LineAt(p.lines, p.entries[entry].offset);
  if (line >= 0) return p.lines.source + ":" + std::to_string(line);
  return Fallback(p, p.file + " entrada " + std::to_string(entry));
}

std::string LoadDatabase(Database* db, const std::string& kit_dir) {
  *db = Database{};
  Loader ld{db};
  std::string err;
  std::vector<uint8_t> table;
  // VXR.CON is optional and is checked only when readable. It is read outside the Loader, so it
  // does not enter the signature.
  if (pc::dos::ReadFile("VXR.CON", &table) == pc::dos::kOk && !(err = CheckCommandTable(table)).empty())
    return err;
  if (!(err = ld.Words("V.DAT", &db->verbs)).empty()) return err;
  if (!(err = ld.Words("N.DAT", &db->nouns)).empty()) return err;
  if (!(err = ld.Words("P.DAT", &db->preps)).empty()) return err;
  if (pc::dos::FileExists("A.DAT") && !(err = ld.Words("A.DAT", &db->adjectives)).empty()) return err;
  // Objects come before Grammar, which needs the object count. Locations come before Insides,
  // which needs the location count.
  if (!(err = ld.Objects()).empty()) return err;
  if (!(err = ld.Grammar()).empty()) return err;
  if (!(err = ld.Locations()).empty()) return err;
  if (!(err = ld.Insides()).empty()) return err;
  if (!(err = ld.Windows()).empty()) return err;
  if (!(err = ld.FunctionKeys()).empty()) return err;
  if (!(err = ld.Texts("M", &db->messages, false)).empty()) return err;
  if (!(err = ld.Texts("O", &db->object_texts, false)).empty()) return err;
  // If the adventure has either S file, its own pair wins and must be complete. Otherwise the
  // kit's pair is used, and it is optional. An empty kit_dir leaves no system messages.
  if (pc::dos::FileExists("S.IDX") || pc::dos::FileExists("S.PAK")) {
    if (!(err = ld.Texts("S", &db->system_messages, true)).empty()) return err;
  } else if (!kit_dir.empty()) {
    if (!(err = ld.Texts(kit_dir + "/ADV/S", &db->system_messages, false)).empty()) return err;
  }
  // Direction 255 marks an unused exit; every other exit must lead to an existing location.
  for (const Location& l : db->locations)
    for (const Exit& e : l.exits)
      if (e.direction != 255 && e.destination >= db->locations.size())
        return "L.DAT: una salida lleva a la localidad " + std::to_string(e.destination) + ", que no existe";
  // Contents of a container lie at its inside: the location numbered as the
  // container, unless the compiler gave it one (RECIPIEN.DAT); an inside
  // must not be a location's number.
  std::vector<bool> inside(256, false);
  // First pass: mark every container's inside, so an object can start in a container listed after
  // it.
  for (size_t i = 0; i < db->objects.size(); ++i)
    if (db->objects[i].attributes & kAttrContainer) inside[db->Inside(i)] = true;
  for (size_t i = 0; i < db->objects.size(); ++i) {
    uint8_t at = db->objects[i].location;
    if ((db->objects[i].attributes & kAttrContainer) && db->Inside(i) < db->locations.size())
      return "O.DAT: el recipiente " + std::to_string(i) +
             rt::Cp(" tiene el número de una localidad; en O.DEF escriba @NOMBRE en vez de @") +
             std::to_string(i);
    // Values from kNotCreated upward are skipped. With 10 locations, an object at 12 is accepted
    // only if some container's inside is 12.
    if (at < kNotCreated && at >= db->locations.size() && !inside[at])
      return "O.DAT: el objeto " + std::to_string(i) + " empieza en " + std::to_string(at) +
             rt::Cp(", que no es una localidad ni un recipiente");
  }

  pc::dos::FindData found;
  std::vector<std::string> names;
  // All names are gathered first, before any process is read.
  for (int e = pc::dos::FindFirst("*.XMP", 0, &found); e == pc::dos::kOk; e = pc::dos::FindNext(&found))
    names.push_back(found.name);
  for (const std::string& name : names) {
    std::string stem = name.substr(0, name.find('.'));
    int number = -1;
    if (stem == "R") number = kResponseProcess;
    else if (stem == "I") number = kInputProcess;
    else if (!stem.empty() && stem.size() <= 3 && stem.find_first_not_of("0123456789") == std::string::npos)
      number = std::stoi(stem);
    // A numeric stem that equals R's or I's number is skipped, so it cannot replace them.
    if (number < 0 || number > 255 || (number == kResponseProcess && stem != "R") ||
        (number == kInputProcess && stem != "I"))
      continue;  // not a process the runtime can run (0.XMP, 64.XMP, names)
    auto p = std::make_unique<Process>();
    p->file = name;
    std::vector<uint8_t> bytes;
    // A listed process that cannot be read stops the whole load.
    if (ld.Read(name, &bytes) != pc::dos::kOk) return "No se puede leer " + name;
    if (!(err = DecodeProcess(bytes, p.get())).empty()) return err;
    std::string stem_texts = std::to_string(number);
    // A process's texts are `<number>.IDX` and `<number>.PAK`, and are optional.
    if (!(err = ld.Texts(stem_texts, &p->texts, false)).empty()) return err;
    if (!(err = CheckTexts(*p, stem_texts + ".PAK")).empty()) return err;
    // The line map never stops the load; its faults only change how locations are reported.
    LoadLineMap(stem, bytes.size(), p.get());
    db->processes[number] = std::move(p);
  }
  if (!db->processes[kResponseProcess])
    return "No se encuentra R.XMP: compile la aventura (F9) antes de probarla";
  // The signature covers every file read through the Loader, in the order above.
  db->signature = ld.hash;
  return "";
}

}  // namespace rt
