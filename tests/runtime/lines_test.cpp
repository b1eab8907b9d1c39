// Reports name the line of the source the author wrote, from the line map
// vxk leaves beside each compiled process (ADV\<stem>.LIN); without a map
// that fits they name the entry and say once why, and the game goes on.
#include <filesystem>

#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

class LinesTest : public RuntimeTest {};

// 3.VXR: "-* *" on line 1, then the body, then "done".
TEST_F(LinesTest, ARunTimeErrorNamesItsLine) {
  AddProcess(3, "let 100 1\n; a comment, and a blank line\n\npop 1 100");
  rt::Game& g = Ready();
  g.RunProcess(3);
  EXPECT_NE(pc_utf8(g.error()).find("Error de ejecución en 3.VXR:5, instrucción «pop»: "), std::string::npos)
      << pc_utf8(g.error());
}

// Two entries, the first with two headers (they merge into entry 0, so the
// second entry, on line 5, is entry 1). Each case leaves the map of process
// 3 in one state before the load; the
// first report of the process says why it has no lines, the next ones do
// not repeat it.
TEST_F(LinesTest, MissingStaleOrDamagedMapsFallBackToEntries) {
  AddProcess(3, "-coger llave\n-* *\nlet 100 1\ndone\n-* *\n\nlet 101 2\ndone\n");
  struct Case {
    const char* what;
    void (*change)();
    const char* first;   // WhereEntry of entry 1, the first time
    const char* second;  // and the next
  } cases[] = {
      {"as compiled", [] {}, "3.VXR:5", "3.VXR:5"},
      {"missing", [] { fs::remove("ADV/3.LIN"); }, "3.XMP entrada 1 (sin líneas: falta 3.LIN)", "3.XMP entrada 1"},
      {"cut short", [] { fs::resize_file("ADV/3.LIN", fs::file_size("ADV/3.LIN") - 1); },
       "3.XMP entrada 1 (sin líneas: 3.LIN dañado)", "3.XMP entrada 1"},
      {"not a map", [] { WriteRaw("ADV/3.LIN", "hola"); },
       "3.XMP entrada 1 (sin líneas: 3.LIN no es un mapa de líneas)", "3.XMP entrada 1"},
      {"another process's map", [] { fs::copy_file("ADV/R.LIN", "ADV/3.LIN", fs::copy_options::overwrite_existing); },
       "3.XMP entrada 1 (sin líneas: 3.LIN no es de este 3.XMP)", "3.XMP entrada 1"},
      {"source changed after the compile", [] { WriteRaw("3.VXR", ReadRaw("3.VXR") + "; otra\r\n"); },
       "3.XMP entrada 1 (sin líneas: 3.VXR cambió después de compilarlo (F9))", "3.XMP entrada 1"},
      // A folder with ADV alone: the map is held to its .XMP only.
      {"source gone", [] { fs::remove("3.VXR"); }, "3.VXR:5", "3.VXR:5"},
  };
  const std::string project = fs::current_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::current_path(project);
    AddProcess(3, "-coger llave\n-* *\nlet 100 1\ndone\n-* *\n\nlet 101 2\ndone\n");
    Compile();
    c.change();
    ASSERT_EQ(Load(), "");
    const rt::Process& p = *db_.processes[3];
    EXPECT_EQ(pc_utf8(rt::WhereEntry(p, 1)), c.first);
    EXPECT_EQ(pc_utf8(rt::WhereEntry(p, 1)), c.second);
    // The instruction after the blank line.
    ASSERT_EQ(p.entries.size(), 2u);
    const std::string instr = pc_utf8(rt::WhereInstr(p, p.code[p.entries[1].first]));
    EXPECT_EQ(instr, p.lines.points.empty() ? "3.XMP entrada 1" : "3.VXR:7");
  }
}

// A macro's instructions are reported at the line of the MACRO call.
TEST_F(LinesTest, InsideAMacroTheCallsLine) {
  WriteRaw("MAL.MAC", "pop 1 100\r\n");
  AddProcess(3, "let 100 1\nmacro mal\n");
  rt::Game& g = Ready();
  g.RunProcess(3);
  EXPECT_NE(pc_utf8(g.error()).find("3.VXR:3, instrucción «pop»"), std::string::npos) << pc_utf8(g.error());
}

}  // namespace
