// .DEF sources in, ADV bytes or the error (message, line) out.
#include "compile.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <string>
#include <vector>

#include "pc/cp850.h"
#include "pc/dos.h"

namespace defs {
namespace {

using Files = std::map<std::string, std::string>;  // name -> UTF-8 text, LF

// A small project: every dependency of O.DEF and L.DEF present.
const Files kProject = {
    {"V.DEF", "V 1 NORTE\nV 1 N\nV 2 SUR\nV 20 COGER\nN 50 LAMPARA\nN 50 LUZ\nN 51 CAJA\n"
              "N 52 CAPA\nP 1 EN\n"},
    {"L.DEF", "/0\nUn jardín.\n>NORTE 1\n/1 OSCURA\nUna casa\noscura.\n>SUR 0\n"},
    {"O.DEF", "/0 LUZ 0 2 A\nuna lámpara\nDe latón.\n/1 CAPA @2 1 P\nuna capa\n"
              "/2 CAJA LLEVADO 5 R 3\nuna caja\n"},
    {"M.DEF", "; mensajes\n/0\nHola,\nmundo.\n/1\n/2\nAdiós.\n"},
};

// The files as the kit's editor saves them (code page 850), or as they are
// written here (UTF-8, as a Linux editor saves them).
Result Compile(char letter, Files files, bool as_utf8 = false) {
  return CompileDefinitions(letter, [&](std::string_view name, std::vector<uint8_t>* bytes) {
    auto it = files.find(std::string(name));
    if (it == files.end()) return static_cast<int>(pc::dos::kFileNotFound);
    std::string cp = it->second;
    if (!as_utf8) pc::cp850::FromUtf8(it->second, &cp);
    bytes->assign(cp.begin(), cp.end());
    return static_cast<int>(pc::dos::kOk);
  });
}

std::string Bytes(const Result& r, const std::string& name) {
  for (const Output& o : r.outputs)
    if (o.name == name) return std::string(o.bytes.begin(), o.bytes.end());
  return "<" + name + " not written>";
}

std::string ErrorOf(const Result& r) {
  if (!r.error) return "";
  return pc::cp850::ToUtf8(r.error->message) + " @" + std::to_string(r.error->line);
}

std::string Scrambled(std::string s) {
  for (char& c : s) c = static_cast<char>(c ^ 0x5A);
  return s;
}

TEST(Compile, TheSmallProjectByteForByte) {
  Result v = Compile('v', kProject);
  ASSERT_EQ(ErrorOf(v), "");
  EXPECT_EQ(Bytes(v, "ADV\\V.DAT"), std::string("\x05norte\x01\x01n\0\0\0\0\x01\x03sur\0\0\x02"
                                                "\x05" "coger\x14", 28));
  EXPECT_EQ(Bytes(v, "ADV\\P.DAT"), std::string("\x02" "en\0\0\0\x01", 7));

  Result o = Compile('o', kProject);
  ASSERT_EQ(ErrorOf(o), "");
  std::string objects = Bytes(o, "ADV\\O.DAT");
  ASSERT_EQ(objects.size(), 3 * 51u);
  EXPECT_EQ(objects.substr(0, 6), std::string("\x32\x00\x02\x01\x00\x0B", 6));
  EXPECT_EQ(objects.substr(51, 6), std::string("\x34\x02\x01\x04\x00\x08", 6));  // in box 2, P
  EXPECT_EQ(objects.substr(102, 6), std::string("\x33\xFE\x05\x0A\x00\x08", 6));  // R + bit 3
  EXPECT_EQ(Bytes(o, "ADV\\O.IDX"), std::string("\0\0\0\0\x0B\0\0\0\x0D\0\0\0", 12));
  EXPECT_EQ(Bytes(o, "ADV\\O.PAK"), std::string("\x09\0", 2) + Scrambled("De lat\xA2n.") +
                                        std::string("\0\0\0\0", 4));

  Result l = Compile('l', kProject);
  ASSERT_EQ(ErrorOf(l), "");
  std::string locations = Bytes(l, "ADV\\L.DAT");
  ASSERT_EQ(locations.size(), 2 * 1282u);
  EXPECT_EQ(locations.substr(0, 5), std::string("\x01\x01\x01\xFF\xFF", 5));
  EXPECT_EQ(locations.substr(17, 12), std::string("\x0A\0Un jard\xA1n.", 12));
  EXPECT_EQ(locations.substr(1282, 3), std::string("\x00\x02\x00", 3));
  EXPECT_EQ(locations.substr(1282 + 17, 18), std::string("\x10\0Una casa oscura.", 18));

  Result m = Compile('m', kProject);
  ASSERT_EQ(ErrorOf(m), "");
  EXPECT_EQ(Bytes(m, "ADV\\M.IDX"), std::string("\0\0\0\0\x0E\0\0\0\x10\0\0\0", 12));
  EXPECT_EQ(Bytes(m, "ADV\\M.PAK"), std::string("\x0C\0", 2) + Scrambled("Hola, mundo.") +
                                        std::string("\0\0\x06\0", 4) + Scrambled("Adi\xA2s."));
}

// Line ends and a closing Ctrl-Z do not change what compiles.
TEST(Compile, LineEndsAndCtrlZReadTheSame) {
  Result lf = Compile('l', kProject);
  ASSERT_EQ(ErrorOf(lf), "");
  std::string text = kProject.at("L.DEF");
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& variant : {crlf, crlf + "\x1A", text + "\x1A", crlf.substr(0, crlf.size() - 2)}) {
    Files f = kProject;
    f["L.DEF"] = variant;
    Result r = Compile('l', f);
    ASSERT_EQ(ErrorOf(r), "");
    EXPECT_EQ(Bytes(r, "ADV\\L.DAT"), Bytes(lf, "ADV\\L.DAT"));
  }
}

// What a message, a description and an object's text read as, unscrambled.
TEST(Compile, BlankLinesInsideATextAreLineBreaks) {
  Files f = kProject;
  f["M.DEF"] = "/0\n\nTITULO\n\nUna l\xC3\xADnea\ny otra.\n\n\nFin.\n  \n\n/1\n\n";
  Result m = Compile('m', f);
  ASSERT_EQ(ErrorOf(m), "");
  std::string idx = Bytes(m, "ADV\\M.IDX");
  std::vector<uint8_t> index(idx.begin(), idx.end());
  std::string pak = Bytes(m, "ADV\\M.PAK");
  std::vector<std::string> texts;
  ASSERT_EQ(ReadTexts(index, std::vector<uint8_t>(pak.begin(), pak.end()), "M", &texts), "");
  EXPECT_EQ(texts, (std::vector<std::string>{"TITULO\nUna l\xA1nea y otra.\n\nFin.", ""}));

  f["L.DEF"] = "/0\nUn jard\xC3\xADn.\n\nHay niebla.\n\n>NORTE 1\n/1\nCasa.\n";
  Result l = Compile('l', f);
  ASSERT_EQ(ErrorOf(l), "");
  EXPECT_EQ(Bytes(l, "ADV\\L.DAT").substr(17, 24), std::string("\x16\0Un jard\xA1n.\nHay niebla.", 24));

  f["O.DEF"] = "/0 LUZ 0 1 -\n\nuna luz\n\nDe lat\xC3\xB3n.\n\nBrilla.\n";
  Result o = Compile('o', f);
  ASSERT_EQ(ErrorOf(o), "");
  EXPECT_EQ(Bytes(o, "ADV\\O.DAT").substr(5, 8), std::string("\x07una luz", 8));
  EXPECT_EQ(Bytes(o, "ADV\\O.PAK"), std::string("\x11\0", 2) + Scrambled("De lat\xA2n.\nBrilla."));
}

// A file saved by a Linux editor compiles as the same text in code page 850;
// a character code page 850 lacks is an error at its line.
TEST(Compile, Utf8FromAnotherEditorReadsTheSame) {
  for (char letter : {'v', 'l', 'o', 'm'}) {
    Result cp850 = Compile(letter, kProject);
    Result utf8 = Compile(letter, kProject, true);
    ASSERT_EQ(ErrorOf(utf8), "") << letter;
    ASSERT_EQ(utf8.outputs.size(), cp850.outputs.size());
    for (const Output& o : cp850.outputs) EXPECT_EQ(Bytes(utf8, o.name), Bytes(cp850, o.name)) << o.name;
  }
  Files f = kProject;
  f["M.DEF"] = "\xEF\xBB\xBF/0\nHola\n";  // with a byte-order mark
  EXPECT_EQ(ErrorOf(Compile('m', f, true)), "");
  f["M.DEF"] = "/0\nCuesta 5 \xE2\x82\xAC.\n";
  EXPECT_EQ(ErrorOf(Compile('m', f, true)), "Carácter sin forma en la página de códigos 850, columna 10 @2");
  // A code point the VGA shows as a glyph below 80h is no letter of a text.
  f["M.DEF"] = "/0\nAl norte \xE2\x86\x92 la puerta.\n";
  EXPECT_EQ(ErrorOf(Compile('m', f, true)), "Carácter sin forma en la página de códigos 850, columna 10 @2");
}

TEST(Compile, ErrorsAtTheirLine) {
  const struct {
    char letter;
    const char* file;
    std::string text;
    const char* error;
  } cases[] = {
      {'v', "V.DEF", "V 1 NORTE\nX 2 SUR\n", "Clase de palabra desconocida (V, N, P o A): X @2"},
      {'v', "V.DEF", "V 1 NORTE\nV SUR\n", "Una palabra se escribe: clase código PALABRA (V 20 COGER) @2"},
      {'v', "V.DEF", "V 255 NORTE\n", "Código de palabra fuera de 0-254: 255 @1"},
      {'v', "V.DEF", "V 99999999999 NORTE\n", "Código de palabra fuera de 0-254: 99999999999 @1"},
      {'v', "V.DEF", "V 23 EXAMINAR\n\nV 24 EXAMINA\n",
       "Palabra con otro código en la línea 1 (cuentan 5 letras: exami) @3"},
      {'v', "V.DEF", "; nada\n\n", "El fichero no tiene palabras (V 20 COGER...) @2"},
      {'v', "V.DEF", "", "El fichero no tiene palabras (V 20 COGER...) @1"},
      {'m', "M.DEF", "", "El fichero no tiene entradas (/0, /1...) @1"},
      {'m', "M.DEF", "Hola\n/0\n", "Texto antes de la primera entrada (/0) @1"},
      {'m', "M.DEF", "/0\na\n/0\nb\n", "Entrada repetida: /0, ya en la línea 1 @3"},
      {'m', "M.DEF", "/0\na\n/2\nb\n", "Entrada fuera de orden: se esperaba /1 @3"},
      {'m', "M.DEF", "/0\n/99999999999\n", "Número de entrada fuera de 0-65535: 99999999999 @2"},
      {'m', "M.DEF", "/\n", "Falta el número de la entrada tras / @1"},
      {'m', "M.DEF", "/0 X\nhola\n", "Tras el número no va nada: X @1"},
      {'m', "M.DEF", "/0\n" + std::string(256, 'a') + "\n", "Línea de más de 255 caracteres @2"},
      {'m', "M.DEF", "/0\n" + std::string(10000, 'a') + "\n", "Línea de más de 255 caracteres @2"},
      {'m', "M.DEF", "/0\n" + [] { std::string s; for (int i = 0; i < 17; ++i) s += std::string(250, 'a') + "\n"; return s; }(),
       "Mensaje de más de 4096 caracteres @18"},
      {'m', "M.DEF", "/0\nhola\x1A\n/1\n", "Texto después de un Ctrl-Z (fin de fichero) @2"},
      {'m', "M.DEF", "/0\nho\x01la\n", "Carácter de control en la línea (¿es un fichero de texto?) @2"},
      {'l', "L.DEF", "/0 CLARA\nx\n", "Tras el número sólo puede ir OSCURA: CLARA @1"},
      {'l', "L.DEF", "/0\nx\n>LAMPARA 0\n", "La dirección no es un verbo de V.DEF: LAMPARA @3"},
      {'l', "L.DEF", "/0\nx\n>NORTE 1\n", "No existe la localidad de destino 1 @3"},
      {'l', "L.DEF", "/0\nx\n>NORTE\n", "Una salida se escribe: >DIRECCIÓN localidad (>NORTE 3) @3"},
      {'l', "L.DEF", "/0\n" + [] { std::string s; for (int i = 0; i < 9; ++i) s += ">N 0\n"; return s; }(),
       "Más de 8 salidas en una localidad @10"},
      {'l', "L.DEF", "/0\n" + [] { std::string s; for (int i = 0; i < 6; ++i) s += std::string(250, 'a') + "\n"; return s; }(),
       "Descripción de más de 1263 caracteres @7"},
      {'l', "L.DEF", "/252\nx\n", "Número de entrada fuera de 0-251: 252 @1"},
      {'o', "O.DEF", "/0 LUZ 7 1 -\nuna luz\n", "El objeto está en una localidad que no existe en L.DEF: 7 @1"},
      {'o', "O.DEF", "/0 LUZ 0 1 -\n", "Falta el texto del objeto, en la línea de debajo @1"},
      {'o', "O.DEF", "/0 LUZ 0 1 -\n" + std::string(46, 'a') + "\n", "Texto del objeto de más de 45 caracteres @2"},
      {'o', "O.DEF", "/0 COGER 0 1 -\nx\n", "El nombre no está en V.DEF (clase N): COGER @1"},
      {'o', "O.DEF", "/0 LUZ 0\nx\n", "Un objeto se escribe: /n NOMBRE localidad peso atributos @1"},
      {'o', "O.DEF", "/0 LUZ 0 256 -\nx\n", "Peso fuera de 0-255: 256 @1"},
      {'o', "O.DEF", "/0 LUZ 0 1 X\nx\n", "Atributos: A (da luz), R (recipiente), P (prenda) o -: X @1"},
      {'o', "O.DEF", "/0 LUZ 0 1 - 16\nx\n", "Atributo propio fuera de 3-15: 16 @1"},
      {'o', "O.DEF", "/0 LUZ PUESTO 1 -\nx\n", "Un objeto PUESTO ha de ser prenda (atributo P) @1"},
      {'o', "O.DEF", "/0 LUZ ALLI 1 -\nx\n",
       "Localidad no válida (número, NOCREADO, PUESTO, LLEVADO o @n): ALLI @1"},
      {'o', "O.DEF", "/0 LUZ 0 1 -\nx\n/1 CAJA @0 1 -\ny\n", "No es un recipiente (atributo R) el objeto 0 @3"},
      {'o', "O.DEF", "/0 LUZ @5 1 -\nx\n", "No existe el recipiente @5 @1"},
      {'o', "O.DEF", "/0 LUZ 0 1 -\nx\n/1 CAJA 0 1 -\ny\n/2 CAPA @3 1 R\nz\n/3 LUZ @2 1 R\nw\n",
       "Recipientes metidos unos en otros en círculo @5"},
      {'o', "O.DEF", "/0 LUZ @1 1 -\nx\n/1 CAJA 0 1 R\ny\n",
       "Recipiente con número de localidad: escriba @CAJA en vez de @1 @1"},
      {'o', "O.DEF", "/0 LUZ @ 1 -\nx\n", "Tras @ va el recipiente: su nombre o su número (0-251): @ @1"},
      {'o', "O.DEF", "/0 LUZ 0 1 -\nx\n/1 CAPA @CAJA 1 -\ny\n", "Ningún recipiente (atributo R) se llama CAJA @3"},
      {'o', "O.DEF", "/0 LUZ @CAPA 1 -\nx\n/1 CAPA 0 1 -\ny\n", "Ningún recipiente (atributo R) se llama CAPA @1"},
      {'o', "O.DEF", "/0 CAJA 0 1 R\nx\n/1 CAJA 1 1 R\ny\n/2 LUZ @CAJA 1 -\nz\n",
       "Hay más de un recipiente con ese nombre; escriba su número: @CAJA @5"},
      {'o', "O.DEF", "/0 CAJA @CAPA 1 R\nx\n/1 CAPA @CAJA 1 R\ny\n",
       "Recipientes metidos unos en otros en círculo @1"},
      {'m', "M.DEF", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "Carácter de control en la línea (¿es un fichero de texto?) @1"},
      {'m', "M.DEF", [] { std::string s; for (int i = 0; i < 100000; ++i) s += "/" + std::to_string(i) + "\nx\n"; return s; }(),
       "Número de entrada fuera de 0-65535: 65536 @131073"},
      {'l', "L.DEF", [] { std::string s; for (int i = 0; i < 300; ++i) s += "/" + std::to_string(i) + "\n"; return s; }(),
       "Número de entrada fuera de 0-251: 252 @253"},
      {'s', "S.DEF", "/0\nOscuro.\n", "Faltan mensajes: el último ha de ser /42 @2"},
      {'x', "X.DEF", "/0\n", "No hay definiciones de esa letra (son L, O, V, M y S.DEF): x @0"},
  };
  for (const auto& c : cases) {
    Files f = kProject;
    f[c.file] = c.text;
    Result r = Compile(c.letter, f);
    EXPECT_EQ(ErrorOf(r), c.error) << c.file << ": " << c.text.substr(0, 60);
    EXPECT_TRUE(r.outputs.empty()) << c.error;
  }
}

// Named by noun, containers get insides counted down from 251, in object
// order, whatever number they have; the contents lie there and
// RECIPIEN.DAT tells the runtime whose inside each is.
TEST(Compile, ContainersNamedByNounGetInsidesFromTheTop) {
  Files f = kProject;
  f["O.DEF"] = "/0 CAJA 0 5 R\nuna caja\n/1 LUZ @CAJA 1 A\nuna luz\n/2 CAPA 1 1 RP\nuna capa\n"
               "/3 LAMPARA @capa 1 -\nun candil\n/4 CAJA @2 1 -\nuna caja de cerillas\n";
  Result o = Compile('o', f);
  ASSERT_EQ(ErrorOf(o), "");
  std::string objects = Bytes(o, "ADV\\O.DAT");
  ASSERT_EQ(objects.size(), 5 * 51u);
  const uint8_t where[] = {0, 251, 1, 250, 250};
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(static_cast<uint8_t>(objects[i * 51 + 1]), where[i]) << i;
  EXPECT_EQ(Bytes(o, "ADV\\RECIPIEN.DAT"), std::string("\xFB\xFF\xFA\xFF\xFF", 5));

  // Locations added to L.DEF change no byte of it.
  f["L.DEF"] += "/2\nUn desván.\n/3\nUn pozo.\n";
  Result more = Compile('o', f);
  ASSERT_EQ(ErrorOf(more), "");
  EXPECT_EQ(Bytes(more, "ADV\\O.DAT"), objects);
  EXPECT_EQ(Bytes(more, "ADV\\RECIPIEN.DAT"), Bytes(o, "ADV\\RECIPIEN.DAT"));

  // Up to the insides: 250 locations leave 251 and 250 for two containers;
  // one more location leaves no number for the second.
  std::string l;
  for (int i = 0; i < 250; ++i) l += "/" + std::to_string(i) + "\nx\n";
  f["L.DEF"] = l;
  EXPECT_EQ(ErrorOf(Compile('o', f)), "");
  f["L.DEF"] = l + "/250\nx\n";
  EXPECT_EQ(ErrorOf(Compile('o', f)), "No quedan números para los recipientes: hay demasiadas localidades en L.DEF @5");
}

// Containers numbered the old way: the same bytes as ever, and a map left by
// an earlier compile with names is to be removed.
TEST(Compile, OldStyleContainersWriteNoMap) {
  Result o = Compile('o', kProject);
  ASSERT_EQ(ErrorOf(o), "");
  EXPECT_EQ(static_cast<uint8_t>(Bytes(o, "ADV\\O.DAT")[51 + 1]), 2);
  auto map = std::find_if(o.outputs.begin(), o.outputs.end(),
                          [](const Output& out) { return out.name == "ADV\\RECIPIEN.DAT"; });
  ASSERT_NE(map, o.outputs.end());
  EXPECT_TRUE(map->remove);
}

// O.DEF and L.DEF take the author's current words and locations from the
// sources; a faulty line there waits for that file's own compile.
TEST(Compile, DependenciesComeFromTheSources) {
  Files f = kProject;
  f["V.DEF"] += "X 9 MALA\nN 53 CANDIL\n";
  f["O.DEF"] = "/0 CANDIL 1 1 -\nun candil\n";
  Result o = Compile('o', f);
  ASSERT_EQ(ErrorOf(o), "");
  EXPECT_EQ(Bytes(o, "ADV\\O.DAT").substr(0, 2), "\x35\x01");
  f.erase("V.DEF");
  EXPECT_EQ(ErrorOf(Compile('l', f)), "No se encuentra V.DEF (hacen falta sus palabras) @0");
  EXPECT_EQ(ErrorOf(Compile('m', {})), "No se encuentra M.DEF @0");
}

// An article before the noun gives the object gender and number, kept in
// OG.DAT; the other outputs are those of the same O.DEF without articles,
// and an O.DEF without any leaves OG.DAT absent (a stale one is removed).
TEST(Compile, ArticlesGiveGenderAndNumber) {
  const std::string plain = "/0 LUZ 0 2 A\nuna lámpara\n/1 CAPA 0 1 P\nuna capa\n/2 CAJA LLEVADO 5 R\nunos cajones\n";
  Files f = kProject;
  f["O.DEF"] = plain;
  Result old = Compile('o', f);
  ASSERT_EQ(ErrorOf(old), "");
  ASSERT_EQ(old.outputs.size(), 5u);
  EXPECT_TRUE(old.outputs[4].remove);
  EXPECT_EQ(old.outputs[4].name, "ADV\\OG.DAT");
  const struct {
    const char* text;
    std::string grammar;  // OG.DAT, or the error
  } cases[] = {
      {"/0 LA LUZ 0 2 A\nuna lámpara\n/1 la CAPA 0 1 P\nuna capa\n/2 LOS CAJA LLEVADO 5 R\nunos cajones\n",
       std::string("\x02\xFF\x02\xFF\x03\xFF", 6)},
      {"/0 LUZ 0 2 A\nuna lámpara\n/1 CAPA 0 1 P\nuna capa\n/2 Los CAJA LLEVADO 5 R\nunos cajones\n",
       std::string("\x00\xFF\x00\xFF\x03\xFF", 6)},
      {"/0 EL LUZ 0 2 A\nuna lámpara\n/1 LAS CAPA 0 1 P\nuna capa\n/2 CAJA LLEVADO 5 R\nunos cajones\n",
       "El texto empieza por «una» y el artículo es el @2"},
      {"/0 LUZ 0 2 A\nuna lámpara\n/1 LAS CAPA 0 1 P\nuna capa\n/2 CAJA LLEVADO 5 R\nunos cajones\n",
       "El texto empieza por «una» y el artículo es las @4"},
      {"/0 LA LUZ 0 2 A\nuna lámpara\n/1 LA CAPA 0\nuna capa\n/2 CAJA LLEVADO 5 R\nunos cajones\n",
       "Un objeto se escribe: /n NOMBRE localidad peso atributos @3"},
      // LA not followed by a noun is the noun slot, as it always was
      {"/0 LA 0 2 A\nuna lámpara\n", "El nombre no está en V.DEF (clase N): LA @1"},
  };
  for (const auto& c : cases) {
    f["O.DEF"] = c.text;
    Result r = Compile('o', f);
    if (r.error) {
      EXPECT_EQ(ErrorOf(r), c.grammar) << c.text;
      continue;
    }
    EXPECT_EQ(Bytes(r, "ADV\\OG.DAT"), c.grammar) << c.text;
    for (const char* name : {"ADV\\O.DAT", "ADV\\O.IDX", "ADV\\O.PAK"})
      EXPECT_EQ(Bytes(r, name), Bytes(old, name)) << name;
  }
}

// Adjectives: class A of V.DEF into A.DAT (absent without any, so an old
// V.DEF writes what it always did), and after the noun in O.DEF into the
// second byte of OG.DAT.
TEST(Compile, AdjectivesTellObjectsOfOneNounApart) {
  Files f = kProject;
  Result plain = Compile('v', f);
  ASSERT_EQ(ErrorOf(plain), "");
  ASSERT_EQ(plain.outputs.size(), 4u);
  EXPECT_TRUE(plain.outputs[3].remove);
  EXPECT_EQ(plain.outputs[3].name, "ADV\\A.DAT");

  f["V.DEF"] += "A 1 ROJA\nA 1 ROJO\nA 2 TERCIOPELO\nA 3 NOCREADO\n";
  Result v = Compile('v', f);
  ASSERT_EQ(ErrorOf(v), "");
  EXPECT_EQ(Bytes(v, "ADV\\A.DAT"), std::string("\x04roja\0\x01\x04rojo\0\x01\x05terci\x02\x05nocre\x03", 28));
  for (const char* name : {"ADV\\V.DAT", "ADV\\N.DAT", "ADV\\P.DAT"}) EXPECT_EQ(Bytes(v, name), Bytes(plain, name));

  const struct {
    const char* text;
    std::string grammar;  // OG.DAT ("" absent), or the error
  } cases[] = {
      {"/0 LUZ 0 2 A\nuna lámpara\n/1 LA CAPA ROJA 0 1 P\nuna capa roja\n/2 CAPA TERCIOPELO 0 1 P\nuna capa\n",
       std::string("\x00\xFF\x02\x01\x00\x02", 6)},
      // a word that can be a place is the place, even when it is an adjective
      {"/0 LUZ NOCREADO 2 A\nuna lámpara\n", ""},  // "": OG.DAT absent
      {"/0 LUZ AZUL 0 2 A\nuna lámpara\n", "El adjetivo no está en V.DEF (clase A): AZUL @1"},
      {"/0 LUZ ROJA 0\nuna lámpara\n", "Un objeto se escribe: /n NOMBRE localidad peso atributos @1"},
  };
  for (const auto& c : cases) {
    f["O.DEF"] = c.text;
    Result r = Compile('o', f);
    EXPECT_EQ(r.error ? ErrorOf(r) : Bytes(r, "ADV\\OG.DAT"), c.grammar) << c.text;
  }
  // Without adjectives in V.DEF a word after the noun is read as the place,
  // with the message it always had.
  Files old = kProject;
  old["O.DEF"] = "/0 LUZ ROJA 0 2 A\nuna lámpara\n";
  EXPECT_EQ(ErrorOf(Compile('o', old)),
            "Localidad no válida (número, NOCREADO, PUESTO, LLEVADO o @n): ROJA @1");
}

}  // namespace
}  // namespace defs
