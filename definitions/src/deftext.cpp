/*
 * Turns the raw bytes of a definitions file into numbered lines, groups those lines into /n
 * entries, and joins entry bodies into texts, answering the first fault as a CP850 message at its
 * line. ReadLines runs first, ReadEntries works on its lines, and JoinText, Words and Number serve
 * the per-file compilers on the entries' heads and bodies. Fail builds every message: the UTF-8
 * part is converted, a detail already in CP850 is appended, and the whole is cut to the record's
 * 80 characters.
 */
#include "deftext.h"

#include <algorithm>

#include "pc/cp850.h"

namespace defs {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr size_t kMessageChars = 80;
// Eighteen digits stay below 10^18, under int64's maximum of about 9.2e18, so the accumulation in
// ParseNumber cannot overflow.
constexpr size_t kMaxDigits = 18;  // well inside int64, well past any field

}  // namespace

std::optional<DefError> FromUtf8Editor(std::string* bytes) {
  if (auto fault = pc::cp850::EditorTextToCp850(bytes))
    return Fail(fault->line, "Carácter sin forma en la página de códigos 850, columna ",
                std::to_string(fault->column));
  return std::nullopt;
}

std::string Spanish(std::string_view utf8) {
  std::string out;
  pc::cp850::FromUtf8(utf8, &out);
  return out;
}

DefError Fail(int32_t line, std::string_view utf8, std::string_view cp850_detail) {
  std::string message = Spanish(utf8);
  message += cp850_detail;
  // The cut comes after the detail is appended, so when the message is too long the end of the
  // detail is what is lost.
  if (message.size() > kMessageChars) message.resize(kMessageChars);
  return {message, line};
}

std::optional<DefError> ReadLines(std::string_view bytes, std::vector<Line>* lines) {
  lines->clear();
  lines->reserve(bytes.size() / 32);
  int32_t number = 0;
  size_t pos = 0;
  while (pos < bytes.size()) {
    ++number;
    size_t end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != kCtrlZ) ++end;
    std::string text(bytes.substr(pos, end - pos));
    // Only a CR directly before the line end is removed; any other CR is a control character and
    // is refused below.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    for (char& c : text) {
      uint8_t u = static_cast<uint8_t>(c);
      if (c == '\t') c = ' ';
      else if (u < 32 || u == 127)
        return Fail(number, "Carácter de control en la línea (¿es un fichero de texto?)");
    }
    if (text.size() > kMaxLineChars) return Fail(number, "Línea de más de 255 caracteres");
    // Text on the same line before the Ctrl-Z is kept as the last line; if that text is empty,
    // nothing is added.
    if (end < bytes.size() && bytes[end] == kCtrlZ) {
      // Ctrl-Z ends a DOS text; what follows it must be nothing the author wrote.
      for (size_t i = end + 1; i < bytes.size(); ++i)
        if (bytes[i] != kCtrlZ && bytes[i] != '\r' && bytes[i] != '\n')
          return Fail(number, "Texto después de un Ctrl-Z (fin de fichero)");
      if (!text.empty()) lines->push_back({number, std::move(text)});
      return std::nullopt;
    }
    lines->push_back({number, std::move(text)});
    pos = end + 1;
  }
  return std::nullopt;
}

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> out;
  out.reserve(4);  // a header or a word line: no regrowth
  text = text.substr(0, text.find(';'));
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) out.emplace_back(text.substr(start, i - start));
  }
  return out;
}

bool ParseNumber(std::string_view text, int64_t high, int64_t* value) {
  if (text.empty() || text.size() > kMaxDigits) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > high) return false;
  *value = v;
  return true;
}

std::optional<DefError> Number(std::string_view text, int64_t high, const char* what,
                               int32_t line, int64_t* value) {
  if (ParseNumber(text, high, value)) return std::nullopt;
  std::string detail = " fuera de 0-" + std::to_string(high) + ": ";
  return Fail(line, what, detail + std::string(text));
}

std::optional<DefError> ReadEntries(const std::vector<Line>& lines, int64_t max_number,
                                    std::vector<Entry>* entries) {
  entries->clear();
  for (const Line& l : lines) {
    std::string_view t = l.text;
    size_t first = t.find_first_not_of(' ');
    // A line of only spaces counts as blank; one that comes before the first header is dropped.
    if (first == std::string_view::npos) {
      // Kept as an empty line: inside a text it starts a new line.
      if (!entries->empty()) entries->back().body.push_back({l.number, ""});
      continue;
    }
    // Comment lines are skipped even inside a body, so they never become text or blank lines.
    if (t[first] == ';') continue;
    if (t[first] != '/') {
      if (entries->empty()) return Fail(l.number, "Texto antes de la primera entrada (/0)");
      entries->back().body.push_back(l);
      continue;
    }
    std::vector<std::string> w = Words(t.substr(first + 1));
    if (w.empty()) return Fail(l.number, "Falta el número de la entrada tras /");
    int64_t n = 0;
    if (auto e = Number(w[0], max_number, "Número de entrada", l.number, &n)) return e;
    int64_t expected = static_cast<int64_t>(entries->size());
    // After /0 and /1, a second /1 is reported as repeated with the first one's line, and /3 as
    // out of order expecting /2. Since n is below the entry count here, the index into entries
    // stays in range.
    if (n < expected)
      return Fail(l.number, "Entrada repetida: /",
                  std::to_string(n) + ", ya en la l\xA1nea " + std::to_string((*entries)[n].line));
    if (n != expected)
      return Fail(l.number, "Entrada fuera de orden: se esperaba /", std::to_string(expected));
    entries->push_back({l.number, n, std::vector<std::string>(w.begin() + 1, w.end()), {}});
  }
  if (entries->empty()) return Fail(lines.empty() ? 1 : lines.back().number, "El fichero no tiene entradas (/0, /1...)");
  return std::nullopt;
}

std::optional<DefError> JoinText(const std::vector<Line>& lines, size_t limit,
                                 const char* too_long, std::string* text) {
  text->clear();
  // blanks counts the blank lines since the last text line. The lines "a", "", "", "b", "" give
  // "a\n\nb", and "a", "b" give "a b".
  size_t blanks = 0;
  for (const Line& l : lines) {
    if (l.text.empty()) {
      blanks += text->empty() ? 0 : 1;  // leading blank lines count for nothing
      continue;
    }
    // Blank lines between text lines are line breaks; trailing ones vanish.
    if (!text->empty()) *text += blanks > 0 ? std::string(blanks, '\n') : std::string(" ");
    blanks = 0;
    *text += l.text;
    // The limit is checked after each line is appended, so the error names the line that crossed
    // it.
    if (text->size() > limit) return Fail(l.number, too_long);
  }
  return std::nullopt;
}

}  // namespace defs
