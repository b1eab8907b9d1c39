/*
 * Helpers on the compile Context. They raise compile errors and derive a source file's output file
 * names. They also resolve a parameter name through local constants, then global constants, then
 * the three word lists, and define a local constant with its error messages.
 */
#include "context.h"

namespace vxk {

// Both Fail and FailAt throw CompileError, so neither returns to its caller.
void Context::Fail(std::string_view message) const { FailAt(message, line()); }

void Context::FailAt(std::string_view message, uint16_t at_line) const {
  throw CompileError{file_name, std::string(message), at_line};
}

OutputNames OutputsFor(std::string_view source_name) {
  OutputNames o;
  // The stem is everything before the first dot: "12.VXR" gives "12".
  o.stem = std::string(source_name.substr(0, source_name.find('.')));
  // Any name containing ".MAC" is a macro, and its only output is stem.MCP, with no directory.
  if (source_name.find(".MAC") != std::string_view::npos) {
    o.kind = FileKind::kMacro;
    o.compiled = o.stem + ".MCP";
    return o;
  }
  std::string texts;
  // R.VXR writes its texts to 0.IDX and 0.PAK, and I.VXR to 64. Another process such as "12.VXR"
  // gets ADV\12.XMP, ADV\12.IDX, ADV\12.PAK, 12.PN and ADV\12.LIN.
  if (source_name == "R.VXR") {
    o.kind = FileKind::kResponses;
    texts = "0";
  } else if (source_name == "I.VXR") {
    o.kind = FileKind::kInput;
    texts = "64";
  } else {
    o.kind = FileKind::kProcess;
    texts = o.stem;
  }
  o.compiled = "ADV\\" + o.stem + ".XMP";
  o.text_index = "ADV\\" + texts + ".IDX";
  o.text_pack = "ADV\\" + texts + ".PAK";
  o.process_name = o.stem + ".PN";
  o.line_map = "ADV\\" + o.stem + ".LIN";
  return o;
}

bool ResolveName(const Context& ctx, std::string_view name, uint16_t* value) {
  // One key for the local and the global table (names past 15 characters
  // are cut for the first and never in the second), one for the word lists.
  const ShortKey key = ShortKey::Of(name.substr(0, kConstantNameChars));
  // A local constant takes precedence over a global constant or a word of the same name.
  if (ctx.locals.Find(key, value)) return true;
  const Context& t = *ctx.run_tables;
  // The length check is needed because the shared key is cut to 15 characters. Without it, a
  // longer name would match a stored global that shares its first 15 characters.
  if (name.size() <= kConstantNameChars && t.globals.Find(key, value)) return true;
  uint8_t code = 0;
  const uint64_t word = WordList::Key(name);
  // Verbs are searched before nouns and nouns before the third list; the 8-bit word code becomes
  // the value.
  if (t.verbs.FindKey(word, &code) || t.nouns.FindKey(word, &code) || t.third.FindKey(word, &code)) {
    *value = code;
    return true;
  }
  return false;
}

void DefineLocalConstant(Context& ctx, std::string_view definition) {
  // Every case except kStored calls Fail, which throws, so control never falls through to the next
  // case.
  switch (ctx.locals.Add(definition)) {
    case LocalConstants::Define::kStored:
      return;
    case LocalConstants::Define::kBadDefinition:
      ctx.Fail("Definici\xA2n incorrecta");
    case LocalConstants::Define::kOutOfRange:
      ctx.Fail("Entero fuera de rango");
    case LocalConstants::Define::kFull:
      ctx.Fail("Demasiadas constantes locales");
  }
}

}  // namespace vxk
