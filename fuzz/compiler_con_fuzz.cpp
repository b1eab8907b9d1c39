// Any bytes as ADV\VXR.CON: the table is read without reaching past its
// records, and a process using every kind of line compiles or stops at an
// error, whatever the names and signatures say.
#include <cstddef>
#include <cstdint>
#include <string>

#include "compiler_fuzz_project.h"

namespace {

const char kProcess[] =
    "\\PRUEBA\r\n#tope = 3\r\n-coger llave\r\n-* *\r\nlet 1 @2\r\nlabel a\r\njump a\r\n"
    "write {hola\r\nmundo}\r\nmacro gran\r\npush 1 tope\r\nsaveat 2\r\npause\r\n"
    "x 1 2 3 4 5 6 7 8 9\r\nnotdone\r\n-mirar *\r\ndone\r\nend\r\n";
const char kMacro[] = "let 1 @1\r\nlabel b\r\njump b\r\nendmacro\r\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vxk_fuzz::Project project;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  project.UseTable(text);
  const vxk::CommandTable& t = *project.ctx.commands;
  uint16_t code = 0;
  for (const char* word : {"let", "write", "", "notdone", "abcdefghij"}) {
    if (t.Find(word, &code) && t.At(code).Name() != word) abort();
  }
  project.Compile("1.VXR", kProcess);
  project.Compile("M.MAC", kMacro);
  return 0;
}
