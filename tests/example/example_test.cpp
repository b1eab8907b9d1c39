// The example adventure that new projects start from: laid out as the kit
// ships it, it compiles with the real `vxk` and the kit's own command table.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pc/cp850.h"
#include "song.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

const fs::path kKit = KIT_BIN_DIR;
const fs::path kExample = kKit / "EXAMPLE";
const fs::path kSources = fs::path(KIT_SOURCE_DIR) / "data" / "example";
// The kit's default system messages travel with the example.
const fs::path kSystemMessages = fs::path(KIT_SOURCE_DIR) / "data" / "S.DEF";

std::vector<std::string> Named(const fs::path& dir, const std::string& ext) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename().string();
    if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0)
      out.push_back(n);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Stem(const std::string& name) { return name.substr(0, name.find('.')); }

class ExampleTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    ASSERT_TRUE(fs::is_directory(kExample)) << kExample;
    fs::copy(kExample, ".", fs::copy_options::recursive);
    fs::copy_file(kKit / "ADV" / "VXR.CON", "ADV/VXR.CON");
    macros_ = Named(".", ".MAC");
    processes_ = Named(".", ".VXR");
  }
  // Lists the names in VXK.TMP and runs vxk as the environment does.
  void Compile(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& n : names) list += n + "\r\n";
    WriteRaw("VXK.TMP", list);
    std::string cmd = "'" + kKit.string() + "/vxk' " + std::to_string(names.size()) +
                      " QTW > vxk.out 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // The error record as "file: message (line n)", or empty.
  static std::string Error() {
    if (!fs::exists("ERROR.TMP")) return "";
    std::string r = ReadRaw("ERROR.TMP");
    if (r.size() != 98) return "ERROR.TMP of " + std::to_string(r.size()) + " bytes";
    auto u8 = [&](size_t i) { return static_cast<uint8_t>(r[i]); };
    int line = u8(94) | (u8(95) << 8);
    return pc::cp850::ToUtf8(r.substr(1, u8(0))) + ": " +
           pc::cp850::ToUtf8(r.substr(14, u8(13))) + " (line " + std::to_string(line) + ")";
  }
  std::vector<std::string> macros_, processes_;
};

TEST_F(ExampleTest, EveryMacroAndProcessCompiles) {
  ASSERT_FALSE(macros_.empty());
  for (const char* standard : {"R.VXR", "I.VXR", "1.VXR", "2.VXR", "255.VXR"})
    EXPECT_NE(std::find(processes_.begin(), processes_.end(), standard), processes_.end()) << standard;
  // As the compile driver does: the macros in one run, then the processes.
  ASSERT_NO_FATAL_FAILURE(Compile(macros_));
  ASSERT_EQ(Error(), "");
  ASSERT_NO_FATAL_FAILURE(Compile(processes_));
  ASSERT_EQ(Error(), "");
  for (const std::string& m : macros_) EXPECT_TRUE(fs::exists(Stem(m) + ".MCP")) << m;
  for (const std::string& p : processes_) {
    std::string stem = Stem(p);
    EXPECT_GT(fs::file_size("ADV/" + stem + ".XMP"), 2u) << p;
    EXPECT_EQ(ReadRaw(stem + ".PN").size(), 11u) << p << " has a name line";
  }
  EXPECT_EQ(ReadRaw("R.PN"), "\x0A" "RESPUESTAS");
  EXPECT_TRUE(fs::exists("ADV/0.PAK")) << "the response table's texts";
}

TEST_F(ExampleTest, ProcessesCarryTheCompiledMacros) {
  ASSERT_NO_FATAL_FAILURE(Compile(macros_));
  ASSERT_NO_FATAL_FAILURE(Compile(processes_));
  ASSERT_EQ(Error(), "");
  std::string ver = ReadRaw("VER.MCP");
  ASSERT_FALSE(ver.empty());
  // "macro ver" (183, name "ver", optional value 0), the body, endmacro.
  std::string call = std::string("\xB7\x00\x00\x03ver\x00\x00\x00\x00", 11) + ver + std::string("\xB8\x00", 2);
  for (const char* p : {"ADV/R.XMP", "ADV/255.XMP"})
    EXPECT_NE(ReadRaw(p).find(call), std::string::npos) << p;
}

// Mixed in one run in list order, as the compiler also accepts them; and a
// fault put into a copy is reported, so a clean run above means something.
TEST_F(ExampleTest, OneRunAndAFaultyCopy) {
  std::vector<std::string> all = macros_;
  all.insert(all.end(), processes_.begin(), processes_.end());
  ASSERT_NO_FATAL_FAILURE(Compile(all));
  ASSERT_EQ(Error(), "");
  std::string source = ReadRaw("1.VXR");
  size_t done = source.rfind("done");
  ASSERT_NE(done, std::string::npos);
  WriteRaw("1.VXR", source.substr(0, done) + "get candelabro\r\n" + source.substr(done));
  ASSERT_NO_FATAL_FAILURE(Compile(all));
  EXPECT_NE(Error().find("1.VXR: Constante desconocida: candelabro"), std::string::npos) << Error();
}

// The shipped files are the readable sources in DOS form; the word lists and
// definition records hold one record per definition.
TEST_F(ExampleTest, SourcesInDosFormAndRecordsPerDefinition) {
  std::vector<std::string> shipped;
  for (const char* ext : {".DEF", ".VXR", ".MAC", ".DAT", ".TXT"})
    for (const std::string& n : Named(kExample, ext)) shipped.push_back(n);
  EXPECT_EQ(shipped.size(), Named(kSources, ".DEF").size() + Named(kSources, ".VXR").size() +
                                Named(kSources, ".MAC").size() + 3)
      << "C.DAT, NOTAS.TXT and S.DEF besides the definitions, processes and macros";
  for (const std::string& n : shipped) {
    std::string dos = ReadRaw((kExample / n).string());
    std::string utf8 = ReadRaw((n == "S.DEF" ? kSystemMessages : kSources / n).string());
    std::string lf;
    for (size_t i = 0; i < dos.size(); ++i) {
      if (dos[i] == '\n') ADD_FAILURE() << n << ": LF without CR at byte " << i;
      if (dos[i] == '\r' && i + 1 < dos.size() && dos[i + 1] == '\n') {
        lf += '\n';
        ++i;
      } else {
        lf += dos[i];
      }
    }
    EXPECT_EQ(pc::cp850::ToUtf8(lf), utf8) << n;
  }
  auto count = [](const std::string& text, const std::string& start) {
    size_t c = 0;
    for (size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; ++at) ++c;
    return c;
  };
  EXPECT_EQ(fs::file_size("ADV/O.DAT"), 51 * count(ReadRaw("O.DEF"), "/"));
  EXPECT_EQ(fs::file_size("ADV/L.DAT"), 1282 * count(ReadRaw("L.DEF"), "/"));
  std::string vdef = ReadRaw("V.DEF");
  EXPECT_EQ(fs::file_size("ADV/V.DAT"), 7 * count(vdef, "V "));
  EXPECT_EQ(fs::file_size("ADV/N.DAT"), 7 * count(vdef, "N "));
  EXPECT_EQ(fs::file_size("ADV/P.DAT"), 7 * count(vdef, "P "));
  EXPECT_FALSE(fs::exists(kExample / "ADV" / "VXR.CON")) << "a new project gets the kit's own";
}

// The media in ADV are what the kit's converters make of the sources that
// ship beside them, as an author would run them, byte for byte; the song is
// the composer's export of its project.
TEST_F(ExampleTest, MediaAreTheConvertersOutputOfTheShippedSources) {
  fs::create_directory("again");
  for (const char* source : {"CASA.PCX", "LLAVE.PCX", "PUERTA.VOC", "LETRAS.FNT", "CANCION.SBP"})
    fs::copy_file(source, fs::path("again") / source);
  const struct {
    const char* program;
    const char* words;
  } runs[] = {{"tesela", "CASA"}, {"tesela", "/I LLAVE"}, {"ruidos", "PUERTA"}, {"fuenconv", "LETRAS 1"}};
  for (const auto& r : runs) {
    std::string cmd = "cd again && '" + kKit.string() + "/" + r.program + "' " + r.words + " > out.txt 2>&1";
    int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << r.program << " " << r.words << "\n"
                                                               << ReadRaw("again/out.txt");
  }
  const struct {
    const char* made;
    const char* adv;
  } pairs[] = {{"CASA.TWK", "1.TWK"}, {"LLAVE.ICN", "1.ICN"}, {"PUERTA.SFX", "1.SFX"}, {"1.FNT", "1.FNT"}};
  for (const auto& p : pairs) {
    std::string made = ReadRaw((fs::path("again") / p.made).string());
    EXPECT_FALSE(made.empty()) << p.made;
    EXPECT_TRUE(made == ReadRaw((fs::path("ADV") / p.adv).string())) << p.made << " and ADV/" << p.adv;
  }
  music::Song song;
  std::string project = ReadRaw("CANCION.SBP");
  ASSERT_TRUE(music::ReadProjectBytes(song, std::vector<uint8_t>(project.begin(), project.end())));
  std::vector<uint8_t> sbm = music::SbmBytes(song);
  EXPECT_TRUE(std::string(sbm.begin(), sbm.end()) == ReadRaw("ADV/1.SBM"));
  EXPECT_NE(song.instruments[0], 0) << "the song has its instruments";
}

}  // namespace

namespace {

// The generator and the kit's definitions compiler, as the build runs them,
// on a small set of definitions: files byte for byte, and faults in the
// sources stop the build.
class ExampleToolTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("in");
    WriteDefinitions();
  }
  static void WriteDefinitions() {
    WriteRaw("in/V.DEF", "; comentario\nV 1 NORTE\nV 1 N\nN 50 LÁMPARA\nN 51 ÑU\n");
    WriteRaw("in/O.DEF", "/0 ÑU 1 3 A\nuna lámpara\n");
    WriteRaw("in/L.DEF", "/0 OSCURA\nUn sótano\nfrío.\n>NORTE 1\n/1\nArriba.\n");
    WriteRaw("in/C.DAT", "x=1\r\n");
  }
  static int Status(const std::string& cmd) {
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  int Run() {
    int tool = Status(std::string("'") + EXAMPLE_TOOL + "' in out V.DEF O.DEF L.DEF C.DAT 2> tool.err");
    if (tool != 0) return tool;
    for (const char* letter : {"v", "o", "l"})
      if (int e = Status(std::string("cd out && '") + MODO2 + "' " + letter + " > ../tool.err"); e != 0)
        return e;
    return 0;
  }
};

TEST_F(ExampleToolTest, WritesTheRecordsFieldByField) {
  ASSERT_EQ(Run(), 0) << ReadRaw("tool.err");
  EXPECT_EQ(ReadRaw("out/C.DAT"), "x=1\r\n");
  EXPECT_EQ(ReadRaw("out/V.DEF").substr(0, 14), "; comentario\r\n");
  EXPECT_EQ(ReadRaw("out/ADV/V.DAT"), std::string("\x05norte\x01\x01n\0\0\0\0\x01", 14));
  // Folded as the compiler folds: "LÁMPARA" keeps its Á (B5); Ñ becomes ñ.
  EXPECT_EQ(ReadRaw("out/ADV/N.DAT"), std::string("\x05l\xB5mpa\x32\x02\xA4u\0\0\0\x33", 14));
  EXPECT_EQ(ReadRaw("out/ADV/P.DAT"), "");
  std::string o = ReadRaw("out/ADV/O.DAT");
  ASSERT_EQ(o.size(), 51u);
  EXPECT_EQ(o.substr(0, 17), std::string("\x33\x01\x03\x01\x00\x0Buna l\xA0mpara", 17));
  EXPECT_EQ(o.substr(17), std::string(34, '\0'));
  std::string l = ReadRaw("out/ADV/L.DAT");
  ASSERT_EQ(l.size(), 2 * 1282u);
  std::string exits = std::string("\x01\x01", 2) + std::string(14, '\xFF');
  EXPECT_EQ(l.substr(0, 34), std::string("\x00", 1) + exits + std::string("\x0F\x00Un s\xA2tano fr\xA1o.", 17));
  EXPECT_EQ(l.substr(1282, 1 + 16 + 2 + 7), "\x01" + std::string(16, '\xFF') + std::string("\x07\x00", 2) + "Arriba.");
}

TEST_F(ExampleToolTest, FaultsInTheSourcesStopTheBuild) {
  const struct {
    const char* file;
    const char* text;
  } cases[] = {
      {"in/V.DEF", "V 1 NORTE\nV 2 NORTE\n"},           // one word, two codes
      {"in/V.DEF", "X 1 NORTE\n"},                      // no such class
      {"in/O.DEF", "/1 LAMPARA 1 3 A\nuna lámpara\n"},   // numbering gap
      {"in/O.DEF", "/0 CANDIL 1 3 A\nun candil\n"},     // noun not in V.DEF
      {"in/L.DEF", "/0\nAquí.\n>SUR 0\n"},               // direction not a verb
      {"in/L.DEF", "/0\nAquí.\n>NORTE 5\n"},             // no such location
      {"in/C.DAT", "euro=\xE2\x82\xAC\n"},               // no code page 850 form
      {"in/C.DAT", "flecha=\xE2\x86\x92\n"},             // a control code, 1A: end of a DOS text
      {"in/C.DAT", "x=1\t; tab\n"},                      // a tab, which the compiler does not skip
  };
  ASSERT_EQ(Run(), 0) << ReadRaw("tool.err");
  for (const auto& c : cases) {
    WriteDefinitions();
    WriteRaw(c.file, c.text);
    EXPECT_EQ(Run(), 1) << c.file << ": " << c.text;
    EXPECT_FALSE(ReadRaw("tool.err").empty()) << c.file << ": " << c.text;
  }
}

}  // namespace
