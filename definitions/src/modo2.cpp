/*
 * Drives the compile of one definitions file and delivers its verdict in one of two ways. RunModo2
 * serves the environment's launch, where the letter comes first and the QTW token switches the
 * verdict from printed lines to an ERROR.TMP record. RunShell serves a command line of -- options
 * and file names and reports errors through a callback. Both load sources through LoadFile, take
 * the in-memory outputs of CompileDefinitions and pass them to WriteOutputs, so the disk is
 * touched only after the whole file compiled.
 */
#include "modo2.h"

#include <memory>

#include "compile.h"
#include "pc/bytes.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/out.h"

namespace defs {

namespace {

namespace dos = pc::dos;

constexpr char kLaunchToken[] = "QTW";
constexpr char kErrorFile[] = "ERROR.TMP";
constexpr size_t kMessageChars = 80;
// A definitions file is text an author typed; far past any real one, a
// file is refused before it is read into memory.
constexpr size_t kMaxSourceBytes = size_t{16} << 20;

// The DOS reader is given the 16 MiB cap, so an oversized source is turned away before its bytes
// are read into memory.
int LoadFile(std::string_view name, std::vector<uint8_t>* bytes) {
  return dos::ReadFile(name, bytes, kMaxSourceBytes);
}

// Every output is written beside its target first; only when all are
// complete do they replace the old files. An output whose file already
// holds its bytes is left alone (no write, no wait for the disk).
std::optional<DefError> WriteOutputs(const std::vector<Output>& outputs) {
  std::vector<std::unique_ptr<dos::StagedFile>> staged;
  std::vector<const Output*> changed;
  std::vector<const Output*> removed;
  // This pass only decides. A removal whose file is absent drops out, and so does an output whose
  // file already holds the same bytes; a file that cannot be read counts as changed.
  for (const Output& o : outputs) {
    if (o.remove) {
      if (dos::FileExists(o.name)) removed.push_back(&o);
      continue;
    }
    std::vector<uint8_t> old;
    if (LoadFile(o.name, &old) == dos::kOk && old == o.bytes) continue;
    changed.push_back(&o);
  }
  // Every changed output is staged beside its target. The first staging failure returns before any
  // Commit, so all the old files stay as they were.
  for (const Output* out : changed) {
    const Output& o = *out;
    auto f = std::make_unique<dos::StagedFile>();
    int e = f->Create(o.name);
    if (e == dos::kOk) e = f->file().Write(o.bytes.data(), o.bytes.size());
    if (e != dos::kOk) return Fail(0, "No se puede escribir ", o.name);
    staged.push_back(std::move(f));
  }
  for (size_t i = 0; i < staged.size(); ++i)
    if (staged[i]->Commit() != dos::kOk) return Fail(0, "No se puede escribir ", changed[i]->name);
  // Deletions run after every commit, so a removed file disappears only once the new outputs are
  // in place.
  for (const Output* o : removed)
    if (dos::Delete(o->name) != dos::kOk) return Fail(0, "No se puede borrar ", o->name);
  return std::nullopt;
}

std::string Cp850(std::string_view utf8) { return Spanish(utf8); }

}  // namespace

std::vector<uint8_t> ErrorRecord(const std::string& message, int32_t line) {
  pc::ByteWriter w;
  pc::PString<kMessageChars>(message).Write(w);
  // The signed line is stored as its 32-bit pattern, which reads back as the same signed value.
  w.U32(static_cast<uint32_t>(line));
  return std::move(w.bytes());
}

int RunModo2(const std::vector<std::string>& words, void (*to_screen)()) {
  // Only a one-character first word is taken as a letter; whether it names a definitions file is
  // left to CompileDefinitions.
  if (words.empty() || words[0].size() != 1) {
    pc::OutLine(Cp850("MODO2: compilador de definiciones del entorno VXR."));
    pc::OutLine(Cp850("Uso: MODO2 letra   (l, o, v, m o s: compila L.DEF, O.DEF, V.DEF, M.DEF o S.DEF"));
    pc::OutLine(Cp850("                   del directorio actual en los ficheros de ADV)"));
    pc::FlushOut();
    return 2;
  }
  const bool launched = words.size() >= 2 && words[1] == kLaunchToken;
  // A verdict left by an earlier run must not pass for this one's.
  if (dos::FileExists(kErrorFile)) dos::Delete(kErrorFile);

  Result r = CompileDefinitions(words[0][0], &LoadFile);
  std::optional<DefError> error = r.error;
  if (!error) error = WriteOutputs(r.outputs);

  // The name used in messages is the letter upper-cased, so "o" gives "O.DEF".
  std::string file(1, static_cast<char>(pc::cp850::DosUpper(static_cast<uint8_t>(words[0][0]))));
  file += ".DEF";
  if (!launched) {
    if (error) {
      pc::OutLine(file + Cp850(": error en línea ") + std::to_string(error->line) + " : " + error->message);
    } else {
      std::string names;
      for (const Output& o : r.outputs)
        if (!o.remove) names += " " + o.name;
      pc::OutLine(file + Cp850(" compilado:") + names);
    }
    pc::FlushOut();
    return error ? 1 : 0;
  }
  // A launched run that compiled writes nothing and prints nothing. The absence of ERROR.TMP,
  // deleted above, is the verdict.
  if (!error) return 0;
  std::vector<uint8_t> record = ErrorRecord(error->message, error->line);
  dos::File f;
  if (dos::Create(kErrorFile, &f) != dos::kOk || f.Write(record.data(), record.size()) != dos::kOk ||
      f.Close() != dos::kOk) {
    if (to_screen != nullptr) to_screen();
    pc::OutLine(Cp850("No se puede crear ERROR.TMP"));
    pc::FlushOut();
    return 1;
  }
  // A compile error delivered through ERROR.TMP still answers 0; the answer is 1 only when the
  // record could not be written.
  return 0;
}

bool IsShellRun(const std::vector<std::string>& words) {
  return !words.empty() && words[0].starts_with("--");
}

int RunShell(const std::vector<std::string>& words, bool (*report)(std::string_view)) {
  // --check is accepted and changes nothing. Any other word starting with -- is refused with code
  // 2 before anything compiles.
  bool all = false, changed = false;
  std::vector<std::string> files;
  for (const std::string& w : words) {
    if (w == "--all") {
      all = true;
    } else if (w == "--changed") {
      changed = true;
    } else if (w == "--check") {
    } else if (w.starts_with("--")) {
      report(Cp850("modo2: opción desconocida: ") + w + " (modo2 --help)");
      return 2;
    } else {
      std::string name = w;
      for (char& c : name) c = static_cast<char>(pc::cp850::DosUpper(static_cast<uint8_t>(c)));
      // A name is upper-cased and a lone letter gains ".DEF", so "o" and "o.def" both become
      // "O.DEF".
      if (name.size() == 1) name += ".DEF";
      if (name.size() != 5 || name.substr(1) != ".DEF" || std::string_view("LOVMS").find(name[0]) == std::string_view::npos) {
        report(Cp850("modo2: no es un fichero de definiciones (L, O, V, M o S.DEF): ") + w);
        return 2;
      }
      files.push_back(name);
    }
  }
  if (changed) {
    dos::FindData found;
    // An entry counts only when its archive bit is set, its directory and volume-label bits are
    // clear, and its letter is L, O, V, M or S.
    for (int e = dos::FindFirst("?.DEF", dos::kArchive, &found); e == dos::kOk; e = dos::FindNext(&found)) {
      if ((found.attributes & (dos::kDirectory | dos::kVolumeLabel)) != 0) continue;
      if ((found.attributes & dos::kArchive) == 0) continue;
      std::string name = found.name;
      for (char& c : name) c = static_cast<char>(pc::cp850::DosUpper(static_cast<uint8_t>(c)));
      if (std::string_view("LOVMS").find(name[0]) != std::string_view::npos) files.push_back(name);
    }
  }
  // With --changed and nothing marked, the run ends with 0 and no message.
  if (files.empty() && !changed) {
    report(Cp850("modo2: falta el nombre de un fichero de definiciones (modo2 --help)"));
    return 2;
  }
  int errors = 0;
  for (const std::string& file : files) {
    // Adding 32 turns the upper-case letter back into lower case.
    Result r = CompileDefinitions(static_cast<char>(file[0] + 32), &LoadFile);
    std::optional<DefError> error = r.error;
    if (!error) error = WriteOutputs(r.outputs);
    if (!error) {
      // Clearing the attributes removes the archive mark, so a later --changed skips this file.
      dos::SetAttributes(file, 0);
      continue;
    }
    ++errors;
    // A line of 0, as write failures have, is left out, giving "O.DEF: message" instead of
    // "O.DEF:12: message".
    std::string where = file + ":" + (error->line > 0 ? std::to_string(error->line) + ":" : "");
    // The run stops when report answers false, or after the first error without --all. The exit
    // code is 1 if any file failed.
    if (!report(where + " " + error->message) || !all) break;
  }
  return errors > 0 ? 1 : 0;
}

}  // namespace defs
