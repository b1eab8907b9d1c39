/*
 * Compiles one definitions file, chosen by letter, into byte images for ADV: V.DEF into word
 * lists, L.DEF into locations, O.DEF into objects with their texts, and M.DEF and S.DEF into
 * indexed message packs. CompileDefinitions loads the file through the caller's Loader, decodes it
 * into numbered lines and hands them to the compiler for that letter. Each compiler stops at the
 * first fault, returned as a DefError, and otherwise appends Output records. L.DEF and O.DEF also
 * read V.DEF, and O.DEF reads L.DEF too, through the same Loader and leniently, to resolve words
 * and bound location numbers. Outputs are returned only when no fault occurred.
 */
#include "compile.h"

#include <algorithm>
#include <unordered_map>

#include "pc/dos.h"
#include "source.h"
#include "sysmsg.h"

namespace defs {

namespace {

constexpr int64_t kMaxCode = 254;  // 255 is "*" in an entry header
constexpr int64_t kMaxWeight = 255;
constexpr int64_t kMaxMessage = 65535;
constexpr int64_t kMaxSystemMessage = 255;
// Bits an object header may set by number; ParseNumber caps the value at 15 and Attributes rejects
// anything below 3.
constexpr int kFirstAuthorBit = 3;
constexpr int kLastAuthorBit = 15;

struct Source {
  std::vector<Line> lines;
  std::optional<DefError> error;
};

Source Load(const Loader& load, const std::string& name, const char* why) {
  Source s;
  std::vector<uint8_t> bytes;
  int err = load(name, &bytes);
  if (err == pc::dos::kFileNotFound || err == pc::dos::kPathNotFound) {
    s.error = Fail(0, "No se encuentra ", name + why);
    return s;
  }
  if (err == pc::dos::kNotEnoughMemory) {
    s.error = Fail(0, "Fichero demasiado grande (más de 16 MB): ", name + why);
    return s;
  }
  if (err != pc::dos::kOk) {
    s.error = Fail(0, "No se puede leer ", name + why);
    return s;
  }
  std::string text(bytes.begin(), bytes.end());
  s.error = FromUtf8Editor(&text);
  if (!s.error) s.error = ReadLines(text, &s.lines);
  return s;
}

// Folds each character of word and compares it with an already folded literal. Lengths must match,
// so "oscuras" is not "oscura".
bool Is(std::string_view word, std::string_view folded) {
  if (word.size() != folded.size()) return false;
  for (size_t i = 0; i < word.size(); ++i)
    if (vxk::Fold(word[i]) != folded[i]) return false;
  return true;
}

// ---- V.DEF ---------------------------------------------------------------

struct Seen {
  // Code and line of a word's first occurrence in its class, for the conflict message.
  uint8_t code;
  int32_t line;
};

constexpr int kWordClasses = 4;  // V, N, P and the optional A

// A blank line adds nothing; any other line needs exactly three words. FoldWord keeps only the
// first kWordChars characters, so two words that differ only after that count as one word. A
// repeat with the same code is accepted and appended again; a repeat with another code fails,
// citing the first line.
std::optional<DefError> VocabularyLine(const Line& l, Vocabulary* v,
                                       std::unordered_map<std::string, Seen> seen[kWordClasses]) {
  std::vector<std::string> w = Words(l.text);
  if (w.empty()) return std::nullopt;
  if (w.size() != 3) return Fail(l.number, "Una palabra se escribe: clase código PALABRA (V 20 COGER)");
  int list = Is(w[0], "v") ? 0 : Is(w[0], "n") ? 1 : Is(w[0], "p") ? 2 : Is(w[0], "a") ? 3 : -1;
  if (list < 0) return Fail(l.number, "Clase de palabra desconocida (V, N, P o A): ", w[0]);
  int64_t code = 0;
  if (auto e = Number(w[1], kMaxCode, "Código de palabra", l.number, &code)) return e;
  std::string folded = FoldWord(w[2]);
  // emplace leaves an existing entry in place, so seen keeps the first line and code.
  auto [it, fresh] = seen[list].emplace(folded, Seen{static_cast<uint8_t>(code), l.number});
  if (!fresh && it->second.code != code)
    return Fail(l.number, "Palabra con otro código en la línea ",
                std::to_string(it->second.line) + " (cuentan 5 letras: " + folded + ")");
  std::vector<Word>* words = list == 0   ? &v->verbs
                            : list == 1 ? &v->nouns
                            : list == 2 ? &v->preps
                                        : &v->adjectives;
  words->push_back({folded, static_cast<uint8_t>(code)});
  return std::nullopt;
}

// ---- shared by O.DEF and L.DEF -------------------------------------------

// Folded word -> code of its first occurrence in the list.
class Lookup {
 public:
  // emplace keeps the first code of a repeated word, so lookups match the first occurrence in the
  // list.
  explicit Lookup(const std::vector<Word>& list) {
    for (const Word& w : list) codes_.emplace(w.text, w.code);
  }
  // Folds the argument the same way as the list, so case and any characters beyond kWordChars do
  // not matter. An unknown word gives -1.
  int operator()(std::string_view word) const {
    auto it = codes_.find(FoldWord(word));
    return it == codes_.end() ? -1 : it->second;
  }

 private:
  std::unordered_map<std::string, int> codes_;
};

Vocabulary WordsOfProject(const Loader& load, std::optional<DefError>* error) {
  Vocabulary v;
  Source s = Load(load, "V.DEF", " (hacen falta sus palabras)");
  // Only a line-0 error, an unreadable V.DEF, is passed on. Otherwise ReadVocabulary runs
  // non-strict, skipping faulty lines and keeping the rest.
  if (s.error && s.error->line == 0) {
    *error = s.error;
    return v;
  }
  ReadVocabulary(s.lines, false, &v);
  return v;
}

// Locations of L.DEF up to its first faulty header.
int LocationsOfProject(const Loader& load, std::optional<DefError>* error) {
  Source s = Load(load, "L.DEF", " (hacen falta sus localidades)");
  // Only an unreadable L.DEF is passed on. The number of entries read becomes the bound
  // ObjectLocation checks object locations against.
  if (s.error && s.error->line == 0) {
    *error = s.error;
    return 0;
  }
  std::vector<Entry> entries;
  ReadEntries(s.lines, kMaxLocations - 1, &entries);
  return static_cast<int>(entries.size());
}

// ---- L.DEF ---------------------------------------------------------------

std::optional<DefError> CompileLocations(const std::vector<Line>& lines, const Loader& load,
                                         std::vector<Output>* out) {
  std::vector<Entry> entries;
  if (auto e = ReadEntries(lines, kMaxLocations - 1, &entries)) return e;
  std::optional<DefError> dep;
  Vocabulary v = WordsOfProject(load, &dep);
  if (dep) return dep;
  // Exit directions are looked up among the verbs of V.DEF.
  const Lookup verb(v.verbs);
  std::vector<Location> locations;
  for (const Entry& entry : entries) {
    Location loc;
    for (const std::string& w : entry.head) {
      if (!Is(w, "oscura")) return Fail(entry.line, "Tras el número sólo puede ir OSCURA: ", w);
      loc.flags = 0;
    }
    std::vector<Line> text;
    size_t exits = 0;
    for (const Line& l : entry.body) {
      size_t first = l.text.find_first_not_of(' ');
      // A body line whose first non-space character is '>' is an exit. Every other line, blank
      // ones included, is description text, kept in order for JoinText.
      if (first == std::string::npos || l.text[first] != '>') {
        text.push_back(l);
        continue;
      }
      std::vector<std::string> w = Words(std::string_view(l.text).substr(first + 1));
      if (w.size() != 2) return Fail(l.number, "Una salida se escribe: >DIRECCIÓN localidad (>NORTE 3)");
      int direction = verb(w[0]);
      if (direction < 0) return Fail(l.number, "La dirección no es un verbo de V.DEF: ", w[0]);
      int64_t to = 0;
      // The destination must parse within 0 to kMaxLocations-1 and be below the entry count. With
      // 10 entries, ">NORTE 10" fails.
      if (!ParseNumber(w[1], kMaxLocations - 1, &to) || to >= static_cast<int64_t>(entries.size()))
        return Fail(l.number, "No existe la localidad de destino ", w[1]);
      // Checked before storing, so the exit after the last of the kExits slots fails without
      // writing past the array.
      if (exits == kExits) return Fail(l.number, "Más de 8 salidas en una localidad");
      loc.exits[exits++] = {static_cast<uint8_t>(direction), static_cast<uint8_t>(to)};
    }
    if (auto e = JoinText(text, kLocationTextChars, "Descripción de más de 1263 caracteres",
                          &loc.description))
      return e;
    locations.push_back(std::move(loc));
  }
  out->push_back({"ADV\\L.DAT", WriteLocations(locations)});
  return std::nullopt;
}

// ---- O.DEF ---------------------------------------------------------------

struct Placement {
  int32_t line = 0;
  int64_t container = -1;  // "@n" or "@NOUN": inside object n
  std::string noun;        // "@NOUN" as written, until it names its object
};

// Keywords are tried first. "@" followed by a word not starting with a digit, '$', '+' or '-'
// stores the noun and leaves *location untouched until the container is resolved. "@n" stores n
// both as the location and as the container index. A plain number is read up to kCarried; only
// numbers below kMaxLocations must also be below the L.DEF entry count.
std::optional<DefError> ObjectLocation(const std::string& w, int32_t line, int locations,
                                       uint8_t* location, Placement* placement) {
  if (Is(w, "nocreado")) return *location = kNotCreated, std::nullopt;
  if (Is(w, "puesto")) return *location = kWorn, std::nullopt;
  if (Is(w, "llevado")) return *location = kCarried, std::nullopt;
  int64_t n = 0;
  if (!w.empty() && w[0] == '@') {
    std::string_view after = std::string_view(w).substr(1);
    if (!after.empty() && (after[0] < '0' || after[0] > '9') && after[0] != '$' &&
        after[0] != '+' && after[0] != '-') {
      placement->noun = after;
      return std::nullopt;
    }
    if (!ParseNumber(after, kMaxLocations - 1, &n))
      return Fail(line, "Tras @ va el recipiente: su nombre o su número (0-251): ", w);
    *location = static_cast<uint8_t>(n);
    placement->container = n;
    return std::nullopt;
  }
  if (!ParseNumber(w, kCarried, &n))
    return Fail(line, "Localidad no válida (número, NOCREADO, PUESTO, LLEVADO o @n): ", w);
  if (n < kMaxLocations && n >= locations)
    return Fail(line, "El objeto está en una localidad que no existe en L.DEF: ", w);
  *location = static_cast<uint8_t>(n);
  return std::nullopt;
}

// "@NOUN": the one container called so.
std::optional<DefError> ContainerNamed(const Placement& p, const Lookup& noun_code,
                                       const std::vector<Object>& objects, int64_t* container) {
  // An unknown noun gives -1, so the loop never runs and the "none" fault follows. Objects with
  // that noun but without attribute R are ignored, and a second matching container fails.
  int code = noun_code(p.noun);
  *container = -1;
  for (size_t j = 0; code >= 0 && j < objects.size(); ++j) {
    if (objects[j].noun != code || !(objects[j].attributes & kAttrContainer)) continue;
    if (*container >= 0)
      return Fail(p.line, "Hay más de un recipiente con ese nombre; escriba su número: @", p.noun);
    *container = static_cast<int64_t>(j);
  }
  if (*container < 0) return Fail(p.line, "Ningún recipiente (atributo R) se llama ", p.noun);
  return std::nullopt;
}

// The words ObjectLocation reads as a place, whatever the number's range.
bool IsPlace(const std::string& w) {
  return Is(w, "nocreado") || Is(w, "puesto") || Is(w, "llevado") || (!w.empty() && w[0] == '@') ||
         (!w.empty() && w.find_first_not_of("0123456789") == std::string::npos);
}

// head is the header after article and adjective removal: noun, place, weight, then letters or
// "-", then bit numbers. With fewer than 4 words the object has no attributes. For example, "CAPA
// 1 5 R 7" sets kAttrContainer and 1 << 7, which is 128.
std::optional<DefError> Attributes(const std::vector<std::string>& head, int32_t line,
                                   uint16_t* attributes) {
  *attributes = 0;
  if (head.size() < 4) return std::nullopt;
  if (head[3] != "-") {
    for (char c : head[3]) {
      char f = vxk::Fold(c);
      if (f == 'a') *attributes |= kAttrLight;
      else if (f == 'r') *attributes |= kAttrContainer;
      else if (f == 'p') *attributes |= kAttrWearable;
      else return Fail(line, "Atributos: A (da luz), R (recipiente), P (prenda) o -: ", head[3]);
    }
  }
  for (size_t i = 4; i < head.size(); ++i) {
    int64_t bit = 0;
    if (!ParseNumber(head[i], kLastAuthorBit, &bit) || bit < kFirstAuthorBit)
      return Fail(line, "Atributo propio fuera de 3-15: ", head[i]);
    *attributes |= static_cast<uint16_t>(1u << bit);
  }
  return std::nullopt;
}

// Both tables are indexed by Article from kEl up; index 0 is the empty string and is never
// matched, since both loops start at kEl.
constexpr const char* kDefinite[kArticles] = {"", "el", "la", "los", "las"};
constexpr const char* kIndefinite[kArticles] = {"", "un", "una", "unos", "unas"};

// A listing that starts with an indefinite article must start with the
// object's own: "unos guantes" for LA GUANTES is a slip the player would read.
std::optional<DefError> ListingAgrees(const std::string& listing, Article article, int32_t line) {
  // Only the first word of the listing is folded and compared. The check fails only when that word
  // is an indefinite article of another index. With LA (index 2) and "unos guantes" ("unos" is
  // index 3) it fails; "una capa" or "capa roja" passes.
  if (article == kNoArticle) return std::nullopt;
  std::string first = listing.substr(0, listing.find(' '));
  for (char& c : first) c = vxk::Fold(c);
  for (uint8_t a = kEl; a < kArticles; ++a)
    if (first == kIndefinite[a] && a != article)
      return Fail(line, "El texto empieza por «", first + Spanish("» y el artículo es ") +
                                                       kDefinite[article]);
  return std::nullopt;
}

std::optional<DefError> CompileObjects(const std::vector<Line>& lines, const Loader& load,
                                       std::vector<Output>* out) {
  std::vector<Entry> entries;
  if (auto e = ReadEntries(lines, kMaxObjects - 1, &entries)) return e;
  std::optional<DefError> dep;
  Vocabulary v = WordsOfProject(load, &dep);
  if (dep) return dep;
  int locations = LocationsOfProject(load, &dep);
  if (dep) return dep;
  const Lookup noun_code(v.nouns);
  const Lookup adjective_code(v.adjectives);
  std::vector<Object> objects;
  std::vector<Placement> placements;
  std::vector<std::string> descriptions;
  std::vector<ObjectGrammar> grammar;
  bool any_grammar = false;
  for (const Entry& entry : entries) {
    // "/n LA CAPA 1 5 P": an article before the noun gives gender and
    // number. Only a word followed by a noun is one, so an old O.DEF whose
    // noun is spelled LA still reads as it did.
    ObjectGrammar g;
    size_t first = 0;
    // An article counts only when a known noun follows it. In "LA 1 5", where LA is itself a noun,
    // the 1 is not a noun, so LA stays the noun.
    if (entry.head.size() >= 2 && ArticleOf(entry.head[0]) != kNoArticle &&
        noun_code(entry.head[1]) >= 0) {
      g.article = ArticleOf(entry.head[0]);
      first = 1;
    }
    std::vector<std::string> h(entry.head.begin() + static_cast<std::ptrdiff_t>(first),
                               entry.head.end());
    // "/n CAPA ROJA 1 5 P": an adjective of V.DEF after the noun tells the
    // object from others of its noun. A word that can be a place is the place.
    if (h.size() >= 2 && !IsPlace(h[1]) && !v.adjectives.empty()) {
      if (adjective_code(h[1]) >= 0) {
        g.adjective = static_cast<uint8_t>(adjective_code(h[1]));
        h.erase(h.begin() + 1);
      } else if (h.size() >= 4) {
        return Fail(entry.line, "El adjetivo no está en V.DEF (clase A): ", h[1]);
      }
    }
    if (h.size() < 3)
      return Fail(entry.line, "Un objeto se escribe: /n NOMBRE localidad peso atributos");
    Object o;
    int noun = noun_code(h[0]);
    if (noun < 0) return Fail(entry.line, "El nombre no está en V.DEF (clase N): ", h[0]);
    o.noun = static_cast<uint8_t>(noun);
    Placement p;
    p.line = entry.line;
    // For "@NOUN", o.location keeps its default until the container is resolved below.
    if (auto e = ObjectLocation(h[1], entry.line, locations, &o.location, &p)) return e;
    int64_t weight = 0;
    if (auto e = Number(h[2], kMaxWeight, "Peso", entry.line, &weight)) return e;
    o.weight = static_cast<uint8_t>(weight);
    if (auto e = Attributes(h, entry.line, &o.attributes)) return e;
    if (o.location == kWorn && !(o.attributes & kAttrWearable))
      return Fail(entry.line, "Un objeto PUESTO ha de ser prenda (atributo P)");
    // The first non-empty body line is the listing; blank lines before it are skipped. Every line
    // after it forms the description.
    auto listing = std::find_if(entry.body.begin(), entry.body.end(),
                                [](const Line& l) { return !l.text.empty(); });
    if (listing == entry.body.end())
      return Fail(entry.line, "Falta el texto del objeto, en la línea de debajo");
    o.listing = listing->text;
    if (o.listing.size() > kObjectTextChars)
      return Fail(listing->number, "Texto del objeto de más de 45 caracteres");
    if (auto e = ListingAgrees(o.listing, static_cast<Article>(g.article), listing->number)) return e;
    std::string description;
    std::vector<Line> rest(listing + 1, entry.body.end());
    if (auto e = JoinText(rest, kMaxTextBytes, "Descripción de más de 4096 caracteres", &description))
      return e;
    objects.push_back(std::move(o));
    // Set once any object has an article or an adjective; it decides whether OG.DAT is written.
    any_grammar = any_grammar || g != ObjectGrammar{};
    grammar.push_back(g);
    placements.push_back(p);
    descriptions.push_back(std::move(description));
  }
  // Named by noun anywhere, containers get insides of their own, counted
  // down from 251 in object order; so locations added to L.DEF never meet
  // them, and the author never renumbers. Otherwise, as ever, contents lie
  // at the location numbered as their container.
  bool own_insides = false;
  // Every "@NOUN" is resolved against the full object list, so a container may be defined after
  // its contents.
  for (Placement& p : placements) {
    if (p.noun.empty()) continue;
    own_insides = true;
    if (auto e = ContainerNamed(p, noun_code, objects, &p.container)) return e;
  }
  std::vector<uint8_t> insides;
  if (own_insides) {
    // Once any "@NOUN" appears, every container gets an inside, counting down from kFirstInside,
    // and non-containers get kNoInside. If the first inside were 251 and L.DEF had 250 locations,
    // the first two containers would get 251 and 250, and the third would fail.
    insides.assign(objects.size(), kNoInside);
    int next = kFirstInside;
    for (size_t j = 0; j < objects.size(); ++j) {
      if (!(objects[j].attributes & kAttrContainer)) continue;
      if (next < locations)
        return Fail(entries[j].line, "No quedan números para los recipientes: hay demasiadas localidades en L.DEF");
      insides[j] = static_cast<uint8_t>(next--);
    }
  }
  for (size_t i = 0; i < objects.size(); ++i) {
    const Placement& p = placements[i];
    // Only objects placed with "@" have a container. An index past the last object fails.
    if (p.container < 0) continue;
    if (p.container >= static_cast<int64_t>(objects.size()))
      return Fail(p.line, "No existe el recipiente @", std::to_string(p.container));
    if (!(objects[p.container].attributes & kAttrContainer))
      return Fail(p.line, "No es un recipiente (atributo R) el objeto ", std::to_string(p.container));
    if (own_insides) {
      // In this mode "@n" placements are also moved to container n's inside.
      objects[i].location = insides[p.container];
    } else if (p.container < locations) {
      // Contents would show up in the location of that number.
      return Fail(p.line, "Recipiente con número de localidad: escriba @",
                  entries[p.container].head[0] + " en vez de @" + std::to_string(p.container));
    }
    // A chain of containers must end outside them all.
    int64_t at = static_cast<int64_t>(i);
    // Follows container links from this object until one has none. Taking more steps than there
    // are objects means the links loop; for example, A in B with B in A.
    for (size_t steps = 0; at >= 0; ++steps) {
      if (steps > objects.size()) return Fail(p.line, "Recipientes metidos unos en otros en círculo");
      at = placements[at].container;
    }
  }
  TextPair texts = WriteTexts(descriptions);
  out->push_back({"ADV\\O.DAT", WriteObjects(objects)});
  out->push_back({"ADV\\O.IDX", std::move(texts.index)});
  out->push_back({"ADV\\O.PAK", std::move(texts.pack)});
  // Without insides of their own, a map left by an earlier compile must go.
  out->push_back({std::string("ADV\\") + kInsidesFile, std::move(insides), !own_insides});
  // Without articles the outputs are what they always were.
  out->push_back({"ADV\\OG.DAT", any_grammar ? WriteGrammar(grammar) : std::vector<uint8_t>{}, !any_grammar});
  return std::nullopt;
}

// ---- M.DEF and S.DEF -----------------------------------------------------

std::optional<DefError> CompileTexts(const std::vector<Line>& lines, int64_t max_number,
                                     int64_t required, const std::string& stem,
                                     std::vector<Output>* out) {
  std::vector<Entry> entries;
  if (auto e = ReadEntries(lines, max_number, &entries)) return e;
  std::vector<std::string> texts;
  for (const Entry& entry : entries) {
    // Message entries take nothing after their number.
    if (!entry.head.empty()) return Fail(entry.line, "Tras el número no va nada: ", entry.head[0]);
    std::string text;
    if (auto e = JoinText(entry.body, kMaxTextBytes, "Mensaje de más de 4096 caracteres", &text))
      return e;
    texts.push_back(std::move(text));
  }
  // Compares the count of entries read. With required 0, as for M.DEF, any count passes.
  if (static_cast<int64_t>(texts.size()) < required)
    return Fail(lines.back().number, "Faltan mensajes: el último ha de ser /",
                std::to_string(required - 1));
  TextPair pair = WriteTexts(texts);
  out->push_back({"ADV\\" + stem + ".IDX", std::move(pair.index)});
  out->push_back({"ADV\\" + stem + ".PAK", std::move(pair.pack)});
  return std::nullopt;
}

std::optional<DefError> CompileWords(const std::vector<Line>& lines, std::vector<Output>* out) {
  Vocabulary v;
  // Strict, so the first faulty line stops the compile.
  if (auto e = ReadVocabulary(lines, true, &v)) return e;
  out->push_back({"ADV\\V.DAT", WriteWordList(v.verbs)});
  out->push_back({"ADV\\N.DAT", WriteWordList(v.nouns)});
  out->push_back({"ADV\\P.DAT", WriteWordList(v.preps)});
  // Without adjectives the outputs are what they always were.
  if (v.adjectives.empty()) out->push_back({"ADV\\A.DAT", {}, true});
  else out->push_back({"ADV\\A.DAT", WriteWordList(v.adjectives)});
  return std::nullopt;
}

}  // namespace

Article ArticleOf(std::string_view word) {
  // Folds the whole word and matches only definite articles; "un" gives kNoArticle.
  std::string f;
  for (char c : word) f.push_back(vxk::Fold(c));
  for (uint8_t a = kEl; a < kArticles; ++a)
    if (f == kDefinite[a]) return static_cast<Article>(a);
  return kNoArticle;
}

std::string FoldWord(std::string_view word) {
  std::string out;
  // Truncates to kWordChars before folding, so stored words and lookups share the same length
  // limit.
  for (char c : word.substr(0, kWordChars)) out.push_back(vxk::Fold(c));
  return out;
}

std::optional<DefError> ReadVocabulary(const std::vector<Line>& lines, bool strict,
                                       Vocabulary* vocabulary) {
  *vocabulary = {};
  std::unordered_map<std::string, Seen> seen[kWordClasses];
  int32_t last = 0;
  for (const Line& l : lines) {
    last = l.number;
    // In strict mode the first faulty line is returned; otherwise it is skipped. last keeps the
    // final line number for the empty-file message.
    if (auto e = VocabularyLine(l, vocabulary, seen); e && strict) return e;
  }
  if (strict && vocabulary->verbs.empty() && vocabulary->nouns.empty() && vocabulary->preps.empty() &&
      vocabulary->adjectives.empty())
    return Fail(last == 0 ? 1 : last, "El fichero no tiene palabras (V 20 COGER...)");
  return std::nullopt;
}

Result CompileDefinitions(char letter, const Loader& load) {
  Result r;
  // The letter is folded, so 'L' and 'l' select the same file.
  char l = vxk::Fold(letter);
  const char* stem = l == 'v' ? "V" : l == 'o' ? "O" : l == 'l' ? "L" : l == 'm' ? "M" : l == 's' ? "S" : nullptr;
  if (stem == nullptr) {
    r.error = Fail(0, "No hay definiciones de esa letra (son L, O, V, M y S.DEF): ",
                   std::string(1, letter));
    return r;
  }
  // why is empty here because the file named is the one being compiled.
  Source s = Load(load, std::string(stem) + ".DEF", "");
  if (s.error) {
    r.error = s.error;
    return r;
  }
  std::vector<Output> out;
  switch (l) {
    case 'v': r.error = CompileWords(s.lines, &out); break;
    case 'o': r.error = CompileObjects(s.lines, load, &out); break;
    case 'l': r.error = CompileLocations(s.lines, load, &out); break;
    case 'm': r.error = CompileTexts(s.lines, kMaxMessage, 0, "M", &out); break;
    // Only 's' reaches this default, since any other letter already returned; S.DEF must supply at
    // least kSystemMessages entries.
    default: r.error = CompileTexts(s.lines, kMaxSystemMessage, kSystemMessages, "S", &out); break;
  }
  // On any fault, out is discarded, so a failed compile returns no outputs.
  if (!r.error) r.outputs = std::move(out);
  return r;
}

}  // namespace defs
