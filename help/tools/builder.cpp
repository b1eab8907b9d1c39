/*
 * Turns page sources and a command table into the two help files. ParsePageSource and
 * ParseCommandTable convert UTF-8 to CP850 and append located messages to a shared errors vector,
 * returning true only when they added none. CommandPages then makes an overview page, list pages
 * of kCommandsPerList commands and one page per command, leaving out any topic a written page
 * already holds. BuildHelpFiles joins each page's bytes into one text, writes an index record per
 * topic with the page's byte range, checks every page, and resolves each link against the finished
 * index before handing out both images.
 */
#include "builder.h"

#include <algorithm>
#include <map>
#include <set>

#include "help/page.h"
#include "pc/bytes.h"
#include "pc/cp850.h"

namespace help::builder {
namespace {

constexpr char kPageEnd = '\x1A';  // the page's last byte, never shown
constexpr int kWrapColumns = 68;
// ListPage, CommandsPage and CommandPages all place command i in list i / kCommandsPerList, so
// list 1 holds entries 27 to 53.
constexpr int kCommandsPerList = 27;  // with the three moves between lists: 30 links
constexpr int kCommandsPerRow = 4;

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at <= text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    at = end + 1;
  }
  if (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

// Empty parts are kept: "a  b" on ' ' gives "a", "", "b", and empty text gives one empty part, so
// callers skip empty words themselves.
std::vector<std::string> SplitOn(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t at = 0;
  for (;;) {
    const size_t end = text.find(separator, at);
    parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) return parts;
    at = end + 1;
  }
}

// Only ASCII a-z change; CP850 letters above 0x7F stay as they are, which is why CommandPage adds
// the upper-case Ñ alias itself.
std::string UpperAz(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Flags every byte below 0x20 and DEL, so a tab or a stray CR left in a line is refused.
bool HasControl(const std::string& cp850) {
  return std::any_of(cp850.begin(), cp850.end(), [](char c) {
    const auto b = static_cast<uint8_t>(c);
    return b < 0x20 || b == 0x7F;
  });
}

// Every link opened on a line must close on it: links never span lines.
bool LinksCloseOnLine(const std::string& line) {
  // A doubled bar is skipped as a pair; a single bar opens a link that the next bar on the line
  // closes. "a |b| c||d" passes, "x |y" fails.
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] != '|') {
      ++i;
    } else if (i + 1 < line.size() && line[i + 1] == '|') {
      i += 2;
    } else {
      const size_t close = line.find('|', i + 1);
      if (close == std::string::npos) return false;
      i = close + 1;
    }
  }
  return true;
}

// ok is true only when FromUtf8 returns 0; whatever it produced is returned either way, so the
// caller can go on checking and collect more messages.
std::string Cp850(const std::string& utf8, bool* ok) {
  std::string out;
  *ok = pc::cp850::FromUtf8(utf8, &out) == 0;
  return out;
}

// Gives the "origin:line: " prefix every parse message starts with.
std::string Where(const std::string& origin, int line) {
  return origin + ":" + std::to_string(line) + ": ";
}

}  // namespace

// The page is reset first, so nothing from an earlier parse survives. Success is judged by whether
// errors grew, which lets one call report every fault it finds instead of stopping at the first.
bool ParsePageSource(const std::string& origin, const std::string& utf8, SourcePage* page,
                     std::vector<std::string>* errors) {
  const size_t before = errors->size();
  *page = SourcePage{};
  page->origin = origin;
  std::vector<std::string> lines = SplitLines(utf8);
  // A missing '@' line is the only fault that ends parsing at once; everything else is collected.
  if (lines.empty() || lines[0].empty() || lines[0][0] != '@') {
    errors->push_back(Where(origin, 1) + "the first line must be '@ TOPIC [ALIAS ...]'");
    return false;
  }
  // Words after '@' are split on single spaces, so runs of spaces only give empty words that are
  // skipped; each word is converted, upper-cased and checked on its own.
  for (const std::string& word : SplitOn(lines[0].substr(1), ' ')) {
    if (word.empty()) continue;
    bool ok = true;
    const std::string topic = UpperAz(Cp850(word, &ok));
    // A '|' would start a link in the index name, and a bad word is reported while the other
    // topics are still kept.
    if (!ok || topic.size() > kTopicNameLength || HasControl(topic) ||
        topic.find('|') != std::string::npos) {
      errors->push_back(Where(origin, 1) + "topic '" + word + "' is not 1 to 8 CP850 characters");
      continue;
    }
    page->topics.push_back(topic);
  }
  if (page->topics.empty()) errors->push_back(Where(origin, 1) + "no topic");

  size_t last = lines.size();
  while (last > 1 && lines[last - 1].find_first_not_of(' ') == std::string::npos) --last;
  for (size_t i = 1; i < last; ++i) {
    const int number = static_cast<int>(i) + 1;
    bool ok = true;
    // Trailing spaces are cut after conversion; a line is stored even when it has faults, and the
    // result is false anyway.
    std::string line = Cp850(lines[i], &ok);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!ok) errors->push_back(Where(origin, number) + "a character has no CP850 form");
    if (HasControl(line)) errors->push_back(Where(origin, number) + "a control character (tab?)");
    if (!LinksCloseOnLine(line)) errors->push_back(Where(origin, number) + "link not closed on its line");
    page->lines.push_back(line);
    page->line_numbers.push_back(number);
  }
  if (page->lines.empty()) errors->push_back(Where(origin, 2) + "the page has no text");
  return errors->size() == before;
}

// Each non-comment line needs exactly four TAB-separated fields. Only lines that pass every check
// are appended, so after a false return commands still holds the good ones; each bad line gets one
// message, for the first check it fails.
bool ParseCommandTable(const std::string& origin, const std::string& utf8,
                       std::vector<Command>* commands, std::vector<std::string>* errors) {
  const size_t before = errors->size();
  std::set<int> codes;
  const std::vector<std::string> lines = SplitLines(utf8);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const int number = static_cast<int>(i) + 1;
    // Only truly empty lines and '#' lines are skipped; a line of spaces is a field-count error.
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string> fields = SplitOn(line, '\t');
    if (fields.size() != 4) {
      errors->push_back(Where(origin, number) + "expected code, name, signature and meaning");
      continue;
    }
    Command c;
    bool ok = !fields[0].empty() && fields[0].size() <= 5 &&
              fields[0].find_first_not_of("0123456789") == std::string::npos;
    // stoi cannot overflow here: the field is 1 to 5 decimal digits, at most 99999.
    if (ok) c.code = std::stoi(fields[0]);
    bool name_ok = true, meaning_ok = true;
    c.name = Cp850(fields[1], &name_ok);
    c.signature = fields[2];
    c.meaning = Cp850(fields[3], &meaning_ok);
    // The code is recorded before the other fields are checked, so a later line repeating it is
    // reported as a duplicate even when the first line was refused.
    if (!ok || !codes.insert(c.code).second) {
      errors->push_back(Where(origin, number) + "code missing or given twice");
    } else if (!name_ok || c.name.empty() || c.name.size() > 10 || HasControl(c.name) ||
               c.name.find_first_of("| ") != std::string::npos) {
      errors->push_back(Where(origin, number) + "name is not 1 to 10 characters");
    } else if (c.signature.size() > 5 || c.signature.empty()) {
      errors->push_back(Where(origin, number) + "signature is not 1 to 5 characters");
    } else if (!meaning_ok || HasControl(c.meaning) || c.meaning.find('|') != std::string::npos) {
      errors->push_back(Where(origin, number) + "meaning has a character the page cannot show");
    } else {
      commands->push_back(c);
    }
  }
  return errors->size() == before;
}

namespace {

// Greedy wrap: a word joins the line unless line + space + word exceeds width; a word longer than
// width stands alone unbroken, and runs of spaces collapse. Width 10, "aaaa bbbb cc": "aaaa bbbb"
// is 9, adding " cc" makes 12, so "cc" starts a new line.
std::vector<std::string> Wrap(const std::string& text, int width, const std::string& indent) {
  std::vector<std::string> out;
  std::string line;
  for (const std::string& word : SplitOn(text, ' ')) {
    if (word.empty()) continue;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      out.push_back(indent + line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out.push_back(indent + line);
  return out;
}

// Converts a literal from this file; FromUtf8's result is not checked.
std::string Utf(const char* utf8) {
  std::string out;
  pc::cp850::FromUtf8(utf8, &out);
  return out;
}

// Only the low byte of code is compared, so 256 + 58 matches 58.
bool InClass(int code, std::initializer_list<int> codes) {
  return std::find(codes.begin(), codes.end(), code & 0xFF) != codes.end();
}

bool IsLabelCommand(int code) {
  const int low = code & 0xFF;
  return InClass(code, {107, 108, 189, 190}) || (low >= 133 && low <= 154);
}

// Spanish description of a parameter of a command, by its kind.
std::string KindText(int code, char kind) {
  const int low = code & 0xFF;
  switch (kind) {
    case '1': return Utf("número 0-255");
    case '2': return Utf("número 0-254 (objeto, localidad...)");
    case '3': return Utf("número 0-65535");
    case '4':
      if (low == 183) return Utf("nombre de la macro, hasta 5 letras");
      if (IsLabelCommand(code)) return Utf("etiqueta, hasta 5 letras");
      return Utf("nombre, hasta 5 letras");
    case '5': return Utf("número de bit 0-15");
    case '6': return Utf("porcentaje 0-99");
    case '7':
      if (InClass(code, {76, 199, 200})) return Utf("buffer de icono 1-4");
      if (low < 51) return Utf("pila 1-4");
      if (low == 56 || low == 57) return Utf("memoria 1-4");
      if (low > 54) return Utf("conjunto 1-4");
      return Utf("cola 1-4");
    case '8': return Utf("indicador 0-15");
    case '9': return Utf("0 ó 1");
    default: return Utf("sin comprobación");
  }
}


// Names may hold 10 characters, so two commands can cut to the same topic; CommandPages keeps the
// first and skips the other.
std::string CommandTopic(const std::string& name) {
  return UpperAz(name).substr(0, kTopicNameLength);
}

// List 0 is "LISTA1", matching the 1-based numbers shown to readers.
std::string ListTopic(int list) { return "LISTA" + std::to_string(list + 1); }

// Builds the page a command's topic opens: heading with code, wrapped meaning, one line per
// parameter, and a "Véase" line whose links depend on the command's class.
SourcePage CommandPage(const Command& c, int list) {
  SourcePage p;
  p.origin = "command " + std::to_string(c.code) + " '" + c.name + "'";
  const std::string topic = CommandTopic(c.name);
  p.topics.push_back(topic);
  if (topic.find('\xA4') != std::string::npos) {  // typed with Ñ as well as ñ
    std::string upper = topic;
    std::replace(upper.begin(), upper.end(), '\xA4', '\xA5');
    p.topics.push_back(upper);
  }
  std::string head = UpperAz(c.name);
  const std::string code = Utf("(código ") + std::to_string(c.code) + ")";
  // The code is pushed to end at column 68, with at least two spaces: "LET" (3) and "(código 10)"
  // (11 CP850 bytes) get 54 spaces.
  head += std::string(std::max<int>(2, 68 - static_cast<int>(head.size() + code.size())), ' ') + code;
  p.lines.push_back(head);
  p.lines.push_back("");
  for (const std::string& l : Wrap(c.meaning, kWrapColumns, "")) p.lines.push_back(l);
  p.lines.push_back("");

  // The first signature character is the parameter count; a non-digit such as "-" means none.
  const char count = c.signature.empty() ? '0' : c.signature[0];
  const int n = (count >= '0' && count <= '9') ? count - '0' : 0;
  bool any_indirect = false;
  if (n == 0) {
    p.lines.push_back(Utf("Sin parámetros."));
  } else {
    p.lines.push_back(Utf("Parámetros:"));
    for (int i = 1; i <= n; ++i) {
      // Parameter i's kind is at signature[i], except parameter 3, which is always kind '1'; a
      // missing kind gives ' ' and so the default text.
      const size_t kind_at = i == 3 ? std::string::npos : static_cast<size_t>(i);
      const char kind = i == 3 ? '1' : (kind_at < c.signature.size() ? c.signature[kind_at] : ' ');
      // For parameters 1 and 2 a 'd' at signature[i + 2] means direct only. "212-d": parameter 1
      // of kind '1' takes @flag, parameter 2 of kind '2' is direct only.
      const bool direct_only = i <= 2 && static_cast<size_t>(i + 2) < c.signature.size() &&
                               c.signature[i + 2] == 'd';
      std::string line = "  " + std::to_string(i) + ": " + KindText(c.code, kind);
      line += direct_only ? Utf("; sin @") : Utf("; admite @flag");
      // Any parameter that accepts @flag adds the Indirección link at the end.
      any_indirect = any_indirect || !direct_only;
      p.lines.push_back(line);
    }
    // Commands with one of these low bytes get a note that their last parameter may be left out.
    if (InClass(c.code, {58, 59, 172, 174, 183, 233})) {
      p.lines.push_back(Utf("El último parámetro puede omitirse: entonces vale 0."));
    }
  }
  // Links are resolved upper-cased, so |Comandos| needs the COMANDOS page and the list link needs
  // its LISTA page; BuildHelpFiles reports any that is missing.
  std::string see = Utf("Véase |Comandos|, |") + ListTopic(list) + "|";
  if (InClass(c.code, {93, 94, 95, 96, 97})) {
    p.lines.push_back(Utf("No se admite en una macro."));
    see += ", |Entradas|";
  }
  if (IsLabelCommand(c.code)) {
    see += ", |Etiquetas|";
  }
  if (c.code == 183) {
    p.lines.push_back(Utf("Sólo en procesos; la macro ha de estar compilada (.MCP)."));
    see += ", |Macros|";
  }
  if (c.code == 184) see += ", |Macros|";
  if (any_indirect) see += Utf(", |Indirección|");
  p.lines.push_back("");
  p.lines.push_back(see + ".");
  return p;
}

// Pads with spaces up to width and never cuts a longer string.
std::string Padded(std::string s, size_t width) {
  if (s.size() < width) s.resize(width, ' ');
  return s;
}

// Needs list < lists so that commands[first] exists. Each entry is the code right-aligned in 4
// columns, a space and the linked name padded to 13, four to a row, 72 columns before trailing
// spaces are cut.
SourcePage ListPage(const std::vector<Command>& commands, int list, int lists) {
  SourcePage p;
  p.origin = "command list " + std::to_string(list + 1);
  p.topics.push_back(ListTopic(list));
  const size_t first = static_cast<size_t>(list) * kCommandsPerList;
  const size_t last = std::min(commands.size(), first + kCommandsPerList);
  p.lines.push_back(Utf("Comandos, códigos ") + std::to_string(commands[first].code) + " a " +
                    std::to_string(commands[last - 1].code));
  p.lines.push_back("");
  std::string row;
  for (size_t i = first; i < last; ++i) {
    std::string code = std::to_string(commands[i].code);
    row += std::string(4 - code.size(), ' ') + code + " " + Padded("|" + commands[i].name + "|", 13);
    // A row is flushed after every fourth entry and after the list's last command, so a short
    // final list still ends with a row.
    if ((i - first) % kCommandsPerRow == kCommandsPerRow - 1 || i + 1 == last) {
      while (!row.empty() && row.back() == ' ') row.pop_back();
      p.lines.push_back(row);
      row.clear();
    }
  }
  p.lines.push_back("");
  // Neighbour links appear only when that list exists, so the first and last lists carry fewer.
  std::string moves = "|Comandos|";
  if (list > 0) moves += "   |" + ListTopic(list - 1) + "| anterior";
  if (list + 1 < lists) moves += "   |" + ListTopic(list + 1) + "| siguiente";
  p.lines.push_back(moves);
  return p;
}

// Fixed introduction, then one link per list with its code range, three per row in fields of 22.
// With no commands lists is 0, so a note replaces the links.
SourcePage CommandsPage(const std::vector<Command>& commands, int lists) {
  SourcePage p;
  p.origin = "command overview";
  p.topics.push_back("COMANDOS");
  for (const char* l : {
           "                    Comandos del lenguaje",
           "",
           "Cada línea de instrucción, en una entrada o en una macro, empieza por",
           "el nombre de un comando seguido de sus parámetros separados por",
           "espacios:   let 10 5      get @3      write {Hola}",
           "Un parámetro es un número (decimal, o hexadecimal tras $), una",
           "|Constantes| o una palabra del vocabulario; @n toma el valor que",
           "guarda el flag n (|Indirección|). Lo que sigue a ; es comentario.",
           "En el editor, Ctrl+F1 sobre un comando muestra su página.",
           ""}) {
    p.lines.push_back(Utf(l));
  }
  if (commands.empty()) {
    p.lines.push_back(Utf("La tabla de comandos no estaba disponible al construir la ayuda."));
  } else {
    p.lines.push_back(Utf("Listas por código:"));
    std::string row;
    for (int list = 0; list < lists; ++list) {
      const size_t first = static_cast<size_t>(list) * kCommandsPerList;
      const size_t last = std::min(commands.size(), first + kCommandsPerList) - 1;
      std::string range = std::to_string(commands[first].code) + "-" + std::to_string(commands[last].code);
      row += Padded("|" + ListTopic(list) + "| " + range, 22);
      if (list % 3 == 2 || list + 1 == lists) {
        while (!row.empty() && row.back() == ' ') row.pop_back();
        p.lines.push_back(row);
        row.clear();
      }
    }
  }
  p.lines.push_back("");
  p.lines.push_back(Utf("Véase |Lenguaje|, |Entradas|, |Macros|."));
  return p;
}

}  // namespace

// taken starts with every topic of the written pages, so a written COMANDOS or LISTAn page
// replaces the generated one. 60 commands give (60 + 26) / 27 = 3 lists of 27, 27 and 6.
std::vector<SourcePage> CommandPages(const std::vector<Command>& commands,
                                     const std::vector<SourcePage>& written) {
  std::set<std::string> taken;
  for (const SourcePage& p : written) taken.insert(p.topics.begin(), p.topics.end());
  std::vector<SourcePage> out;
  const int lists = static_cast<int>((commands.size() + kCommandsPerList - 1) / kCommandsPerList);
  if (!taken.count("COMANDOS")) out.push_back(CommandsPage(commands, lists));
  for (int list = 0; list < lists; ++list) {
    if (!taken.count(ListTopic(list))) out.push_back(ListPage(commands, list, lists));
  }
  for (size_t i = 0; i < commands.size(); ++i) {
    SourcePage p = CommandPage(commands[i], static_cast<int>(i) / kCommandsPerList);
    // The check also catches a second command whose cut name matches an earlier one.
    if (taken.count(p.topics[0])) continue;  // a written page explains it
    // The aliases are recorded too, so a later command cannot claim the Ñ variant.
    taken.insert(p.topics.begin(), p.topics.end());
    out.push_back(std::move(p));
  }
  return out;
}

namespace {

// Each line ends in CR LF and the page in one kPageEnd byte; these are the exact bytes checked,
// scanned for links and stored.
std::string PageBytes(const SourcePage& p) {
  std::string bytes;
  for (const std::string& l : p.lines) bytes += l + "\r\n";
  return bytes + kPageEnd;
}

}  // namespace

// Works in two passes: the first lays out text and index and checks each page, the second resolves
// links, which can only happen once every topic has a record. files is written only when no step
// added a message.
bool BuildHelpFiles(const std::vector<SourcePage>& pages, const std::vector<std::string>& required,
                    HelpFiles* files, std::vector<std::string>* errors) {
  const size_t before = errors->size();
  std::map<std::string, std::string> owner;
  pc::ByteWriter index;
  std::string text;
  std::vector<std::string> bodies;
  for (const SourcePage& p : pages) {
    const std::string body = PageBytes(p);
    const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
    // A page that fails its check is still laid out, so its topics and links are checked as well;
    // the message adds its size and measured w and L.
    const PageFault fault = CheckPage(bytes, static_cast<int>(body.size()));
    if (fault != PageFault::kNone) {
      const PageMeasure m = MeasurePage(bytes, static_cast<int>(body.size()));
      errors->push_back(p.origin + ": " + PageFaultText(fault) + " (" + std::to_string(body.size()) +
                        " bytes, w " + std::to_string(m.w) + ", L " + std::to_string(m.L) + ")");
    }
    for (const std::string& topic : p.topics) {
      // owner keeps the first page naming a topic; a later page with it gets a message and no
      // index record.
      auto [it, fresh] = owner.emplace(topic, p.origin);
      if (!fresh) {
        errors->push_back(p.origin + ": topic " + topic + " is also the topic of " + it->second);
        continue;
      }
      IndexRecord r;
      // All topics of a page get records with the same range: start is the page's offset in the
      // text, end the offset just past it. A first page of 100 bytes with two topics gives two
      // records of 0 to 100, and the next page starts at 100.
      r.start = static_cast<int32_t>(text.size());
      r.name.Assign(topic);
      r.end = static_cast<int32_t>(text.size() + body.size());
      WriteIndexRecord(index, r);
    }
    text += body;
    // bodies stays parallel to pages, so pass two reads bodies[i] with pages[i].origin.
    bodies.push_back(body);
  }

  // The finished index image; ResolveTopic searches it as the viewer's index file.
  const std::vector<uint8_t>& image = index.bytes();
  for (size_t i = 0; i < pages.size(); ++i) {
    const std::string& body = bodies[i];
    const LinkTable links =
        PageLinks(reinterpret_cast<const uint8_t*>(body.data()), static_cast<int>(body.size()));
    for (int k = 0; k < links.count; ++k) {
      Topic target = LinkTarget(links.links[k]);
      UpperTopic(target);
      // A link fails when ResolveTopic returns a negative value, or when the target reads
      // kNotFoundTopic afterwards although the link did not name it.
      const bool asks_not_found = target.view() == kNotFoundTopic;
      const int found = ResolveTopic(image.data(), image.size(), target);
      if (found < 0 || (target.view() == kNotFoundTopic && !asks_not_found)) {
        errors->push_back(pages[i].origin + ": link |" + std::string(links.links[k].text.view()) +
                          "| leads to no page");
      }
    }
  }
  // Required topics are checked against owner, that is, topics that received an index record.
  for (const std::string& topic : required) {
    if (!owner.count(topic)) errors->push_back("no page has the topic " + topic);
  }
  if (errors->size() != before) return false;
  files->index = image;
  files->pages.assign(text.begin(), text.end());
  return true;
}

}  // namespace help::builder
