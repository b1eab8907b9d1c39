#include "parser.h"

#include "database.h"
#include "source.h"

namespace rt {

namespace {

// Upper-case accented letters that the compiler's folding leaves alone.
uint8_t LowerAccent(uint8_t c) {
  switch (c) {
    case 0xB5: return 0xA0;  // Á
    case 0xD6: return 0xA1;  // Í
    case 0xE0: return 0xA2;  // Ó
    case 0xE9: return 0xA3;  // Ú
    default: return c;
  }
}

bool IsPronoun(const std::string& w) { return w == "lo" || w == "la" || w == "los" || w == "las"; }

}  // namespace

std::string FoldWord(std::string_view word) {
  std::string out;
  for (char ch : word) out += vxk::Fold(static_cast<char>(LowerAccent(static_cast<uint8_t>(ch))));
  return out;
}

void Parser::SetLine(std::string_view line) {
  orders_.clear();
  next_ = 0;
  last_verb_ = kAny;
  std::vector<std::string> words;
  std::string word;
  auto end_word = [&] {
    if (word.empty()) return;
    std::string w = FoldWord(word);
    word.clear();
    if (w == "y") {
      orders_.push_back(std::move(words));
      words.clear();
    } else {
      words.push_back(std::move(w));
    }
  };
  for (char ch : line) {
    uint8_t c = static_cast<uint8_t>(ch);
    if (c == ',' || c == '.' || c == ';') {
      end_word();
      orders_.push_back(std::move(words));
      words.clear();
    } else if (c <= ' ' || c == '!' || c == '?' || c == 0xAD || c == 0xA8 || c == '"' || c == '\'') {
      end_word();  // ¡ ¿ and quotes do not belong to words
    } else {
      word += ch;
    }
  }
  end_word();
  orders_.push_back(std::move(words));
  // Empty orders between separators ("coge llave, , sur") are dropped, but
  // a line with nothing at all is one empty order: the player said nothing.
  std::vector<std::vector<std::string>> kept;
  for (auto& o : orders_)
    if (!o.empty()) kept.push_back(std::move(o));
  if (kept.empty()) kept.emplace_back();
  orders_ = std::move(kept);
}

bool Parser::Lookup(const std::vector<Word>& list, const std::string& w, uint8_t* code) const {
  std::string key = w.substr(0, vxk::kWordChars);
  for (const Word& x : list)
    if (x.text == key) {
      *code = x.code;
      return true;
    }
  return false;
}

bool Parser::Next(Order* out) {
  if (!Pending()) return false;
  const std::vector<std::string>& words = orders_[next_++];
  Order o;
  bool pronoun_used = false;
  const bool adjectives = !db_->adjectives.empty();
  uint8_t* open = nullptr;       // adjective slot of the noun just named
  uint8_t waiting = kAny;        // an adjective before its noun
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    uint8_t code;
    if (adjectives && open != nullptr && *open == kAny) {
      if (Lookup(db_->adjectives, w, &code)) {
        *open = code;
        o.any_word = true;
        continue;
      }
      uint8_t next;
      if (Lookup(db_->preps, w, &code) && i + 1 < words.size() && Lookup(db_->adjectives, words[i + 1], &next))
        continue;  // "capa de terciopelo": the "de" belongs to the adjective
    }
    if (o.verb == kAny && Lookup(db_->verbs, w, &code)) {
      o.verb = code;
      o.any_word = true;
      // "enciéndela": the verb's first five letters already match
      for (const char* suffix : {"los", "las", "lo", "la"}) {
        std::string s(suffix);
        uint8_t same;
        if (w.size() > s.size() + 1 && w.compare(w.size() - s.size(), s.size(), s) == 0 &&
            Lookup(db_->verbs, w.substr(0, w.size() - s.size()), &same) && same == code) {
          pronoun_used = true;
          break;
        }
      }
      continue;
    }
    if (o.verb == kAny && w.size() > 3) {  // a pronoun joined to the verb
      for (const char* suffix : {"los", "las", "lo", "la"}) {
        std::string s(suffix);
        if (w.size() > s.size() + 1 && w.compare(w.size() - s.size(), s.size(), s) == 0 &&
            Lookup(db_->verbs, w.substr(0, w.size() - s.size()), &code)) {
          o.verb = code;
          o.any_word = true;
          pronoun_used = true;
          break;
        }
      }
      if (o.verb != kAny) continue;
    }
    if (Lookup(db_->nouns, w, &code)) {
      open = nullptr;
      if (o.noun == kAny) {
        o.noun = code;
        open = &o.adjective;
      } else if (o.noun2 == kAny) {
        o.noun2 = code;
        open = &o.adjective2;
      }
      if (open != nullptr && waiting != kAny) {
        *open = waiting;
        waiting = kAny;
      }
      o.any_word = true;
      continue;
    }
    if (o.prep == kAny && Lookup(db_->preps, w, &code)) {
      o.prep = code;
      o.any_word = true;
      open = nullptr;
      continue;
    }
    if (adjectives && Lookup(db_->adjectives, w, &code)) {
      waiting = code;
      o.any_word = true;
      open = nullptr;
      continue;
    }
    if (IsPronoun(w)) pronoun_used = true;
  }
  // "coge la roja": an adjective with no noun is still the order's
  if (o.noun == kAny && o.adjective == kAny) o.adjective = waiting;
  if (o.noun == kAny && pronoun_used && pronoun != kAny) {
    o.noun = pronoun;
    if (o.adjective == kAny) o.adjective = pronoun_adjective;
    o.any_word = true;
  }
  if (o.verb == kAny && o.noun != kAny) o.verb = last_verb_;
  if (o.verb != kAny) last_verb_ = o.verb;
  if (o.noun != kAny) {
    pronoun = o.noun;
    pronoun_adjective = o.adjective;
  }
  *out = o;
  return true;
}

}  // namespace rt
