// Compiling one definitions file into its ADV files, in memory: the caller
// writes the outputs only when the whole file compiled.
//
//   V.DEF -> ADV\V.DAT N.DAT P.DAT [A.DAT]  O.DEF -> ADV\O.DAT O.IDX O.PAK [OG.DAT]
//   L.DEF -> ADV\L.DAT                 M.DEF -> ADV\M.IDX M.PAK
//   O.DEF naming containers (@NOUN) -> ADV\RECIPIEN.DAT too (removed otherwise)
//   S.DEF -> ADV\S.IDX S.PAK
//
// O.DEF and L.DEF name words of V.DEF and locations of L.DEF; those are read
// from the sources, so one compile sees the author's latest words whatever
// the order the files compile in. A fault in V.DEF or L.DEF is reported when
// that file itself compiles; here its faulty lines are passed over.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "deftext.h"
#include "records.h"

namespace defs {

struct Output {
  std::string name;  // DOS name, "ADV\V.DAT"
  std::vector<uint8_t> bytes;
  bool remove = false;  // the file must not exist after the compile
};

struct Result {
  std::optional<DefError> error;
  std::vector<Output> outputs;  // empty when there is an error
};

// Reads a project file whole; answers the DOS error (2 when it is missing,
// 8 when it is too large to be a definitions file).
using Loader = std::function<int(std::string_view name, std::vector<uint8_t>* bytes)>;

// `letter` as the environment passes it: l, o, v, m or s (either case).
Result CompileDefinitions(char letter, const Loader& load);

struct Vocabulary {
  std::vector<Word> verbs, nouns, preps;  // file order, folded, cut to 5
  std::vector<Word> adjectives;           // class A, optional
};
// Strict: the first fault is the error. Lenient: faulty lines are left out.
std::optional<DefError> ReadVocabulary(const std::vector<Line>& lines, bool strict,
                                       Vocabulary* vocabulary);
// The compiler's folding, cut to the five characters a word list holds.
std::string FoldWord(std::string_view word);
// EL, LA, LOS or LAS in any case as an article; kNoArticle for any other word.
Article ArticleOf(std::string_view word);

}  // namespace defs
