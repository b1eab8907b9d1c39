/*
 * Turns the runtime's system messages into screen text in code page 850. Cp converts UTF-8 source
 * text, and DefaultSystemMessage gives the built-in text for a number. AgreeText puts the fill in
 * the first "_" and passes each brace escape to Form, which uses Named and Bare to produce the
 * article or ending that agrees with one of two Subjects. ObjectSubject builds a Subject from an
 * object's grammar, and CountSubject builds one from a number.
 */
#include "sysmess.h"

#include <array>

#include "adventure.h"
#include "pc/cp850.h"
#include "source.h"

namespace rt {

namespace {

// Code page 850, as modo2 compiles data/S.DEF.
const char* const kDefaults[] = {
#include "system_messages.inc"
};
constexpr int kDefaultCount = static_cast<int>(sizeof(kDefaults) / sizeof(kDefaults[0]));
// Compilation fails if the included list and the count of numbered messages differ.
static_assert(kDefaultCount == defs::kSystemMessages, "data/S.DEF and the runtime's list differ");

}  // namespace

std::string Cp(std::string_view utf8) {
  std::string out;
  pc::cp850::FromUtf8(utf8, &out);
  return out;
}

std::string DefaultSystemMessage(int n) {
  // Negative and too-high numbers both give the empty string.
  if (n < 0 || n >= kDefaultCount) return "";
  return kDefaults[n];
}

namespace {

constexpr const char* kDefinite[defs::kArticles] = {"", "el", "la", "los", "las"};
constexpr const char* kIndefinite[defs::kArticles] = {"", "un", "una", "unos", "unas"};

// The listing without the indefinite article it starts with, if any.
std::string_view Bare(std::string_view listing) {
  // A one-word listing has nothing to strip. Otherwise the first word, folded, is compared with
  // each indefinite article, so "Una capa roja" gives "capa roja", with the spaces after the
  // article dropped.
  size_t space = listing.find(' ');
  if (space == std::string_view::npos) return listing;
  std::string first(listing.substr(0, space));
  for (char& c : first) c = vxk::Fold(c);
  for (uint8_t a = defs::kEl; a < defs::kArticles; ++a)
    if (first == kIndefinite[a]) return listing.substr(listing.find_first_not_of(' ', space));
  return listing;
}

std::string Named(const Subject& s, const char* const articles[], bool capital) {
  // For example, article la with listing "una capa roja" gives "la capa roja", or "La capa roja"
  // with capital. Without an article, the listing stands as it is.
  std::string out = s.article == defs::kNoArticle
                        ? s.listing
                        : std::string(articles[s.article]) + " " + std::string(Bare(s.listing));
  if (capital && !out.empty()) out[0] = static_cast<char>(pc::cp850::DosUpper(static_cast<uint8_t>(out[0])));
  return out;
}

// The form of one escape's key ("el", "o", "Un"...), false for no escape.
bool Form(std::string_view key, const Subject& s, std::string* out) {
  if (key == "el" || key == "El") *out = Named(s, kDefinite, key[0] == 'E');
  else if (key == "un" || key == "Un") *out = Named(s, kIndefinite, key[0] == 'U');
  else if (key == "del" || key == "al") {
    // "de" and "a" join "el" as Spanish writes them: "del cofre", "al cofre"
    std::string named = Named(s, kDefinite, false);
    // With kEl the named form is "el cofre", and its text from position 2 is " cofre", so "de" +
    // "l" makes "del cofre". Other articles keep the preposition apart: "de la capa".
    std::string prep = key == "del" ? "de" : "a";
    *out = s.article == defs::kEl ? prep + "l" + named.substr(2) : prep + " " + named;
  }
  else if (key == "o") *out = std::string(s.feminine ? "a" : "o") + (s.plural ? "s" : "");
  else if (key == "s") *out = s.plural ? "s" : "";
  else if (key == "n") *out = s.plural ? "n" : "";
  else return false;
  return true;
}

}  // namespace

Subject ObjectSubject(const std::string& listing, const defs::ObjectGrammar& grammar) {
  return {listing, grammar.article, grammar.feminine(), grammar.plural()};
}

// Zero counts as plural, like every count but 1.
Subject CountSubject(long count) { return {"", defs::kNoArticle, false, count != 1}; }

std::string AgreeText(std::string_view text, const std::string& fill, const Subject& first,
                      const Subject& second) {
  std::string out;
  bool filled = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the first "_" is filled; later ones are copied as text.
    if (text[i] == '_' && !filled) {
      out += fill;
      filled = true;
      continue;
    }
    if (text[i] == '{') {
      size_t close = text.find('}', i);
      // At most four characters may stand between the braces, which is enough for "del2". A
      // farther or missing "}" leaves the "{" as text.
      if (close != std::string_view::npos && close - i <= 5) {
        std::string_view key = text.substr(i + 1, close - i - 1);
        const Subject* s = &first;
        // A trailing 2 picks the second subject, so "{o2}" uses key "o" with second.
        if (!key.empty() && key.back() == '2') {
          s = &second;
          key.remove_suffix(1);
        }
        std::string form;
        // For an unknown key the "{" is copied and scanning goes on from the next character, so
        // the rest of the braces is copied as text too.
        if (Form(key, *s, &form)) {
          out += form;
          i = close;
          continue;
        }
      }
    }
    out += text[i];
  }
  return out;
}

}  // namespace rt
