// webpage: one game as one web page.
//   webpage RUNTIME.js PAGE.html PAGE.js KIT_DIR PROJECT TITLE OUT.html
// The page's parts come from the web build (RUNTIME.js) and the kit's
// sources; the game from PROJECT\ADV. Messages and the title are UTF-8.
#include <string>

#include "page.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/host_file.h"
#include "pc/out.h"

namespace {

int Fail(const std::string& utf8) {
  std::string cp;
  pc::cp850::FromUtf8("webpage: " + utf8, &cp, '?');
  pc::OutLine(cp);
  pc::FlushOut();
  return 1;
}

bool Read(const std::string& path, std::string* text) {
  std::vector<uint8_t> bytes;
  if (pc::dos::ReadFile(path, &bytes) != pc::dos::kOk) return false;
  text->assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 8) {
    pc::OutLine("uso: webpage RUNTIME.js PAGE.html PAGE.js KIT PROYECTO TITULO SALIDA.html");
    pc::FlushOut();
    return 2;
  }
  rt::web::PageParts parts;
  parts.title = argv[6];
  if (!Read(argv[1], &parts.runtime) || !Read(argv[2], &parts.html) || !Read(argv[3], &parts.page_script))
    return Fail("no se pueden leer las partes de la página");
  std::vector<rt::web::PageFile> files;
  std::string error = rt::web::CollectGame(argv[5], argv[4], &files);
  std::string page;
  if (error.empty()) page = rt::web::BuildPage(parts, files, &error);
  if (!error.empty()) return Fail(error);
  if (pc::dos::ReplaceHostFile(argv[7], page.data(), page.size()) != pc::dos::kOk)
    return Fail(std::string("no se puede escribir ") + argv[7]);
  return 0;
}
