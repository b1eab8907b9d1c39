// A process file: '#' local constants, one '\' name line, and entries, each
// one or more '-verb noun' headers followed by instructions up to a
// terminating command. Compiled into ADV\<stem>.XMP:
//
//   verb, noun (255 = "*"), { D4 00 verb noun }, instructions ... (per entry)
//   WRITE:       14 01, 00, u16 text number (texts into the .IDX/.PAK pair)
//   macro call:  B7 00 and its parameters, the whole <name>.MCP, B8 00
#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "commands.h"
#include "context.h"
#include "database.h"
#include "encode.h"
#include "labels.h"
#include "pc/cp850.h"
#include "pc/dos.h"

namespace vxk {

namespace {

constexpr std::string_view kExpectedHeader = "Se espera gui\xA2n o '\\'";
constexpr std::string_view kTwoNames = "Un proceso no puede tener m\xA0s de un nombre";
constexpr std::string_view kBadName = "Nombre de proceso incorrecto";
constexpr std::string_view kNeedVerbNoun = "Debe especificar verbo y nombre";
constexpr std::string_view kUnknownVerb = "Verbo desconocido";
constexpr std::string_view kUnknownNoun = "Nombre desconocido";
constexpr std::string_view kExpectedCommand = "Se espera comando";
constexpr std::string_view kMacroMissing = "No se encuentra macro ";
constexpr std::string_view kEntryCut = "Fin de Fichero Inesperado";
constexpr std::string_view kTooManyTexts = "Demasiados textos en proceso";
constexpr std::string_view kNoBrace = "El texto debe seguir a instrucci\xA2n WRITE entre llaves";
constexpr std::string_view kTextTooLong = "Texto demasiado largo";
constexpr std::string_view kTextCut = "Fin de fichero inesperado";
constexpr std::string_view kUnbalancedLabel = "Etiqueta no definida o no utilizada:";

constexpr uint32_t kMaxTexts = 65535;
constexpr size_t kHeaderWordChars = 5;

void CompileHeader(Context& ctx, std::string_view line) {
  ctx.progress.Step();
  // Words are short: a plain walk beats a library search here.
  size_t space = 0;
  while (space < line.size() && line[space] != ' ') ++space;
  if (space == line.size()) ctx.Fail(kNeedVerbNoun);
  size_t noun_end = space + 1;
  while (noun_end < line.size() && line[noun_end] != ' ') ++noun_end;
  std::string_view verb_written = line.substr(1, space - 1);
  std::string_view noun_written = line.substr(space + 1, noun_end - space - 1);
  std::string_view verb = verb_written.substr(0, kHeaderWordChars);
  std::string_view noun = noun_written.substr(0, kHeaderWordChars);
  // The message names the word as written, so a typing slip shows.
  auto unknown = [&](std::string_view message, std::string_view word) {
    std::string m(message);
    if (!word.empty()) m.append(": ").append(word);
    ctx.Fail(m);
  };
  uint8_t code = kAnyWord;
  if (verb != "*" && !ctx.run_tables->verbs.Find(verb, &code)) unknown(kUnknownVerb, verb_written);
  ctx.out.AppendU8(code);
  code = kAnyWord;
  if (noun != "*" && !ctx.run_tables->nouns.Find(noun, &code)) unknown(kUnknownNoun, noun_written);
  ctx.out.AppendU8(code);
}

// The text of a WRITE, from its '{' to the next '}', on as many physical
// lines as it takes; those later lines are taken exactly as written.
void CompileText(Context& ctx, std::string_view params) {
  if (ctx.texts.count() >= kMaxTexts) ctx.Fail(kTooManyTexts);
  size_t brace = params.find('{');
  if (brace == std::string_view::npos) ctx.Fail(kNoBrace);
  std::string_view rest = params.substr(brace + 1);
  const uint16_t number = static_cast<uint16_t>(ctx.texts.count());
  // A text on its own line (the usual one) goes from the line as it is.
  if (size_t close = rest.find('}'); close != std::string_view::npos) {
    if (close > kMaxTextBytes) ctx.Fail(kTextTooLong);
    ctx.texts.Add(rest.substr(0, close));
    ctx.out.AppendU8(0);
    ctx.out.AppendU16(number);
    return;
  }
  static thread_local std::string text, physical;
  text.clear();
  for (;;) {
    size_t close = rest.find('}');
    std::string_view piece = rest.substr(0, close);
    if (text.size() + piece.size() > kMaxTextBytes) ctx.Fail(kTextTooLong);
    text.append(piece);
    if (close != std::string_view::npos) break;
    if (ctx.source->AtEnd()) ctx.Fail(kTextCut);
    ctx.source->ReadPhysicalLine(&physical);
    rest = physical;
  }
  ctx.texts.Add(text);
  ctx.out.AppendU8(0);
  ctx.out.AppendU16(number);
}

// Macros kept in the run's cache, at most this many bytes in all; larger
// ones are copied from disk at each call.
constexpr size_t kMacroCacheBytes = 1 << 20;

// The bytes of <name>.MCP as a process of this run must see them: staged
// by a macro compiled earlier in the run, else on disk. The first block is
// read into `block` (*got bytes) and `f` holds the rest when there may be
// more; from disk the open, read and close go as one batch.
int OpenCompiledMacro(const Context& ctx, const std::string& name, uint8_t* block, size_t* got,
                      pc::dos::File* f) {
  *got = 0;
  int err = pc::dos::kFileNotFound;
  if (ctx.shared == nullptr) {
    err = ctx.staged.OpenStaged(name, f);
  } else {
    auto hit = ctx.shared->staged_macros.find(pc::dos::CanonicalName(name));
    if (hit != ctx.shared->staged_macros.end()) err = hit->second->OpenStaged(f);
  }
  if (err == pc::dos::kOk) {
    err = f->Read(block, kBlockBytes, got);
    if (err != pc::dos::kOk) ThrowIo(err, name, false);
    return pc::dos::kOk;
  }
  int read_error = pc::dos::kOk;
  err = pc::dos::OpenAndRead(name, block, kBlockBytes, got, &read_error, f);
  if (err == pc::dos::kOk && read_error != pc::dos::kOk) ThrowIo(read_error, name, false);
  return err;
}

// Copies <name>.MCP into the compiled process, whatever its size. Sources
// compiled on other threads share the run's kept macros under its lock; a
// kept macro's bytes stay where they are while they work.
void CopyMacro(Context& ctx, std::string_view name_argument) {
  const SharedRun* shared = ctx.shared;
  MacroCache& cache = shared != nullptr ? *shared->macros : ctx.macros;
  const std::vector<uint8_t>* kept = nullptr;
  if (shared != nullptr) kept = ctx.spellings->Spelled(name_argument);
  std::unique_lock<std::mutex> hold;
  if (kept == nullptr && shared != nullptr) hold = std::unique_lock(*shared->macro_lock);
  if (kept == nullptr) kept = cache.Spelled(name_argument);
  // DOS names ignore case; the upper-case form is how the compiler wrote it.
  std::string name;
  if (kept == nullptr) {
    name = pc::cp850::DosUpper(name_argument);
    name += ".MCP";
    auto hit = cache.bytes.find(name);
    if (hit != cache.bytes.end()) {
      cache.Spell(name_argument, &hit->second);
      kept = &hit->second;
    }
  }
  const size_t total_before = cache.total;
  if (hold) {
    if (kept != nullptr) ctx.spellings->Spell(name_argument, kept);
    hold.unlock();
  }
  if (kept != nullptr) {
    ctx.out.Append(kept->data(), kept->size());
    ctx.out.AppendU16(kCodeEndMacro);
    return;
  }
  pc::dos::File f;
  // Filled by every read before it is used, so never cleared.
  static thread_local std::unique_ptr<uint8_t[]> block(new uint8_t[kBlockBytes]);
  size_t got = 0;
  // A macro compiled earlier in this run is still staged, not yet on disk.
  if (OpenCompiledMacro(ctx, name, block.get(), &got, &f) != pc::dos::kOk) {
    std::string m(kMacroMissing);
    m += name_argument;
    ctx.Fail(m);
  }
  std::vector<uint8_t> whole;
  bool keep = true;
  for (;;) {
    if (got == 0) break;
    ctx.out.Append(block.get(), got);
    keep = keep && total_before + whole.size() + got <= kMacroCacheBytes;
    if (keep) whole.insert(whole.end(), block.get(), block.get() + got);
    got = 0;
    if (!f.is_open()) break;  // the first block was all of it
    int err = f.Read(block.get(), kBlockBytes, &got);
    if (err != pc::dos::kOk) ThrowIo(err, name, false);
  }
  if (keep) {
    if (shared != nullptr) hold.lock();
    // Another thread may have kept it meanwhile, or filled the cache.
    if (cache.total + whole.size() <= kMacroCacheBytes) {
      auto [at, added] = cache.bytes.emplace(name, std::move(whole));
      if (added) cache.total += at->second.size();
      cache.Spell(name_argument, &at->second);
      if (shared != nullptr) ctx.spellings->Spell(name_argument, &at->second);
    }
  }
  ctx.out.AppendU16(kCodeEndMacro);
}

// Eight characters folded at once when none is above 127: 'A'-'Z' gain
// 20h, found by two additions that cannot carry between bytes.
bool FoldEight(uint64_t v, uint64_t* folded) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  if ((v & kHigh) != 0) return false;
  const uint64_t from_a = (v + 0x3F3F3F3F3F3F3F3Full) & kHigh;  // >= 'A'
  const uint64_t past_z = (v + 0x2525252525252525ull) & kHigh;  // > 'Z'
  *folded = v | ((from_a & ~past_z) >> 2);
  return true;
}

// Copies n characters folded, eight at a time; the last eight overlap the
// ones before them rather than going one by one.
void FoldCopy(const char* from, char* to, size_t n) {
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) to[i] = Fold(from[i]);
    return;
  }
  for (size_t i = 0;; i += 8) {
    if (i + 8 > n) i = n - 8;
    uint64_t v, folded;
    std::memcpy(&v, from + i, 8);
    if (FoldEight(v, &folded)) std::memcpy(to + i, &folded, 8);
    else for (size_t k = i; k < i + 8; ++k) to[k] = Fold(from[k]);
    if (i + 8 == n) return;
  }
}

// Copies n characters folded, 16 at a time: the reader's slack behind the
// source and the room behind `to` take the overrun.
void FoldLine(const char* from, char* to, size_t n) {
#if defined(__SSE2__)
  const __m128i before_a = _mm_set1_epi8('A' - 1);
  const __m128i after_z = _mm_set1_epi8('Z' + 1);
  const __m128i lower = _mm_set1_epi8(0x20);
  for (size_t i = 0; i < n; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
    if (_mm_movemask_epi8(v) == 0) {
      // No byte above 127, so the signed compares see them all right.
      __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, before_a), _mm_cmplt_epi8(v, after_z));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i), _mm_or_si128(v, _mm_and_si128(upper, lower)));
    } else {
      for (size_t k = i; k < std::min(i + 16, n); ++k) to[k] = Fold(from[k]);
    }
  }
#else
  FoldCopy(from, to, n);
#endif
}

// An instruction line folded into `to` (room for n + kInstructionSlack),
// the view read with the reader's slack behind it. A WRITE keeps its text
// as written: only the first five characters are folded when they spell
// "write".
void InstructionLine(std::string_view source, char* to) {
  const size_t n = source.size();
  FoldLine(source.data(), to, n);
  if (n >= 5 && std::memcmp(to, "write", 5) == 0) std::memcpy(to + 5, source.data() + 5, n - 5);
  to[n] = ' ';
}

void CompileEntry(Context& ctx, LabelTable& labels, std::string_view header) {
  ctx.line_points.push_back({static_cast<uint32_t>(ctx.out.total()), ctx.line()});
  CompileHeader(ctx, header);
  SourceReader& source = *ctx.source;
  // Lines come cut to 255 characters; the space the encoder expects and
  // its own room go behind.
  static_assert(kLineSlack >= 16);
  char line[kMaxLineChars + 1 + kInstructionSlack];
  std::string_view read;
  bool first_line = true;
  bool ended = false;
  while (!ended) {
    source.ReadLine(&read);  // empty at the end of the source
    ctx.progress.Step();
    read = read.substr(0, kMaxLineChars);  // as the reader cuts them
    InstructionLine(read, line);
    const size_t n = read.size() + 1;
    if (line[0] == '-' && first_line) {
      ctx.out.AppendU16(kCodeAlternative);
      CompileHeader(ctx, std::string_view(line, n));
      continue;
    }
    first_line = false;
    if (line[0] == '-') ctx.Fail(kExpectedCommand);
    ctx.line_points.push_back({static_cast<uint32_t>(ctx.out.total()), ctx.line()});
    Instruction ins = CompileInstructionIn(ctx, labels, line, n, Dialect::kProcess);
    if (IsWrite(ins.code)) CompileText(ctx, ins.text);
    if (IsMacroCall(ins.code)) CopyMacro(ctx, ins.NameArgument());
    if (IsTerminating(ins.code)) ended = true;
    if (!ended && source.AtEnd()) ctx.Fail(kEntryCut);
  }
}

void NameProcess(Context& ctx, std::string_view line, bool* named) {
  if (*named) ctx.Fail(kTwoNames);
  std::string name(line.substr(1, kProcessNameChars));
  if (name.empty()) ctx.Fail(kBadName);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  WriteProcessName(ctx.outputs.process_name, name, &ctx.staged);
  *named = true;
}

}  // namespace

void ForgetCompiledMacro(Context& ctx, std::string_view file_name) {
  MacroCache& cache = ctx.macros;
  auto hit = cache.bytes.find(pc::cp850::DosUpper(file_name));
  if (hit != cache.bytes.end()) {
    cache.ForgetSpellings();
    cache.total -= hit->second.size();
    cache.bytes.erase(hit);
  }
}

void CheckLabels(Context& ctx, const LabelTable& labels) {
  std::string_view name;
  uint16_t line = 0;
  if (labels.FindUnbalanced(&name, &line)) {
    std::string m(kUnbalancedLabel);
    m += ' ';
    m += name;
    ctx.FailAt(m, line);
  }
}

// The line map beside the .XMP, tied to the source as it was read: the
// runtime checks the source against it before it trusts the lines.
static void WriteLines(Context& ctx, uint64_t compiled_size) {
  if (ctx.line_points.empty() || compiled_size > UINT32_MAX) return;
  LineMap map;
  map.compiled_size = static_cast<uint32_t>(compiled_size);
  map.source = pc::cp850::DosUpper(ctx.file_name);
  std::vector<uint8_t> source;
  if (pc::dos::ReadFile(ctx.file_name, &source) != pc::dos::kOk) return;
  map.source_size = static_cast<uint32_t>(source.size());
  map.source_hash = SourceHash(source.data(), source.size());
  map.points = std::move(ctx.line_points);
  ctx.line_points.clear();
  std::vector<uint8_t> bytes = WriteLineMap(map);
  OutputFile out;
  out.Start(ctx.outputs.line_map, &ctx.staged);
  out.Write(bytes.data(), bytes.size());
  out.Finish();
}

void CompileProcess(Context& ctx) {
  LabelTable labels;
  ctx.line_points.clear();
  ctx.out.Create(ctx.outputs.compiled);
  ctx.texts.Create(ctx.outputs.text_index, ctx.outputs.text_pack);
  ctx.locals.Clear();
  bool named = false;
  SourceReader& source = *ctx.source;
  std::string line;
  std::string_view read;
  while (!source.AtEnd()) {
    source.ReadLine(&read);
    // A top-level line with nothing after it in the file is not compiled.
    if (source.AtEnd()) break;
    line.resize(read.size());
    FoldCopy(read.data(), line.data(), read.size());
    switch (line[0]) {
      case '#':
        DefineLocalConstant(ctx, std::string_view(line).substr(1));
        break;
      case '\\':
        NameProcess(ctx, line, &named);
        break;
      case '-':
        CompileEntry(ctx, labels, line);
        break;
      default:
        ctx.Fail(kExpectedHeader);
    }
  }
  const uint64_t compiled_size = ctx.out.total();
  ctx.out.Finish();
  CheckLabels(ctx, labels);
  ctx.texts.Finish();
  WriteLines(ctx, compiled_size);
}

}  // namespace vxk
