// The `vxk` program itself, as the environment starts it: real command table
// and compile stages; exit code 0 unless it cannot write, outputs left
// alone when their bytes do not change, replaced whole when they do. Every
// test runs three ways: the file work batched on an io_uring
// (VXKIT_IO_URING=1, whatever the file system), only the opens and closes
// on the ring with the bytes through plain calls (VXKIT_IO_URING=names, as
// on tmpfs), and through the plain system calls (VXKIT_IO_URING=0), which
// must all give the same files.
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

class ProgramTest : public TempDirTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    fs::create_directory("ADV");
    fs::copy_file(std::string(KIT_BIN_DIR) + "/ADV/VXR.CON", "ADV/VXR.CON");
    WriteRaw("ADV/V.DAT", std::string("\x05" "coger\x0A\x05" "mirar\x0B", 14));
    WriteRaw("ADV/N.DAT", std::string("\x05" "llave\x1E", 7));
    WriteRaw("ADV/P.DAT", "");
    WriteRaw("C.DAT", "Objetos=12 ; comentario\r\n");
  }
  // Runs vxk with the words; returns its exit code, standard output in *out.
  // `limits` goes before the program in the shell (ulimit, trap).
  // `way_setting`: a VXKIT_IO_URING setting other than the test's.
  int Vxk(const std::string& words, std::string* out = nullptr, const std::string& limits = "",
          const char* way_setting = nullptr) {
    // Through a pipe, so a limit on file sizes does not cut what it says.
    // Beside the project, which may be write-protected.
    const std::string out_file = dir_ + ".out", code_file = dir_ + ".rc";
    const std::string way = std::string("VXKIT_IO_URING=") + (way_setting ? way_setting : GetParam()) + " ";
    std::string cmd = "{ sh -c \"" + limits + " " + way + "exec timeout 20 '" + std::string(KIT_BIN_DIR) + "/vxk' " +
                      words + "\"; echo $? > " + code_file + "; } 2>&1 | cat > " + out_file;
    int status = std::system(cmd.c_str());
    if (out != nullptr) *out = ReadRaw(out_file);
    std::string code = ReadRaw(code_file);
    fs::remove(out_file);
    fs::remove(code_file);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || code.empty()) return -1;
    return std::atoi(code.c_str());
  }
};

TEST_P(ProgramTest, ThreeProcessesWithAnErrorInTheSecond) {
  WriteRaw("VXK.TMP", "1.VXR\r\n2.VXR\r\n3.VXR\r\n");
  WriteRaw("1.VXR", "-coger llave\r\n  write {Hola}\r\n  notdone\r\n\r\n");
  WriteRaw("2.VXR", "-mirar *\r\n  notdone\r\n-saltar *\r\n  done\r\n\r\n");
  WriteRaw("3.VXR", "-mirar *\r\n  done\r\n\r\n");
  WriteRaw("ADV/3.XMP", "viejo");
  EXPECT_EQ(Vxk("3 QTW"), 0);
  std::string xmp = ReadRaw("ADV/1.XMP");
  ASSERT_EQ(xmp.size(), 9u);
  EXPECT_EQ(xmp.substr(0, 7), std::string("\x0A\x1E\x14\x01\x00\x00\x00", 7));
  EXPECT_EQ(ReadRaw("ADV/1.PAK").size(), 6u);
  EXPECT_EQ(ReadRaw("ADV/3.XMP"), "viejo");
  std::string rec = ReadRaw("ERROR.TMP");
  ASSERT_EQ(rec.size(), 98u);
  EXPECT_EQ(rec.substr(0, 6), "\x05" "2.VXR");
  EXPECT_EQ(rec.substr(13, 26), "\x19" "Verbo desconocido: saltar");
  EXPECT_EQ(rec.substr(94), std::string("\x03\0\0\0", 4));
}

TEST_P(ProgramTest, RefusalAndEmptyRunsEndWithCodeZero) {
  std::string out;
  EXPECT_EQ(Vxk("1 qtw", &out), 0);
  EXPECT_EQ(out.substr(0, 21), "VX Compiler Pro, por ");
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_EQ(Vxk("nada QTW", &out), 0);
  EXPECT_EQ(out, "");
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_EQ(Vxk("2 QTW"), 0) << "no VXK.TMP";
  EXPECT_TRUE(fs::exists("ERROR.TMP"));
}

struct Stamp {
  ino_t inode = 0;
  int64_t mtime_ns = -1;
  friend bool operator==(const Stamp&, const Stamp&) = default;
};
Stamp StampOf(const char* path) {
  struct stat st {};
  if (stat(path, &st) != 0) return {};
  return {st.st_ino, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Every file the run may write, and no scratch file left behind.
std::vector<std::string> Listing() {
  std::vector<std::string> names;
  for (const char* dir : {".", "ADV"})
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().string());
  std::sort(names.begin(), names.end());
  return names;
}

const char* const kOutputs[] = {"ADV/1.XMP", "ADV/1.IDX", "ADV/1.PAK", "1.PN", "M.MCP"};

// From a shell a bare list of sources compiles them; nothing that compiled
// nothing ends with 0. The environment's launch keeps its protocol.
TEST_P(ProgramTest, FromAShellAListOfSourcesCompiles) {
  struct Case {
    const char* words;
    int code;
    const char* says;   // part of what it prints ("" for nothing)
    bool compiled;      // ADV/1.XMP written
  };
  const Case cases[] = {
      {"1.VXR", 0, "", true},
      {"1.VXR MAL.VXR", 1, "MAL.VXR:2: Verbo desconocido: saltar", true},
      {"NADA.VXR", 1, "NADA.VXR: No se encuentra el fichero NADA.VXR", false},
      {"", 2, "falta el nombre de un fuente", false},
      {"--check 1.VXR", 0, "", true},  // the old spelling of a bare list
      {"--compilar 1.VXR", 2, "desconocida", false},
      {"1 qtw", 0, "no debe ser utilizado", false},  // a mistyped launch: refused as described
  };
  for (const Case& c : cases) {
    fs::remove("ADV/1.XMP");
    WriteRaw("1.VXR", "-coger llave\r\n  done\r\n\r\n");
    WriteRaw("MAL.VXR", "-mirar *\r\n-saltar *\r\n  done\r\n\r\n");
    std::string out;
    EXPECT_EQ(Vxk(c.words, &out), c.code) << c.words << "\n" << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << c.words << "\n" << out;
    EXPECT_EQ(fs::exists("ADV/1.XMP"), c.compiled) << c.words;
    EXPECT_FALSE(fs::exists("ERROR.TMP")) << c.words;
  }
}

// Traps that compile as the language says, told as warnings with FILE:LINE
// from a shell and into AVISOS.TMP for the environment; the bytes and the
// verdict stay as they were.
TEST_P(ProgramTest, TrapsAreWarnedAndCompileAsBefore) {
  WriteRaw("ADV/M.IDX", std::string(8, '\0'));  // messages 0 and 1
  struct Case {
    const char* source;
    int code;              // from the shell
    const char* expected;  // the lines on standard error, in order
  };
  const Case cases[] = {
      {"-coger llave\r\n  write {Hola; amigo}\r\n  done\r\n  write {x}\r\n  done\r\n\r\n", 0,
       "T.VXR:2: aviso: el ';' empieza un comentario tambi\xC3\xA9n dentro de write {...}: el texto sigue en las "
       "l\xC3\xADneas siguientes, hasta la '}' de la l\xC3\xADnea 4\n"},
      {"-coger llave\r\n  done\r\n-mirar *\r\n  done\r\n\\NOMBRE\r\n", 0,
       "T.VXR:5: aviso: esta l\xC3\xADnea no se compila: la \xC3\xBAltima l\xC3\xADnea del fichero, fuera de "
       "una entrada, se pasa por alto (a\xC3\xB1" "ade una l\xC3\xADnea en blanco tras ella)\n"},
      {"-coger llave\r\n  message 1\r\n  mes 2\r\n  sysmess 42\r\n  sysmess 43\r\n  message @7\r\n  done\r\n\r\n", 0,
       "T.VXR:3: aviso: no hay mensaje 2 en M.DEF (al jugar se ver\xC3\xAD" "a \xC2\xAB[mensaje 2 inexistente]\xC2\xBB)\n"
       "T.VXR:5: aviso: no hay mensaje del sistema 43 (al jugar se ver\xC3\xAD" "a \xC2\xAB[mensaje del sistema 43 "
       "inexistente]\xC2\xBB)\n"},
      {"-coger llave\r\n  let 1 2\r\n-mirar *\r\n  done\r\n\r\n", 1,
       "T.VXR:3: Se espera comando\n"
       "T.VXR:3: aviso: falta done (o notdone, end, restart, exit) antes de esta cabecera: la entrada de la "
       "l\xC3\xADnea 1 no termina\n"},
      {"-coger llave\r\n  let 1 2\r\n\r\n", 1,
       "T.VXR:3: Comando desconocido:\n"
       "T.VXR:3: aviso: falta done (o notdone, end, restart, exit) al final de la entrada de la l\xC3\xADnea 1\n"},
      {"-coger llave\r\n  pirnt 1\r\n  done\r\n\r\n", 1, "T.VXR:2: Comando desconocido: pirnt\n"},
  };
  for (const Case& c : cases) {
    WriteRaw("T.VXR", c.source);
    std::string out;
    EXPECT_EQ(Vxk("T.VXR 2>&1 >/dev/null", &out), c.code) << c.source;
    EXPECT_EQ(out, c.expected) << c.source;
    // The environment's run: the same warnings in AVISOS.TMP, appended.
    const std::string xmp = ReadRaw("ADV/T.XMP");
    WriteRaw("T.VXR", c.source);
    WriteRaw("VXK.TMP", "T.VXR\r\n");
    WriteRaw("AVISOS.TMP", "antes\r\n");
    EXPECT_EQ(Vxk("1 QTW"), 0);
    std::string file = ReadRaw("AVISOS.TMP");
    EXPECT_EQ(file.substr(0, 7), "antes\r\n") << c.source;
    EXPECT_EQ(fs::exists("ERROR.TMP"), c.code != 0);
    if (c.code == 0) {
      EXPECT_EQ(ReadRaw("ADV/T.XMP"), xmp) << "the same bytes both ways";
    }
    size_t warnings = 0;
    for (size_t at = 0; (at = file.find("\r\n", at)) != std::string::npos; at += 2) ++warnings;
    size_t expected = 1;
    for (size_t at = 0; (at = std::string(c.expected).find(" aviso: ", at)) != std::string::npos; ++at) ++expected;
    EXPECT_EQ(warnings, expected) << file;
    fs::remove("ERROR.TMP");
  }
  // The ';' trap compiles as the language always did: "Hola " and the next
  // lines up to the '}', taken as they are.
  WriteRaw("T.VXR", cases[0].source);
  ASSERT_EQ(Vxk("T.VXR 2>/dev/null"), 0);
  EXPECT_EQ(ReadRaw("ADV/T.PAK").size(), 2u + std::string("Hola   done  write {x").size());
}

TEST_P(ProgramTest, SecondCompileLeavesUnchangedOutputsUntouched) {
  WriteRaw("VXK.TMP", "M.MAC\r\n1.VXR\r\n");
  WriteRaw("M.MAC", "let 1 @1\r\n");
  WriteRaw("1.VXR", "\\cocina\r\n-coger llave\r\n  macro m 3\r\n  write {Hola}\r\n  done\r\n\r\n");
  ASSERT_EQ(Vxk("2 QTW"), 0);
  ASSERT_FALSE(fs::exists("ERROR.TMP"));
  std::map<std::string, std::string> bytes;
  std::map<std::string, Stamp> stamps;
  for (const char* f : kOutputs) {
    bytes[f] = ReadRaw(f);
    stamps[f] = StampOf(f);
    ASSERT_NE(stamps[f].inode, 0u) << f;
  }
  std::vector<std::string> files = Listing();
  // Coarse file-system clocks must see a rewrite.
  usleep(20000);
  ASSERT_EQ(Vxk("2 QTW"), 0);
  for (const char* f : kOutputs) {
    EXPECT_EQ(StampOf(f), stamps[f]) << f << " was rewritten";
    EXPECT_EQ(ReadRaw(f), bytes[f]) << f;
  }
  EXPECT_EQ(Listing(), files);

  // A changed text: its pack and the macro's output change, the rest stay.
  WriteRaw("M.MAC", "let 1 @1\r\nlet 2 @1\r\n");
  WriteRaw("1.VXR", "\\cocina\r\n-coger llave\r\n  macro m 3\r\n  write {Adi\xA2s}\r\n  done\r\n\r\n");
  ASSERT_EQ(Vxk("2 QTW"), 0);
  for (const char* f : {"ADV/1.IDX", "1.PN"}) {
    EXPECT_EQ(StampOf(f), stamps[f]) << f << " was rewritten";
  }
  for (const char* f : {"ADV/1.XMP", "ADV/1.PAK", "M.MCP"}) {
    EXPECT_NE(StampOf(f).inode, stamps[f].inode) << f << " kept its old file";
    EXPECT_NE(ReadRaw(f), bytes[f]) << f;
  }
  EXPECT_EQ(ReadRaw("ADV/1.PAK").size(), 2u + 5u);
  // The process copies the macro compiled in the same run, not the old one.
  EXPECT_NE(ReadRaw("ADV/1.XMP").find(ReadRaw("M.MCP")), std::string::npos);
  EXPECT_EQ(Listing(), files);
}

// A compiled macro on disk comes in with its first block in one batch and
// the rest through a handle: sizes around the block's edge arrive whole.
TEST_P(ProgramTest, CompiledMacrosOfEverySizeArriveWhole) {
  const size_t block = 65024;
  const size_t sizes[] = {1, block - 1, block, block + 1, 2 * block + 7};
  std::string source = "\\cocina\r\n-coger llave\r\n";
  std::vector<std::string> macros;
  for (size_t i = 0; i < std::size(sizes); ++i) {
    std::string bytes(sizes[i], '\0');
    for (size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7 + i * 13 + k / 253);
    WriteRaw("G" + std::to_string(i) + ".MCP", bytes);
    macros.push_back(bytes);
    source += "  macro g" + std::to_string(i) + "\r\n";
  }
  source += "  done\r\n\r\n";
  WriteRaw("VXK.TMP", "1.VXR\r\n");
  WriteRaw("1.VXR", source);
  ASSERT_EQ(Vxk("1 QTW"), 0);
  ASSERT_FALSE(fs::exists("ERROR.TMP"));
  const std::string xmp = ReadRaw("ADV/1.XMP");
  size_t at = 0;
  for (size_t i = 0; i < macros.size(); ++i) {
    // In call order, each followed by the end of its copy.
    at = xmp.find(macros[i] + std::string("\xB8\x00", 2), at);
    ASSERT_NE(at, std::string::npos) << sizes[i];
  }
}

// Sources larger than the first read block, and many outputs: the same
// bytes whichever way the file work goes, the plain calls being the
// reference; a second compile leaves them as they are.
TEST_P(ProgramTest, LargeSourcesGiveTheBytesOfThePlainCalls) {
  std::string big = "\\cocina\r\n";
  for (int i = 0; i < 3000; ++i)
    big += "-coger llave\r\n  write {Texto " + std::to_string(i) + " de la entrada}\r\n  macro m " +
           std::to_string(i % 7) + "\r\n  notdone\r\n";
  big += "\r\n";
  ASSERT_GT(big.size(), 3u * 65024);
  WriteRaw("VXK.TMP", "M.MAC\r\n1.VXR\r\n2.VXR\r\n3.VXR\r\n");
  WriteRaw("M.MAC", std::string("let 1 @1\r\n") + std::string(200, ';') + "\r\nlet 2 @1\r\n");
  WriteRaw("1.VXR", big);
  WriteRaw("2.VXR", "-mirar *\r\n  write {Nada}\r\n  done\r\n\r\n");
  // Whole entries, then a comment line that ends exactly at the first
  // block's end.
  std::string cut = big.substr(0, big.rfind("  notdone\r\n", 65024 - 200) + 11);
  cut += ";" + std::string(65024 - cut.size() - 3, 'x') + "\r\n";
  ASSERT_EQ(cut.size(), 65024u);
  WriteRaw("3.VXR", cut + "\r\n");
  const std::vector<std::string> sources = Listing();
  auto outputs = [&] {
    std::map<std::string, std::string> bytes;
    for (const std::string& f : Listing())
      if (!std::binary_search(sources.begin(), sources.end(), f)) bytes[f] = ReadRaw(f);
    return bytes;
  };
  ASSERT_EQ(Vxk("4 QTW", nullptr, "", "0"), 0);
  const auto reference = outputs();
  ASSERT_EQ(reference.count("./ERROR.TMP"), 0u) << ReadRaw("ERROR.TMP");
  ASSERT_GE(reference.size(), 10u);
  for (const auto& [name, bytes] : reference) fs::remove(name);
  ASSERT_EQ(Vxk("4 QTW"), 0);
  EXPECT_EQ(outputs(), reference);
  ASSERT_EQ(Vxk("4 QTW"), 0);
  EXPECT_EQ(outputs(), reference);
}

// What a power cut may leave of an output whose data had not reached the
// disk: an empty or short file, or a file with other bytes under the name.
// The next compile of its source writes it again; the others stay.
TEST_P(ProgramTest, DamagedOutputIsRewrittenByTheNextCompile) {
  WriteRaw("VXK.TMP", "M.MAC\r\n1.VXR\r\n");
  WriteRaw("M.MAC", "let 1 @1\r\nlet 2 @3\r\n");
  WriteRaw("1.VXR", "\\cocina\r\n-coger llave\r\n  macro m 3\r\n  write {Hola, mundo}\r\n  done\r\n\r\n");
  ASSERT_EQ(Vxk("2 QTW"), 0);
  ASSERT_FALSE(fs::exists("ERROR.TMP"));
  std::map<std::string, std::string> good;
  for (const char* f : kOutputs) good[f] = ReadRaw(f);
  struct Damage {
    const char* what;
    std::string (*make)(const std::string&);
  };
  const Damage damages[] = {
      {"empty", [](const std::string&) { return std::string(); }},
      {"cut short", [](const std::string& b) { return b.substr(0, b.size() - 1); }},
      {"half", [](const std::string& b) { return b.substr(0, b.size() / 2); }},
      {"other bytes of its length", [](const std::string& b) { return std::string(b.size(), '\xA5'); }},
      {"last byte changed", [](const std::string& b) { return b.substr(0, b.size() - 1) + char(b.back() ^ 1); }},
      {"a byte too many", [](const std::string& b) { return b + '\0'; }},
  };
  for (const Damage& d : damages) {
    for (const char* damaged : kOutputs) {
      SCOPED_TRACE(std::string(damaged) + ": " + d.what);
      WriteRaw(damaged, d.make(good[damaged]));
      std::map<std::string, Stamp> stamps;
      for (const char* f : kOutputs) stamps[f] = StampOf(f);
      ASSERT_EQ(Vxk("2 QTW"), 0);
      for (const char* f : kOutputs) {
        EXPECT_EQ(ReadRaw(f), good[f]) << f;
        if (std::string(f) == damaged) EXPECT_NE(StampOf(f).inode, stamps[f].inode) << f << " kept its damaged file";
        else EXPECT_EQ(StampOf(f), stamps[f]) << f << " was rewritten";
      }
    }
  }
  for (const std::string& f : Listing()) EXPECT_EQ(f.find(".~"), std::string::npos) << f;
}

// A process whose three texts of 4 KB each fill a small disk.
std::string ManyTextsSource() {
  std::string big = "\\grande\r\n-coger llave\r\n";
  for (int t = 0; t < 3; ++t) {
    big += "  write {";
    for (int l = 0; l < 16; ++l) big += std::string(250, static_cast<char>('a' + t)) + "\r\n";
    big += "}\r\n";
  }
  return big + "  done\r\n\r\n";
}

// A process whose texts cannot all be written: its outputs stay as they
// were, the one before it is compiled, and the run says so.
TEST_P(ProgramTest, FullDiskLeavesTheSourcesOutputsOld) {
  WriteRaw("VXK.TMP", "1.VXR\r\n2.VXR\r\n");
  WriteRaw("1.VXR", "-coger llave\r\n  write {Hola}\r\n  done\r\n\r\n");
  WriteRaw("2.VXR", ManyTextsSource());
  const std::map<std::string, std::string> old = {
      {"ADV/2.XMP", "viejo xmp"}, {"ADV/2.IDX", "viejo idx"}, {"ADV/2.PAK", "viejo pak"}, {"2.PN", "viejo pn"}};
  for (const auto& [f, b] : old) WriteRaw(f, b);
  std::string out;
  EXPECT_EQ(Vxk("2 QTW", &out, "trap '' XFSZ; ulimit -f 8;"), 101) << out;
  std::string rec = ReadRaw("ERROR.TMP");
  ASSERT_EQ(rec.size(), 98u);
  EXPECT_EQ(rec.substr(0, 6), "\x05" "2.VXR");
  const std::string message = "Error de escritura en ADV\\2.PAK: disco lleno o protegido";
  EXPECT_EQ(rec.substr(13, 1 + message.size()), static_cast<char>(message.size()) + message);
  for (const auto& [f, b] : old) EXPECT_EQ(ReadRaw(f), b) << f;
  EXPECT_EQ(ReadRaw("ADV/1.PAK").size(), 6u) << "the source before it compiled";
  for (const std::string& f : Listing()) EXPECT_EQ(f.find(".~"), std::string::npos) << f;

  // Not even the error record fits: the run says so on its output.
  fs::remove("ERROR.TMP");
  EXPECT_EQ(Vxk("2 QTW", &out, "trap '' XFSZ; ulimit -f 0;"), 101);
  EXPECT_NE(out.find("No se puede escribir ERROR.TMP"), std::string::npos) << out;
  for (const auto& [f, b] : old) EXPECT_EQ(ReadRaw(f), b) << f;
}

// The same failure with no outputs yet: the small outputs of the failing
// source, written under their own names before its texts failed, go again;
// the sources before and after it (with --all) keep theirs.
TEST_P(ProgramTest, FullDiskLeavesNoNewOutputsOfTheFailingSource) {
  WriteRaw("VXK.TMP", "1.VXR\r\n2.VXR\r\n");
  WriteRaw("1.VXR", "-coger llave\r\n  write {Hola}\r\n  done\r\n\r\n");
  WriteRaw("3.VXR", "-coger llave\r\n  write {Adios}\r\n  done\r\n\r\n");
  WriteRaw("2.VXR", ManyTextsSource());
  const char* limits = "trap '' XFSZ; ulimit -f 8;";
  struct Run {
    const char* words;
    int code;
    bool third;  // 3.VXR compiled after the failure
  } runs[] = {{"2 QTW", 101, false}, {"--all 1.VXR 2.VXR 3.VXR", 1, true}};
  for (const Run& r : runs) {
    SCOPED_TRACE(r.words);
    for (const std::string& f : Listing())
      if (f.find(".XMP") != std::string::npos || f.find(".IDX") != std::string::npos ||
          f.find(".PAK") != std::string::npos || f.find(".PN") != std::string::npos || f.ends_with("ERROR.TMP"))
        fs::remove(f);
    std::string out;
    EXPECT_EQ(Vxk(r.words, &out, limits), r.code) << out;
    for (const char* f : {"ADV/2.XMP", "ADV/2.IDX", "ADV/2.PAK", "2.PN"}) EXPECT_FALSE(fs::exists(f)) << f;
    EXPECT_EQ(ReadRaw("ADV/1.PAK").size(), 6u) << "the source before it compiled";
    EXPECT_TRUE(fs::exists("ADV/1.XMP"));
    EXPECT_EQ(fs::exists("ADV/3.XMP"), r.third);
    for (const std::string& f : Listing()) EXPECT_EQ(f.find(".~"), std::string::npos) << f;
  }
}

TEST_P(ProgramTest, ReadOnlyProjectIsNeverASuccess) {
  WriteRaw("VXK.TMP", "1.VXR\r\n");
  WriteRaw("1.VXR", "-coger llave\r\n  write {Hola}\r\n  done\r\n\r\n");
  WriteRaw("ADV/1.XMP", "viejo");
  // Only ADV protected: the record names the output that could not be made.
  fs::permissions("ADV", fs::perms::all, fs::perm_options::remove);
  fs::permissions("ADV", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add);
  EXPECT_EQ(Vxk("1 QTW"), 101);
  std::string rec = ReadRaw("ERROR.TMP");
  ASSERT_EQ(rec.size(), 98u);
  EXPECT_EQ(rec.substr(0, 6), "\x05" "1.VXR");
  const std::string message = "No se puede crear ADV\\1.XMP: disco lleno o protegido";
  EXPECT_EQ(rec.substr(13, 1 + message.size()), static_cast<char>(message.size()) + message);
  fs::permissions("ADV", fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(ReadRaw("ADV/1.XMP"), "viejo");
  EXPECT_FALSE(fs::exists("ADV/1.PAK"));

  // The whole project protected: no record can be made.
  fs::remove("ERROR.TMP");
  fs::permissions(".", fs::perms::all, fs::perm_options::remove);
  fs::permissions(".", fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::add);
  std::string out;
  EXPECT_EQ(Vxk("1 QTW", &out), 101);
  fs::permissions(".", fs::perms::owner_all, fs::perm_options::add);
  EXPECT_NE(out.find("No se puede crear ERROR.TMP"), std::string::npos) << out;
  EXPECT_FALSE(fs::exists("ERROR.TMP"));
  EXPECT_EQ(ReadRaw("ADV/1.XMP"), "viejo");
}

// Inputs that never end or are far larger than any table: refused with a
// record, never loaded, never waited on.
TEST_P(ProgramTest, InputsThatAreNoFilesAreRefused) {
  struct Case {
    const char* name;
    const char* path;   // replaced by the odd input
    const char* kind;   // "fifo", "zero" (a link to /dev/zero) or "huge"
    const char* message;
  } cases[] = {
      {"source FIFO", "1.VXR", "fifo", "No se puede leer el fichero 1.VXR"},
      {"source /dev/zero", "1.VXR", "zero", "No se puede leer el fichero 1.VXR"},
      {"command table /dev/zero", "ADV/VXR.CON", "zero", "Error de lectura en ADV\\VXR.CON"},
      {"command table oversized", "ADV/VXR.CON", "huge", "Fichero demasiado grande: ADV\\VXR.CON"},
      {"word list FIFO", "ADV/N.DAT", "fifo", "Error de lectura en ADV\\N.DAT"},
      {"word list oversized", "ADV/V.DAT", "huge", "Fichero demasiado grande: ADV\\V.DAT"},
      {"constants /dev/zero", "C.DAT", "zero", "No se puede leer C.DAT"},
  };
  for (const auto& c : cases) {
    SetUp();
    WriteRaw("VXK.TMP", "1.VXR\r\n");
    WriteRaw("1.VXR", "-coger llave\r\n  done\r\n\r\n");
    fs::remove(c.path);
    if (std::string(c.kind) == "fifo") {
      ASSERT_EQ(mkfifo(c.path, 0644), 0);
    } else if (std::string(c.kind) == "zero") {
      fs::create_symlink("/dev/zero", c.path);
    } else {
      WriteRaw(c.path, "");
      fs::resize_file(c.path, 64u << 20);  // sparse
    }
    EXPECT_EQ(Vxk("1 QTW"), 0) << c.name;
    std::string rec = ReadRaw("ERROR.TMP");
    ASSERT_EQ(rec.size(), 98u) << c.name;
    std::string message(c.message);
    EXPECT_EQ(rec.substr(13, 1 + message.size()), static_cast<char>(message.size()) + message) << c.name;
    EXPECT_FALSE(fs::exists("ADV/1.XMP")) << c.name;
    TearDown();
  }
}

std::string Bytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

// Every regular file of the project and its ADV with its bytes, the
// attribute index aside (it records which sources count as compiled).
std::map<std::string, std::string> Contents() {
  std::map<std::string, std::string> files;
  for (const char* dir : {".", "ADV"})
    for (const auto& e : fs::directory_iterator(dir))
      if (e.is_regular_file() && e.path().filename() != ".vxattr")
        files[e.path().string()] = Bytes(e.path().string());
  return files;
}

// Runs killed while they replace every output (the test hook stops a run as
// SIGKILL does, after so many outputs went to the disk), then one compile:
// the project holds what a clean compile of the same sources gives, and no
// scratch file of the killed runs.
TEST_P(ProgramTest, KilledRunsLeaveNothingBehindTheNextCompile) {
  constexpr int kSources = 40;
  // A new version changes every output: the name, the instructions and
  // the texts.
  auto write_sources = [](int version) {
    for (int n = 1; n <= kSources; ++n) {
      std::string text = "\\p" + std::to_string(n) + "v" + std::to_string(version) + "\r\n-coger llave\r\n";
      for (int w = 0; w < version; ++w) text += "  write {Texto " + std::to_string(n) + "." + std::to_string(w) + "}\r\n";
      WriteRaw(std::to_string(n) + ".VXR", text + "  done\r\n");
    }
  };
  const std::vector<int> cases[] = {{1}, {60}, {5, 5, 90, 150}};
  for (const std::vector<int>& kills : cases) {
    SCOPED_TRACE("kills after " + std::to_string(kills.front()) + " outputs, " + std::to_string(kills.size()) +
                 " runs");
    SetUp();
    write_sources(1);
    ASSERT_EQ(Vxk("--changed"), 0);
    write_sources(2);
    for (int after : kills) {
      EXPECT_EQ(Vxk("--changed", nullptr, "VXKIT_TEST_KILL_AFTER_OUTPUTS=" + std::to_string(after)), 128 + SIGKILL);
      size_t scratch = 0;
      for (const std::string& f : Listing()) scratch += f.find(".~new") != std::string::npos ? 1 : 0;
      EXPECT_GT(scratch, 0u) << "the kill came after the outputs were placed";
    }
    ASSERT_EQ(Vxk("--changed"), 0);
    const std::map<std::string, std::string> after = Contents();
    for (const auto& [name, bytes] : after)
      EXPECT_EQ(name.find("~new"), std::string::npos) << name;
    std::string names;
    for (int n = 1; n <= kSources; ++n) {
      names += " " + std::to_string(n) + ".VXR";
      for (const char* out : {"ADV/%.XMP", "ADV/%.IDX", "ADV/%.PAK", "%.PN"}) {
        std::string f = out;
        f.replace(f.find('%'), 1, std::to_string(n));
        fs::remove(f);
      }
    }
    ASSERT_EQ(Vxk("--all" + names), 0);
    EXPECT_EQ(Contents(), after);
    TearDown();
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, ProgramTest, ::testing::Values("1", "names", "0"),
                         [](const ::testing::TestParamInfo<const char*>& i) {
                           return std::string(i.param) == "1"       ? "IoRing"
                                  : std::string(i.param) == "names" ? "IoRingNames"
                                                                    : "PlainCalls";
                         });

}  // namespace
