// System messages: the runtime's own texts, by number. An adventure's
// ADV\S.IDX/S.PAK (compiled from its S.DEF) replaces them; without one the
// kit's own, and behind those the defaults built from data/S.DEF.
//
// A text names what it speaks of with "_" (the object's listing, the number
// or the list, as written) and agrees with it through escapes:
//   {el} {El}   the object with its definite article: "la capa roja"
//   {un} {Un}   the object with its indefinite article: "una capa roja"
//   {del} {al}  "de"/"a" and {el}, joined as Spanish joins them: "del cofre"
//   {o}         o / a / os / as        {s} "" / s        {n} "" / n
// and the same with 2 ({el2}, {o2}...) for the second object of the message
// (the container of "Metes la llave en el cofre"). An object without an
// article in O.DEF is named by its listing, masculine singular; a number is
// singular only when it is 1. Anything else in braces is text.
#pragma once
#include <string>
#include <string_view>

#include "records.h"
#include "sysmsg.h"

namespace rt {

using namespace defs;  // the numbers: definitions/src/sysmsg.h

// The kit's default text of a system message (CP850), "" beyond the list.
std::string DefaultSystemMessage(int n);

// What a message speaks of.
struct Subject {
  std::string listing;                     // an object's listing text
  uint8_t article = defs::kNoArticle;      // an object's article, from O.DEF
  bool feminine = false, plural = false;   // the agreement
};
Subject ObjectSubject(const std::string& listing, const defs::ObjectGrammar& grammar);
Subject CountSubject(long count);  // plural unless 1

// The text with "_" (its first) replaced by `fill` and the escapes by the
// subjects' forms.
std::string AgreeText(std::string_view text, const std::string& fill, const Subject& first,
                      const Subject& second = {});

}  // namespace rt
