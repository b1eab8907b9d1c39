// The definitions compiler on any bytes: the first byte picks the file
// (l, o, v, m, s), the rest is that .DEF; the other sources of a small
// project stay valid, so O.DEF and L.DEF reach their word and location
// checks. The ADV readers then read back whatever compiled, and read the
// raw bytes too, since the runtime reads files an author may have damaged.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "compile.h"
#include "pc/dos.h"
#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char kLetters[] = "lovms";
  char letter = kLetters[data[0] % 5];
  std::string stem(1, static_cast<char>(letter - 'a' + 'A'));
  std::map<std::string, std::string> files = {
      {"V.DEF", "V 1 NORTE\r\nN 50 LUZ\r\nN 51 CAJA\r\n"},
      {"L.DEF", "/0\r\nAqui.\r\n>NORTE 1\r\n/1\r\nAlli.\r\n"},
  };
  files[stem + ".DEF"] = std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  defs::Result r = defs::CompileDefinitions(letter, [&](std::string_view name, std::vector<uint8_t>* b) {
    auto it = files.find(std::string(name));
    if (it == files.end()) return static_cast<int>(pc::dos::kFileNotFound);
    b->assign(it->second.begin(), it->second.end());
    return static_cast<int>(pc::dos::kOk);
  });
  if (r.error && (r.error->message.size() > 80 || !r.outputs.empty())) __builtin_trap();

  std::map<std::string, std::vector<uint8_t>> out;
  for (const defs::Output& o : r.outputs)
    if (!o.remove) out[o.name] = o.bytes;
  std::vector<defs::Word> words;
  std::vector<defs::Object> objects;
  std::vector<defs::Location> locations;
  std::vector<std::string> texts;
  for (const char* n : {"ADV\\V.DAT", "ADV\\N.DAT", "ADV\\P.DAT", "ADV\\A.DAT"})
    if (out.count(n) && !defs::ReadWordList(out[n], n, &words).empty()) __builtin_trap();
  if (out.count("ADV\\O.DAT") && !defs::ReadObjects(out["ADV\\O.DAT"], "O.DAT", &objects).empty())
    __builtin_trap();
  std::vector<defs::ObjectGrammar> grammar;
  if (out.count("ADV\\OG.DAT") &&
      !defs::ReadGrammar(out["ADV\\OG.DAT"], "OG.DAT", objects.size(), &grammar).empty())
    __builtin_trap();
  if (out.count("ADV\\L.DAT") && !defs::ReadLocations(out["ADV\\L.DAT"], "L.DAT", &locations).empty())
    __builtin_trap();
  std::vector<uint8_t> insides;
  if (out.count("ADV\\RECIPIEN.DAT") && !defs::ReadInsides(out["ADV\\RECIPIEN.DAT"], "RECIPIEN.DAT", objects, 0, &insides).empty())
    __builtin_trap();
  std::string idx = "ADV\\" + stem + ".IDX", pak = "ADV\\" + stem + ".PAK";
  if (out.count(idx) && !defs::ReadTexts(out[idx], out[pak], stem, &texts).empty()) __builtin_trap();

  std::vector<uint8_t> raw(data + 1, data + size);
  defs::ReadWordList(raw, "V.DAT", &words);
  defs::ReadObjects(raw, "O.DAT", &objects);
  defs::ReadLocations(raw, "L.DAT", &locations);
  defs::ReadInsides(raw, "RECIPIEN.DAT", objects, raw.empty() ? 0 : raw[0], &insides);
  defs::ReadGrammar(raw, "OG.DAT", raw.size() / 2, &grammar);
  size_t half = raw.size() / 2 & ~size_t{3};
  defs::ReadTexts(std::vector<uint8_t>(raw.begin(), raw.begin() + half),
                  std::vector<uint8_t>(raw.begin() + half, raw.end()), "M", &texts);
  return 0;
}
