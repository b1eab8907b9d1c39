#include "encode.h"

#include <algorithm>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "commands.h"
#include "constants.h"

namespace vxk {

namespace {

// Messages (CP850).
constexpr std::string_view kUnknownCommand = "Comando desconocido:";
constexpr std::string_view kNotInMacro = "Instrucci\xA2n no permitida en una macro";
constexpr std::string_view kMissingParameter = "Falta par\xA0metro requerido";
constexpr std::string_view kNoIndirection = "La instrucci\xA2n no admite indirecci\xA2n en par\xA0metro ";
constexpr std::string_view kUnknownConstant = "Constante desconocida: ";
constexpr std::string_view kOutOfRange = "Par\xA0metro fuera de rango";
constexpr std::string_view kFlagOutOfRange = "N\xA3mero de flag fuera de rango";
constexpr std::string_view kBitOutOfRange = "N\xA3mero de bit fuera de rango";
constexpr std::string_view kPercentOutOfRange = "Porcentaje fuera de rango";
constexpr std::string_view kIndicatorOutOfRange = "N\xA3mero de indicador fuera de rango";
constexpr std::string_view kSwitchInProcess = "S\xA2lo se permite 0 \xA2 1 como par\xA0metro";
constexpr std::string_view kSwitchInMacro = "S\xA2lo pueden tener 0 \xA2 1 como par\xA0metro";
constexpr std::string_view kBadIconBuffer = "Buffer de icono err\xA2neo";
constexpr std::string_view kBadStack = "N\xA3mero de pila err\xA2neo";
constexpr std::string_view kBadSaveAt = "SAVEAT/BACKAT,par\xA0metro ha de estar en rango 0-4";
constexpr std::string_view kBadSet = "N\xA3mero de conjunto err\xA2neo";
constexpr std::string_view kBadQueue = "N\xA3mero de cola err\xA2neo";
constexpr std::string_view kDuplicateLabel = "Etiqueta duplicada";
constexpr std::string_view kTooManyLabels = "Demasiadas etiquetas";

constexpr size_t kParameterChars = 16;

// The instruction's bytes, handed to the output buffer in runs; an error
// hands over what was encoded before it stops the run, so the buffer holds
// what it would had every field been appended as it was made. Room() before
// each parameter keeps the unchecked writes of one parameter (at most 7
// bytes) inside the block.
class Emitter {
 public:
  explicit Emitter(Context& ctx) : ctx_(ctx) {}
  void Room() {
    if (n_ > sizeof(b_) - 16) Flush();
  }
  void U8(uint8_t v) { b_[n_++] = v; }
  void U16(uint16_t v) {
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
  }
  void Flush() {
    ctx_.out.AppendPadded(b_, n_);  // b_ always has 16 bytes to read
    n_ = 0;
  }
  [[noreturn]] void Fail(std::string_view message) {
    Flush();
    ctx_.Fail(message);
  }
  [[noreturn]] void Fail(std::string_view message, std::string_view tail) {
    std::string m(message);
    m += tail;
    Fail(m);
  }

 private:
  Context& ctx_;
  uint8_t b_[256];
  size_t n_ = 0;
};

std::string_view KindSevenMessage(uint16_t code) {
  uint8_t c = Low8(code);
  if (IsIconBuffer(code)) return kBadIconBuffer;
  if (c < 51) return kBadStack;
  if (IsSaveAtBackAt(code)) return kBadSaveAt;
  if (c > 54) return kBadSet;
  return kBadQueue;
}

void WriteValue(Emitter& out, char kind, int32_t v, bool indirect, uint16_t code, Dialect dialect) {
  switch (kind) {
    case '1':
      if (v > 255) out.Fail(indirect ? kFlagOutOfRange : kOutOfRange);
      out.U8(static_cast<uint8_t>(v));
      return;
    case '2':
      if (indirect ? v > 255 : v > 254) out.Fail(indirect ? kFlagOutOfRange : kOutOfRange);
      out.U8(static_cast<uint8_t>(v));
      return;
    case '3':
      if (indirect ? v > 255 : v > 65535) out.Fail(indirect ? kFlagOutOfRange : kOutOfRange);
      out.U16(static_cast<uint16_t>(v));
      return;
    case '5':
      if (v > 15) out.Fail(kBitOutOfRange);
      break;
    case '6':
      if (v > 99) out.Fail(kPercentOutOfRange);
      break;
    case '7': {
      uint8_t low = static_cast<uint8_t>(v);
      if (low < 1 || low > 4) out.Fail(KindSevenMessage(code));
      break;
    }
    case '8':
      if (v > 15) out.Fail(kIndicatorOutOfRange);
      break;
    case '9':
      if (v > 1) out.Fail(dialect == Dialect::kMacro ? kSwitchInMacro : kSwitchInProcess);
      break;
    default:
      return;  // no value bytes
  }
  out.U8(static_cast<uint8_t>(v));
}

// Whether the full number reader could take a parameter: a parameter has
// no spaces, so a number starts with a digit, a sign or "$"; names are
// looked up without trying it.
bool MayBeNumber(std::string_view p) {
  if (p.empty()) return false;
  const char c = p[0];
  return (c >= '0' && c <= '9') || c == '$' || c == '+' || c == '-';
}

// The common case of a number: up to 9 decimal digits, nothing else. The
// full reader (signs, "$", spaces, range) handles everything else.
bool ReadSmallDecimal(std::string_view p, int32_t* value) {
  if (p.empty() || p.size() > 9) return false;
  int32_t v = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  *value = v;
  return true;
}

void KeepLabel(Emitter& out, LabelTable& labels, const Instruction& ins, uint16_t line) {
  LabelTable::Result r = IsLabelDefinition(ins.code) ? labels.Define(ins.NameArgument(), line)
                                                     : labels.Refer(ins.NameArgument(), line);
  if (r == LabelTable::Result::kDuplicate) out.Fail(kDuplicateLabel);
  if (r == LabelTable::Result::kFull) out.Fail(kTooManyLabels);
}

}  // namespace

namespace {

// The offset of the first space at or after p; one must come before the
// slack ends.
size_t FirstSpace(const char* p) {
#if defined(__SSE2__)
  const __m128i spaces = _mm_set1_epi8(' ');
  for (size_t i = 0;; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, spaces)))
      return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#else
  size_t i = 0;
  while (p[i] != ' ') ++i;
  return i;
#endif
}

}  // namespace

Instruction CompileInstructionIn(Context& ctx, LabelTable& labels, char* line, size_t n, Dialect dialect) {
  Instruction ins;
  Emitter out(ctx);
  const bool in_macro = dialect == Dialect::kMacro;

  // The command word runs to the first space; the one behind the line
  // stops a line that has none.
  line[n] = ' ';
  const size_t w = FirstSpace(line);
  uint16_t code = 0;
  const CommandTable* commands = ctx.run_tables->commands.get();
  if (commands == nullptr || !commands->FindPadded(line, w, &code) || (!in_macro && IsEndMacro(code))) {
    const std::string_view word(line, w);
    // "Comando desconocido: pirnt"; an empty line (the end of the source
    // inside an entry) has no word to name.
    std::string tail = word.empty() ? "" : " ";
    tail += in_macro ? word : word.substr(0, kCommandNameChars);
    out.Fail(kUnknownCommand, tail);
  }
  if (in_macro && (IsTerminating(code) || IsMacroCall(code) || IsWrite(code))) out.Fail(kNotInMacro);
  ins.code = code;
  out.U16(code);

  const size_t rest = w < n ? w + 1 : n;
  if (IsWrite(code)) {
    ins.text = std::string_view(line + rest, n - rest);
    out.Flush();
    return ins;
  }

  // The parameter text, with "0 " behind it when the last parameter may be
  // left out, and a space at its end so that every parameter ends at one
  // (the line normally ends with the space the caller appended).
  size_t len = n;
  const bool optional = HasOptionalLast(code, in_macro);
  if (optional || len == rest || line[len - 1] != ' ') {
    if (optional) {
      line[len++] = '0';
      line[len++] = ' ';
    }
    if (len == rest || line[len - 1] != ' ') line[len++] = ' ';
  }

  const CommandTable::Shape& shape = commands->ShapeOf(code);
  size_t pos = rest;
  for (int i = 1; i <= shape.count; ++i) {
    while (pos < len && line[pos] == ' ') ++pos;
    if (pos == len) out.Fail(kMissingParameter);
    // The text ends with a space, so every parameter ends at one.
    const size_t stop = pos + 1 + FirstSpace(line + pos + 1);
    std::string_view param(line + pos, std::min(stop - pos, kParameterChars));
    pos = stop;

    if (i == 1) {
      ins.name_argument_length = static_cast<uint8_t>(std::min<size_t>(param.size(), 5));
      std::memcpy(ins.name_argument, param.data(), 5);  // the slack covers a short one
    }
    out.Room();
    bool indirect = false;
    if (param.front() == '@') {
      if (i <= 2 && (shape.refuses & (1 << i)) != 0)
        out.Fail(kNoIndirection, std::string(1, static_cast<char>('0' + i)));
      param.remove_prefix(1);
      indirect = true;
    }
    out.U8(indirect ? 1 : 0);

    const char kind = i < 5 ? shape.kind[i] : '\0';
    if (kind == '4') {
      // A name, never a constant: real length, then its first 5 characters.
      out.U8(static_cast<uint8_t>(param.size()));
      for (size_t k = 0; k < 5; ++k) out.U8(k < param.size() ? static_cast<uint8_t>(param[k]) : 0);
      if (IsLabelCommand(code)) KeepLabel(out, labels, ins, ctx.line());
      continue;
    }
    int32_t value = 0;
    if (!ReadSmallDecimal(param, &value) && !(MayBeNumber(param) && ReadNumber(param, &value))) {
      uint16_t named = 0;
      if (!ResolveName(ctx, param, &named)) out.Fail(kUnknownConstant, param);
      value = named;
    }
    WriteValue(out, kind, value, indirect, code, dialect);
  }
  out.Flush();
  return ins;
}

Instruction CompileInstruction(Context& ctx, LabelTable& labels, std::string_view line, Dialect dialect) {
  char local[kMaxLineChars + 1 + kInstructionSlack];
  std::string big;
  char* to = local;
  if (line.size() > kMaxLineChars + 1) {
    big.assign(line.size() + kInstructionSlack, ' ');
    to = big.data();
  }
  std::memcpy(to, line.data(), line.size());
  std::memset(to + line.size(), ' ', kInstructionSlack);
  Instruction ins = CompileInstructionIn(ctx, labels, to, line.size(), dialect);
  if (IsWrite(ins.code)) {
    // A WRITE's text is a view of the line the caller gave.
    ins.text = line.substr(static_cast<size_t>(ins.text.data() - to), ins.text.size());
  }
  return ins;
}

}  // namespace vxk
