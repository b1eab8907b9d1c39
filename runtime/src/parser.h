// Spanish orders over the three word lists. A line holds one or more orders
// separated by "y", "," , "." or ";". In each order the first word found in
// the verb list is the verb, the first and second words found in the noun
// list are the noun and second noun, the first in the third list the
// preposition; other words (articles, adjectives) are skipped. Words compare
// on their first five letters, folded as the compiler folds them.
// «lo», «la», «los», «las», alone or joined to the verb ("cógela"), stand for
// the last noun named. An order without a verb takes the verb of the order
// before it on the same line ("coge la llave y la lámpara").
// Adjectives (A.DAT, when V.DEF has them) go with their noun: after it
// ("la capa roja", even when ROJA is also a noun; "la capa de terciopelo",
// whose "de" is then no preposition of the order) or before it ("la vieja
// capa"). «la» stands for the last noun with its adjective.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "adventure.h"

namespace rt {

struct Order {
  uint8_t verb = kAny, noun = kAny, prep = kAny, noun2 = kAny;
  uint8_t adjective = kAny, adjective2 = kAny;  // of noun and noun2
  bool any_word = false;  // some word of the order was in a list
};

// Folds a player's text as the word lists hold it: lower case, no accents.
std::string FoldWord(std::string_view word);

class Parser {
 public:
  explicit Parser(const Database* db) : db_(db) {}
  void SetLine(std::string_view line);  // replaces what was left
  void Clear() { orders_.clear(); next_ = 0; }
  bool Pending() const { return next_ < orders_.size(); }
  // Parses the next order; false when the line holds no more.
  bool Next(Order* out);
  uint8_t pronoun = kAny;  // noun that «lo»/«la» stand for
  uint8_t pronoun_adjective = kAny;

 private:
  bool Lookup(const std::vector<Word>& list, const std::string& w, uint8_t* code) const;
  const Database* db_;
  std::vector<std::vector<std::string>> orders_;
  size_t next_ = 0;
  uint8_t last_verb_ = kAny;
};

}  // namespace rt
