#include "driver.h"

#include <optional>

#include "database.h"
#include "pc/bytes.h"
#include "pc/dos.h"
#include "pc/out.h"
#include "traps.h"
#include "workers.h"

namespace vxk {

const char* const kBannerLines[4] = {
    "VX Compiler Pro, por el taller de Viduvoz.",
    "Este fichero forma parte del entorno de",
    "VXR y no debe ser utilizado desde la l\xA1nea",
    "de comandos.",
};

namespace {

constexpr char kLaunchToken[] = "QTW";
constexpr char kListFile[] = "VXK.TMP";
constexpr char kErrorFile[] = "ERROR.TMP";
constexpr char kConstantsFile[] = "C.DAT";
constexpr size_t kListedNameChars = 12;
constexpr size_t kMessageChars = 80;
const char* const kWordFiles[3] = {"ADV\\V.DAT", "ADV\\N.DAT", "ADV\\P.DAT"};

// A run killed before placing its outputs leaves their scratch files beside
// them (the project's .MCP, ADV's database); nothing else removes them.
void RemoveKilledRunsScratch() {
  for (const char* directory : {".", "ADV"}) pc::dos::RemoveStaleScratch(directory);
}

}  // namespace

// C.DAT, then the two automatic constants, each skipped when its name is
// taken or the table is full.
void LoadConstants(Context& ctx) {
  SourceReader reader;
  int err = reader.Open(kConstantsFile);
  if (err != pc::dos::kOk) {
    throw CompileError{kConstantsFile,
                       err == pc::dos::kFileNotFound ? "No se encuentra C.DAT"
                                                     : "No se puede leer C.DAT",
                       0};
  }
  ctx.globals.Clear();
  std::string line;
  try {
    while (reader.ReadPhysicalLine(&line)) {
      std::string message = AddConstantLine(line, &ctx.globals);
      if (!message.empty()) throw CompileError{kConstantsFile, message, reader.line()};
    }
  } catch (const IoError& e) {
    throw CompileError{kConstantsFile, e.message, reader.line()};
  }
  int64_t records = 0;
  if (RecordCount("ADV\\O.DAT", kObjectRecordBytes, &records))
    ctx.globals.Add("max_obj", static_cast<uint16_t>(records - 1));
  if (RecordCount("ADV\\L.DAT", kLocationRecordBytes, &records))
    ctx.globals.Add("max_loc", static_cast<uint16_t>(records - 1));
}

// A short record at the end (a size that is not a multiple of 7) is no
// word and is left out.
void ReadWordList(BlockReader& reader, WordList* list, Progress* progress) {
  list->Clear();
  uint8_t record[kWordRecordBytes];
  while (!reader.AtEnd() && reader.Read(record, sizeof record)) {
    size_t length = record[0] < kWordChars ? record[0] : kWordChars;
    list->Add(std::string_view(reinterpret_cast<const char*>(record + 1), length),
              record[kWordRecordBytes - 1]);
    progress->Step();
  }
  list->Seal();
}

namespace {

void LoadWordList(Context& ctx, const char* name, WordList* list) {
  BlockReader reader;
  reader.Start(name);
  RefuseOversized(reader.file(), name);
  ReadWordList(reader, list, &ctx.progress);
}

}  // namespace

void LoadWordLists(Context& ctx) {
  LoadWordList(ctx, kWordFiles[0], &ctx.verbs);
  LoadWordList(ctx, kWordFiles[1], &ctx.nouns);
  LoadWordList(ctx, kWordFiles[2], &ctx.third);
}

namespace {

void RequireStage(const Context& ctx, void (*stage)(Context&)) {
  if (stage == nullptr) ctx.Fail("Compilador incompleto: falta una fase");
}

// False when the record did not reach the disk whole.
bool WriteErrorRecord(pc::dos::File* file, const CompileError& error) {
  std::vector<uint8_t> record = ErrorRecord(error);
  int err = file->Write(record.data(), record.size());
  int closed = file->Close();
  return err == pc::dos::kOk && closed == pc::dos::kOk;
}

}  // namespace

std::vector<uint8_t> ErrorRecord(const CompileError& error) {
  pc::ByteWriter w;
  pc::PString<kListedNameChars>(error.file).Write(w);
  pc::PString<kMessageChars>(error.message).Write(w);
  w.U32(static_cast<uint32_t>(error.line));
  return std::move(w.bytes());
}

void CompileOne(Context& ctx, const Stages& stages, bool first, SourceReader* source) {
  ctx.source = nullptr;
  if (first) {
    RequireStage(ctx, stages.load_commands);
    stages.load_commands(ctx);
    LoadConstants(ctx);
  }
  HideCursor();
  if (first) LoadWordLists(ctx);
  if (!CompileSource(ctx, stages, source)) {
    // An empty source (no bytes, or a Ctrl-Z first) is removed, not compiled.
    pc::dos::Delete(ctx.file_name);
  }
}

bool CompileSource(Context& ctx, const Stages& stages, SourceReader* source) {
  ctx.source = nullptr;
  // The list names files of the current directory; a path (only a damaged
  // list holds one) could make an empty file elsewhere be deleted.
  if (ctx.file_name.find_first_of("\\/:") != std::string::npos)
    ctx.Fail("Nombre de fichero no v\xA0lido: " + ctx.file_name);
  int err = source->Open(ctx.file_name);
  if (err != pc::dos::kOk) {
    ctx.Fail((err == pc::dos::kFileNotFound || err == pc::dos::kPathNotFound
                  ? "No se encuentra el fichero "
                  : "No se puede leer el fichero ") +
             ctx.file_name);
  }
  // Set before the first read, which may already be an error at a line.
  ctx.source = source;
  if (source->AtEnd()) {
    source->Close();
    ctx.source = nullptr;
    return false;
  }
  ctx.outputs = OutputsFor(ctx.file_name);
  if (ctx.outputs.kind == FileKind::kMacro) {
    RequireStage(ctx, stages.compile_macro);
    stages.compile_macro(ctx);
  } else {
    RequireStage(ctx, stages.compile_process);
    stages.compile_process(ctx);
  }
  source->Close();
  ctx.source = nullptr;
  return true;
}

bool HasLaunchToken(const std::vector<std::string>& words) {
  return words.size() >= 2 && words[1] == kLaunchToken;
}

int RunCompiler(const std::vector<std::string>& words, const Stages& stages, unsigned threads) {
  if (!HasLaunchToken(words)) {
    for (const char* line : kBannerLines) pc::OutLine(line);
    pc::FlushOut();
    return 0;
  }
  RemoveKilledRunsScratch();
  // The compiler alone changes the project while it runs.
  pc::dos::CacheDirectoryListings(true);
  struct CacheOff {
    ~CacheOff() { pc::dos::CacheDirectoryListings(false); }
  } cache_off;
  pc::dos::File error_file;
  if (pc::dos::Create(kErrorFile, &error_file) != pc::dos::kOk) {
    // Nowhere to report anything: say so on the screen and do nothing.
    pc::OutLine("No se puede crear ERROR.TMP");
    pc::FlushOut();
    return kExitCannotWrite;
  }
  int32_t count = 0;
  if (!ReadNumber(words[0], &count)) count = 0;

  auto ctx = std::make_unique<Context>();
  ctx->progress.Enable(ConsoleAttached());
  SourceReader list;
  SourceReader source;
  std::string first_listed;
  std::optional<CompileError> error;
  bool write_failed = false;
  std::vector<Warning> warnings;
  std::optional<TextCounts> counts;
  auto add_traps = [&](const std::string& name, uint16_t error_line) {
    // Only a listed source read with the run's tables (not C.DAT, not a
    // word list that failed to load).
    if (ctx->commands == nullptr || ctx->file_name != name || name == "C.DAT") return;
    if (!counts) counts = LoadTextCounts();
    for (Warning& w : FindTraps(*ctx, name, *counts, error_line)) warnings.push_back(std::move(w));
  };
  // The failing source's outputs stay as far as they were written, unless
  // one of them could not be written: then none of them changes.
  auto close_outputs = [&](bool keep) {
    if (keep) {
      try {
        ctx->out.Abandon();
        ctx->texts.Abandon();
        ctx->staged.KeepSource();
        return;
      } catch (const IoError& e) {
        error = CompileError{ctx->file_name, e.message, ctx->line()};
      }
    }
    write_failed = true;
    ctx->out.Discard();
    ctx->texts.Discard();
    ctx->staged.DropSource();
  };
  try {
    if (count > 0 && list.Open(kListFile) != pc::dos::kOk)
      throw CompileError{kListFile, "No se encuentra VXK.TMP", 0};
    // The names are read ahead, so that later sources may be compiled
    // beside earlier ones; a fault of the list still stops the run only
    // after every source listed before it.
    std::vector<std::string> names;
    std::optional<CompileError> list_error;
    std::string line;
    for (int32_t i = 0; i < count && !list_error; ++i) {
      try {
        if (list.ReadPhysicalLine(&line)) names.push_back(line.substr(0, kListedNameChars));
        else list_error = CompileError{kListFile, "Faltan nombres de fichero en VXK.TMP",
                                       static_cast<uint16_t>(list.line() + 1)};
      } catch (const IoError& e) {
        list_error = CompileError{kListFile, e.message, list.line()};
      }
    }
    list.Close();
    if (!names.empty()) first_listed = names[0];
    // Gone before a failure is handled: the threads stop there.
    ListCompiler sources(stages, names, threads, &source);
    for (size_t i = 0; i < names.size(); ++i) {
      ctx->file_name = names[i];
      ctx->staged.BeginSource();
      sources.Compile(*ctx, i, i == 0);
      ctx->staged.KeepSource();
      add_traps(names[i], 0);
    }
    if (list_error) throw *list_error;
  } catch (const CompileError& e) {
    error = e;
    close_outputs(true);
  } catch (const IoError& e) {
    error = CompileError{ctx->file_name, e.message, ctx->line()};
    close_outputs(!e.writing);
  }
  if (error && error->line > 0) add_traps(error->file, error->line);
  // Warnings are advice: a disk too full for them has failed the run's
  // outputs already, which the record says.
  AppendWarnings(warnings);
  ctx->source = nullptr;
  std::string failed;
  if (ctx->staged.Commit(&failed) != pc::dos::kOk) {
    // Some outputs may be old and some new: nothing may count as compiled,
    // so the record names the run's first source.
    write_failed = true;
    error = CompileError{first_listed, "Error de escritura en " + failed + ": disco lleno o protegido", 0};
  }
  int status = write_failed ? kExitCannotWrite : 0;
  if (error) {
    if (!WriteErrorRecord(&error_file, *error)) {
      pc::OutLine("No se puede escribir ERROR.TMP: disco lleno o protegido");
      pc::FlushOut();
      return kExitCannotWrite;
    }
    return status;
  }
  error_file.Close();
  if (pc::dos::Delete(kErrorFile) != pc::dos::kOk) return kExitCannotWrite;
  return status;
}

bool IsShellRun(const std::vector<std::string>& words) {
  if (words.empty() || words[0].starts_with("--")) return true;
  if (HasLaunchToken(words)) return false;
  // The environment's launch (any count, then QTW), or a mistyped one ("1
  // qtw": a count and a word), keeps the described protocol and refusal.
  // Anything else from a shell is a list of sources ("vxk R.VXR 1.VXR").
  int32_t count = 0;
  const bool launch_shaped = words.size() == 2 && ReadNumber(words[0], &count) &&
                             words[1].find('.') == std::string::npos;
  return !launch_shaped;
}

namespace {

std::string ShellMessage(const CompileError& e) {
  return e.file + ":" + (e.line > 0 ? std::to_string(e.line) + ":" : "") + " " + e.message;
}

void AddChanged(std::string_view pattern, std::vector<std::string>* names) {
  constexpr uint8_t kChanged = pc::dos::kArchive;
  pc::dos::FindData found;
  for (int e = pc::dos::FindFirst(pattern, kChanged, &found); e == pc::dos::kOk; e = pc::dos::FindNext(&found)) {
    if ((found.attributes & (pc::dos::kDirectory | pc::dos::kVolumeLabel)) != 0) continue;
    if ((found.attributes & kChanged) != 0) names->push_back(found.name);
  }
}

}  // namespace

int RunShell(const std::vector<std::string>& words, const Stages& stages,
             bool (*report)(std::string_view), unsigned threads) {
  bool all = false, changed = false;
  std::vector<std::string> names;
  for (const std::string& w : words) {
    if (w == "--all") {
      all = true;
    } else if (w == "--changed") {
      changed = true;
    } else if (w == "--check") {
      // The old spelling of a plain list of sources: scripts use it. It
      // compiles and writes ADV like any run.
    } else if (w.starts_with("--")) {
      report("vxk: opci\xA2n desconocida: " + w + " (vxk --help)");
      return 2;
    } else {
      names.push_back(w);
    }
  }
  if (changed) {
    AddChanged("*.MAC", &names);
    AddChanged("*.VXR", &names);
  }
  if (names.empty() && !changed) {
    report("vxk: falta el nombre de un fuente (vxk --help)");
    return 2;
  }
  RemoveKilledRunsScratch();
  pc::dos::CacheDirectoryListings(true);
  struct CacheOff {
    ~CacheOff() { pc::dos::CacheDirectoryListings(false); }
  } cache_off;
  int errors = 0;
  auto ctx = std::make_unique<Context>();
  bool first = true;
  std::optional<TextCounts> counts;
  // Each source's traps after it, the error (when there is one) in its place.
  auto traps = [&](const std::string& name, const CompileError* error) {
    if (ctx->commands == nullptr || (error != nullptr && (error->file != name || error->line == 0))) return;
    if (!counts) counts = LoadTextCounts();
    for (const Warning& w : FindTraps(*ctx, name, *counts, error != nullptr ? error->line : 0))
      report(ShellWarning(w));
  };
  // Sources count as compiled only once their outputs are on disk.
  std::vector<std::string> compiled;
  SourceReader source;
  ListCompiler sources(stages, names, threads, &source);
  auto place = [&]() {
    sources.Stop();
    std::string failed;
    if (ctx->staged.Commit(&failed) != pc::dos::kOk) {
      ++errors;
      report("vxk: " + failed + ": disco lleno o protegido");
      compiled.clear();
      return false;
    }
    for (const std::string& n : compiled) pc::dos::SetAttributes(n, 0);
    compiled.clear();
    return true;
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    CompileError error;
    bool failed = false, keep = true;
    ctx->file_name = name;
    ctx->staged.BeginSource();
    try {
      sources.Compile(*ctx, i, first);
      first = false;
      ctx->staged.KeepSource();
      compiled.push_back(name);
      traps(name, nullptr);
    } catch (const CompileError& e) {
      error = e;
      failed = true;
    } catch (const IoError& e) {
      error = CompileError{name, e.message, ctx->line()};
      failed = true;
      keep = !e.writing;
    }
    if (!failed) continue;
    // The sources after a failed one are compiled again, or not at all.
    sources.Stop();
    try {
      if (!keep) throw IoError{};
      ctx->out.Abandon();
      ctx->texts.Abandon();
      ctx->staged.KeepSource();
    } catch (const IoError&) {
      // An output that cannot be written leaves all of this source's old.
      ctx->out.Discard();
      ctx->texts.Discard();
      ctx->staged.DropSource();
    }
    ++errors;
    if (!report(ShellMessage(error))) {
      place();
      return 1;
    }
    traps(name, &error);
    // An error outside the source (C.DAT, the word lists) stops every file.
    if (!all || error.file != name) break;
    place();
    ctx = std::make_unique<Context>();
    first = true;
  }
  place();
  return errors > 0 ? 1 : 0;
}

}  // namespace vxk
