#include "encode.h"

#include <algorithm>
#include <cstring>
#include <string>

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

Instruction CompileInstruction(Context& ctx, LabelTable& labels, std::string_view line,
                               Dialect dialect) {
  Instruction ins;
  Emitter out(ctx);
  const bool in_macro = dialect == Dialect::kMacro;

  // The command word runs to the first space (the line normally has one).
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* w = begin;
  while (w != end && *w != ' ') ++w;
  const std::string_view word(begin, static_cast<size_t>(w - begin));
  uint16_t code = 0;
  if (!ctx.commands || !ctx.commands->Find(word, &code) || (!in_macro && IsEndMacro(code)))
    out.Fail(kUnknownCommand, in_macro ? word : word.substr(0, kCommandNameChars));
  if (in_macro && (IsTerminating(code) || IsMacroCall(code) || IsWrite(code))) out.Fail(kNotInMacro);
  ins.code = code;
  out.U16(code);

  const char* rest = w == end ? end : w + 1;
  size_t len = static_cast<size_t>(end - rest);
  if (IsWrite(code)) {
    ins.text = std::string_view(rest, len);
    out.Flush();
    return ins;
  }

  // The parameter text, with "0 " behind it when the last parameter may be
  // left out, and a space at its end so that every parameter ends at one.
  // The line itself serves when it needs neither (it normally ends with the
  // space the caller appended).
  const char* text = rest;
  char local[kMaxLineChars + 8];
  std::string extended;
  const bool optional = HasOptionalLast(code, in_macro);
  if (optional || len == 0 || rest[len - 1] != ' ') {
    char* to = local;
    if (len + 3 > sizeof(local)) {
      extended.resize(len + 3);
      to = extended.data();
    }
    std::memcpy(to, rest, len);
    if (optional) {
      to[len++] = '0';
      to[len++] = ' ';
    }
    if (len == 0 || to[len - 1] != ' ') to[len++] = ' ';
    text = to;
  }

  const CommandTable::Entry& entry = ctx.commands->At(code);
  const std::string_view signature = entry.Signature();
  const int count = ParameterCount(signature);
  size_t pos = 0;
  for (int i = 1; i <= count; ++i) {
    while (pos < len && text[pos] == ' ') ++pos;
    if (pos == len) out.Fail(kMissingParameter);
    // The text ends with a space, so every parameter ends at one.
    size_t stop = pos + 1;
    while (text[stop] != ' ') ++stop;
    std::string_view param(text + pos, std::min(stop - pos, kParameterChars));
    pos = stop;

    if (i == 1) {
      ins.name_argument_length = static_cast<uint8_t>(std::min<size_t>(param.size(), 5));
      std::memcpy(ins.name_argument, param.data(), ins.name_argument_length);
    }
    out.Room();
    bool indirect = false;
    if (param.front() == '@') {
      if (RefusesIndirection(signature, i)) out.Fail(kNoIndirection, std::string(1, static_cast<char>('0' + i)));
      param.remove_prefix(1);
      indirect = true;
    }
    out.U8(indirect ? 1 : 0);

    const char kind = ParameterKind(signature, i);
    if (kind == '4') {
      // A name, never a constant: real length, then its first 5 characters.
      out.U8(static_cast<uint8_t>(param.size()));
      for (size_t k = 0; k < 5; ++k) out.U8(k < param.size() ? static_cast<uint8_t>(param[k]) : 0);
      if (IsLabelCommand(code)) KeepLabel(out, labels, ins, ctx.line());
      continue;
    }
    int32_t value = 0;
    if (!ReadSmallDecimal(param, &value) && !ReadNumber(param, &value)) {
      uint16_t named = 0;
      if (!ResolveName(ctx, param, &named)) out.Fail(kUnknownConstant, param);
      value = named;
    }
    WriteValue(out, kind, value, indirect, code, dialect);
  }
  out.Flush();
  return ins;
}

}  // namespace vxk
