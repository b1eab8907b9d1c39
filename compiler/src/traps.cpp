#include "traps.h"

#include <algorithm>

#include "commands.h"
#include "constants.h"
#include "pc/dos.h"

namespace vxk {

namespace {

// The runtime's own system messages, 0 to 42, are there whatever ADV holds.
constexpr size_t kBuiltInSystemMessages = 43;
constexpr size_t kIndexEntryBytes = 4;

struct Line {
  uint16_t number = 0;
  std::string raw;     // as written (cut to 255, as the reader cuts it)
  std::string cooked;  // as the compiler reads it: comment cut, leading spaces gone, folded
};

std::string Cook(const std::string& raw) {
  std::string s = raw.substr(0, raw.find(';'));
  s.erase(0, std::min(s.size(), s.find_first_not_of(' ')));
  FoldText(&s);
  return s;
}

std::string FirstWord(std::string_view s) { return std::string(s.substr(0, s.find(' '))); }

std::string SecondWord(std::string_view s) {
  size_t a = s.find(' ');
  if (a == std::string_view::npos) return "";
  a = s.find_first_not_of(' ', a);
  if (a == std::string_view::npos) return "";
  return FirstWord(s.substr(a));
}

}  // namespace

TextCounts LoadTextCounts() {
  TextCounts c;
  std::vector<uint8_t> bytes;
  if (pc::dos::ReadFile("ADV\\M.IDX", &bytes) == pc::dos::kOk) {
    c.messages_compiled = true;
    c.messages = bytes.size() / kIndexEntryBytes;
  }
  c.system_messages = kBuiltInSystemMessages;
  if (pc::dos::ReadFile("ADV\\S.IDX", &bytes) == pc::dos::kOk)
    c.system_messages = std::max(c.system_messages, bytes.size() / kIndexEntryBytes);
  return c;
}

std::vector<Warning> FindTraps(const Context& ctx, const std::string& file_name, const TextCounts& counts,
                               uint16_t error_line) {
  std::vector<Warning> out;
  std::vector<Line> lines;
  SourceReader reader;
  if (reader.Open(file_name) != pc::dos::kOk) return out;
  // A source that cannot be read to its end (a character without a code
  // page 850 form) has its error already; its lines before it are judged,
  // but none of them is the file's last.
  bool whole = true;
  try {
    std::string raw;
    while (reader.ReadPhysicalLine(&raw)) lines.push_back({reader.line(), raw, Cook(raw)});
  } catch (const IoError&) {
    whole = false;
  }
  reader.Close();
  auto warn = [&](uint16_t line, std::string message) { out.push_back({file_name, line, std::move(message)}); };

  const CommandTable* commands = ctx.run_tables->commands.get();
  auto code_of = [&](std::string_view name) -> int {
    uint16_t code = 0;
    return commands != nullptr && commands->Find(name, &code) ? code : -1;
  };
  const int mes = code_of("mes"), message = code_of("message"), mesat = code_of("mesat"),
            sysmess = code_of("sysmess");
  const bool is_macro = file_name.find(".MAC") != std::string::npos;

  // A message number as the compiler reads it: a number, or a name.
  auto check_message = [&](const Line& l, int code, const std::string& word) {
    if (word.empty() || word[0] == '@') return;  // known only at run time
    int32_t n = 0;
    uint16_t value = 0;
    if (ReadNumber(word, &n)) value = static_cast<uint16_t>(n);
    else if (!ResolveName(ctx, word, &value)) return;  // the compile says so
    if (code == sysmess) {
      if (value >= counts.system_messages)
        warn(l.number, "no hay mensaje del sistema " + std::to_string(value) +
                           " (al jugar se ver\xA1" "a \xAE[mensaje del sistema " + std::to_string(value) +
                           " inexistente]\xAF)");
    } else if (value >= counts.messages) {
      warn(l.number, "no hay mensaje " + std::to_string(value) +
                         (counts.messages_compiled ? std::string(" en M.DEF")
                                                   : std::string(" (ADV\\M.IDX no existe: compila M.DEF)")) +
                         " (al jugar se ver\xA1" "a \xAE[mensaje " + std::to_string(value) + " inexistente]\xAF)");
    }
  };

  enum class State { kTop, kHeaders, kBody } state = is_macro ? State::kBody : State::kTop;
  uint16_t entry_line = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (error_line != 0 && l.number > error_line) return out;
    if (l.cooked.empty()) continue;
    if (state == State::kTop) {
      // The compiler reads a line, then finds the source at its end: that
      // line is passed over, as the language always did; a blank line
      // after it would have it compiled.
      if (whole && i + 1 == lines.size()) {
        warn(l.number, "esta l\xA1nea no se compila: la \xA3ltima l\xA1nea del fichero, fuera de una entrada, "
                       "se pasa por alto (a\xA4" "ade una l\xA1nea en blanco tras ella)");
        return out;
      }
      if (l.cooked[0] == '-') {
        state = State::kHeaders;
        entry_line = l.number;
      }
      continue;
    }
    if (state == State::kHeaders && l.cooked[0] == '-') continue;
    state = State::kBody;
    if (l.cooked[0] == '-' && !is_macro) {
      warn(l.number, "falta done (o notdone, end, restart, exit) antes de esta cabecera: la entrada de la l\xA1nea " +
                         std::to_string(entry_line) + " no termina");
      return out;
    }
    const std::string word = FirstWord(l.cooked);
    const int code = code_of(word);
    if (code < 0) continue;  // the compile says so
    if (IsWrite(static_cast<uint16_t>(code))) {
      const size_t open = l.cooked.find('{');
      if (open == std::string::npos || l.cooked.find('}', open) != std::string::npos) continue;
      // The text goes on through the next physical lines, taken as they
      // are, up to the next '}'.
      size_t close = i + 1;
      while (close < lines.size() && lines[close].raw.find('}') == std::string::npos) ++close;
      const size_t raw_open = l.raw.find('{');
      const size_t semi = l.raw.find(';');
      if (semi != std::string::npos && raw_open != std::string::npos && semi > raw_open) {
        std::string where = close < lines.size()
                                ? "hasta la '}' de la l\xA1nea " + std::to_string(lines[close].number)
                                : std::string("sin '}' que lo cierre");
        warn(l.number, "el ';' empieza un comentario tambi\x82n dentro de write {...}: el texto sigue en las "
                       "l\xA1neas siguientes, " + where);
      }
      i = close;  // text lines are no instructions
      continue;
    }
    if (code == mes || code == message || code == mesat || code == sysmess)
      check_message(l, code, SecondWord(l.cooked));
    if (!is_macro && IsTerminating(static_cast<uint16_t>(code))) state = State::kTop;
  }
  if (state == State::kBody && !is_macro && error_line != 0)
    warn(error_line, "falta done (o notdone, end, restart, exit) al final de la entrada de la l\xA1nea " +
                         std::to_string(entry_line));
  return out;
}

std::string ShellWarning(const Warning& w) {
  return w.file + ":" + (w.line > 0 ? std::to_string(w.line) + ":" : "") + " aviso: " + w.message;
}

bool AppendWarnings(const std::vector<Warning>& warnings) {
  if (warnings.empty()) return true;
  std::vector<uint8_t> old;
  pc::dos::ReadFile(kWarningFile, &old);
  std::string text(old.begin(), old.end());
  for (const Warning& w : warnings) text += w.file + ":" + std::to_string(w.line) + ": " + w.message + "\r\n";
  return pc::dos::ReplaceFile(kWarningFile, text.data(), text.size()) == pc::dos::kOk;
}

}  // namespace vxk
