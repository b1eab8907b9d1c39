/*
 * Picks the colouring and the window title for the edited file from its name alone. The
 * upper-cased name is searched for .DAT, .DEF, .VXR and .MAC in that order, and the first match
 * wins. A few fixed names get fixed titles. Other process files add the name read from the .PN
 * file that shares their stem. Every title is then cut to 30 bytes.
 */
#include <algorithm>
#include <vector>

#include "editor/editor.h"
#include "pc/cp850.h"
#include "pc/dos.h"

namespace edvxr {
namespace {

constexpr size_t kTitleChars = 30;
constexpr size_t kProcessNameBytes = 11;

std::string Stem(std::string_view name) { return std::string(name.substr(0, name.find('.'))); }

// The compiler's 11-byte process name file: length 1-10, then the name.
std::string ProcessName(std::string_view name) {
  std::vector<uint8_t> bytes;
  // A .PN file that is missing, unreadable or empty gives no name, so the title shows only the
  // stem.
  if (pc::dos::ReadFile(Stem(name) + ".PN", &bytes) != pc::dos::kOk || bytes.empty()) return "";
  // The length is the smallest of the length byte, 10 and the bytes after it. For example, a
  // length byte of 12 in an 8-byte file gives 7 characters.
  size_t length = std::min<size_t>({size_t{bytes[0]}, kProcessNameBytes - 1, bytes.size() - 1});
  return std::string(bytes.begin() + 1, bytes.begin() + 1 + static_cast<long>(length));
}

}  // namespace

FileKind ChooseFileKind(std::string_view name) {
  std::string upper = pc::cp850::DosUpper(name);
  // The match can fall anywhere in the name, so X.DAT.TXT counts as constants.
  auto has = [&](std::string_view s) { return upper.find(s) != std::string::npos; };
  FileKind kind;
  if (has(".DAT")) {
    kind = {Colouring::kConstants, "[CONSTANTES]"};
  } else if (has(".DEF")) {
    kind.colouring = Colouring::kDefinitions;
    if (upper == "M.DEF") kind.title = "[MENSAJES]";
    else if (upper == "L.DEF") kind.title = "[LOCALIDADES]";
    else if (upper == "O.DEF") kind.title = "[OBJETOS]";
    else if (upper == "V.DEF") kind.title = "[VOCABULARIO]";
    else kind.title = name;
  } else if (has(".VXR")) {
    kind.colouring = Colouring::kProcesses;
    if (upper == "R.VXR") {
      kind.title = "[TABLA DE RESPUESTAS]";
    } else if (upper == "I.VXR") {
      kind.title = "[PROCESO DEL INPUT]";
    } else {
      std::string process = ProcessName(name);
      // Stem keeps the name as typed. With a .PN naming ABC, 12.VXR gets the title [PROCESO 12 :
      // ABC].
      kind.title = "[PROCESO " + Stem(name) + (process.empty() ? "" : " : " + process) + "]";
    }
  } else if (has(".MAC")) {
    kind = {Colouring::kProcesses, "[MACRO " + Stem(name) + "]"};
  } else {
    kind.title = name;  // .TXT and any other name: no colouring
  }
  if (kind.title.size() > kTitleChars) kind.title.resize(kTitleChars);
  return kind;
}

}  // namespace edvxr
