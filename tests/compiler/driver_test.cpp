// The invocation protocol of `vxk`: refusal, the count, VXK.TMP, ERROR.TMP,
// the run-wide tables and the dispatch by file kind, with stand-in compile
// stages that write what their source says.
#include "driver.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database.h"
#include "test_dir.h"

namespace fs = std::filesystem;

namespace {

// Runs RunCompiler with fake stages and checks what it leaves on disk. g_calls records, in order,
// the command loader and each file compiled, and FakeCompile copies source lines into the compiled
// file and text lines into the text files, so outputs show which lines were read. ErrorTmp reads
// back the 98-byte error record: a length byte and 12 name bytes, a length byte and 80 message
// bytes from 13, and a little-endian 32-bit line at 94. The tests cover refusal, the count,
// failures, missing inputs, file kinds and the automatic constants.
std::vector<std::string> g_calls;

void FakeLoadCommands(vxk::Context& ctx) {
  g_calls.push_back("commands");
  // Raises the error a missing command table gives, so the missing-input cases can run with the
  // fake.
  if (!fs::exists("ADV/VXR.CON")) vxk::ThrowIo(pc::dos::kFileNotFound, "ADV\\VXR.CON", false);
}

// Each source line: "error <message>" stops, "text <t>" adds a text, any
// other line goes to the compiled file.
void FakeCompile(vxk::Context& ctx, bool process) {
  g_calls.push_back((process ? "process " : "macro ") + ctx.file_name);
  // Only processes get text files; a macro writes its compiled file alone.
  ctx.out.Create(ctx.outputs.compiled);
  if (process) ctx.texts.Create(ctx.outputs.text_index, ctx.outputs.text_pack);
  std::string line;
  while (ctx.source->ReadLine(&line)) {
    // The spinner steps once per line, for processes only.
    if (process) ctx.progress.Step();
    // The "error" line stops this file; ThreeFilesWithAnErrorInTheSecond shows that its line is
    // reported and later lines are not compiled.
    if (line.rfind("error ", 0) == 0) ctx.Fail(line.substr(6));
    // The else belongs to this check, so every line that is not a text, comment lines included, is
    // appended as it stands.
    if (line.rfind("text ", 0) == 0) ctx.texts.Add(line.substr(5));
    else ctx.out.Append(line.data(), line.size());
  }
  ctx.out.Finish();
  if (process) ctx.texts.Finish();
}
void FakeProcess(vxk::Context& ctx) { FakeCompile(ctx, true); }
void FakeMacro(vxk::Context& ctx) { FakeCompile(ctx, false); }

// Stage order: command loader, process compiler, macro compiler.
const vxk::Stages kFakes{&FakeLoadCommands, &FakeProcess, &FakeMacro};

struct Record {
  std::string file, message;
  // -1 marks a record that could not be read.
  int32_t line = -1;
};

class DriverTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    g_calls.clear();
    fs::create_directory("ADV");
    // The fake loader only checks that the command table file exists; the word lists and constants
    // file are empty.
    WriteRaw("ADV/VXR.CON", "commands");
    for (const char* f : {"ADV/V.DAT", "ADV/N.DAT", "ADV/P.DAT", "C.DAT"}) WriteRaw(f, "");
  }
  // The exit code is dropped; only OutputsThatCannotBeWrittenAreReported checks it.
  static void Run(std::vector<std::string> words) { vxk::RunCompiler(words, kFakes); }
  static void List(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += n + "\r\n";
    WriteRaw("VXK.TMP", s);
  }
  static bool Exists(const char* p) { return fs::exists(p); }
  // Lengths are clamped to their fields, so a bad length byte cannot read into the next field.
  static Record ErrorTmp() {
    std::string b = ReadRaw("ERROR.TMP");
    EXPECT_EQ(b.size(), 98u);
    Record r;
    if (b.size() != 98) return r;
    auto u = [&](size_t i) { return static_cast<uint8_t>(b[i]); };
    r.file = b.substr(1, std::min<size_t>(u(0), 12));
    r.message = b.substr(14, std::min<size_t>(u(13), 80));
    r.line = static_cast<int32_t>(u(94) | u(95) << 8 | u(96) << 16 | u(97) << 24);
    return r;
  }
};

TEST_F(DriverTest, RefusedWithoutTheLaunchToken) {
  const std::vector<std::vector<std::string>> refused = {
      {}, {"1"}, {"QTW"}, {"1", "qtw"}, {"1", "Qtw"}, {"1", "QTWX"}, {"1", "QT"}, {"QTW", "1"}};
  for (const auto& words : refused) {
    List({"A.VXR"});
    WriteRaw("A.VXR", "x\r\ny\r\n");
    WriteRaw("ERROR.TMP", "earlier");
    testing::internal::CaptureStdout();
    Run(words);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out,
              "VX Compiler Pro, por el taller de Viduvoz.\r\n"
              "Este fichero forma parte del entorno de\r\n"
              "VXR y no debe ser utilizado desde la l\xC3\xADnea\r\n"
              "de comandos.\r\n");
    // A refused run leaves even an old ERROR.TMP as it was.
    EXPECT_EQ(ReadRaw("ERROR.TMP"), "earlier") << "no file touched";
    EXPECT_TRUE(g_calls.empty());
    EXPECT_FALSE(Exists("ADV/A.XMP"));
  }
}

TEST_F(DriverTest, CountZeroOrNotANumberCompilesNothing) {
  // Zero, negatives, blanks and text are all no count; "$0" is hexadecimal zero.
  for (const char* count : {"0", "abc", "", "-2", "3x", "$0", " ", "+"}) {
    g_calls.clear();
    List({"A.VXR"});
    WriteRaw("A.VXR", "x\r\ny\r\n");
    WriteRaw("C.DAT", "no es una constante");  // not even read
    Run({count, "QTW"});
    // Nothing runs, not even the command loader, and no error is recorded.
    EXPECT_FALSE(Exists("ERROR.TMP")) << count;
    EXPECT_TRUE(g_calls.empty()) << count;
    EXPECT_FALSE(Exists("ADV/A.XMP")) << count;
  }
}

TEST_F(DriverTest, HexadecimalCountAndTheOrderOfTheTables) {
  List({"M.MAC", "7.VXR", "R.VXR"});
  WriteRaw("M.MAC", "let 1 @1\r\n");
  WriteRaw("7.VXR", "uno\r\ntext Hola\r\n");
  WriteRaw("R.VXR", "dos\r\n");
  // $3 is a hexadecimal 3.
  Run({"$3", "QTW"});
  EXPECT_FALSE(Exists("ERROR.TMP"));
  // The command table is loaded once, first, and files follow in list order, macro or process
  // alike.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"commands", "macro M.MAC", "process 7.VXR",
                                               "process R.VXR"}));
  EXPECT_EQ(ReadRaw("M.MCP"), "let 1 @1");
  EXPECT_EQ(ReadRaw("ADV/7.XMP"), "uno");
  // One text at offset 0 gives a 4-byte index.
  EXPECT_EQ(ReadRaw("ADV/7.IDX"), std::string(4, '\0'));
  EXPECT_EQ(ReadRaw("ADV/R.XMP"), "dos");
  // R.VXR's index would be ADV\0.IDX, as FileKindsAndTheirOutputs shows.
  EXPECT_FALSE(Exists("ADV/0.IDX")) << "R.VXR had no texts";
  EXPECT_EQ(ReadRaw("VXK.TMP"), "M.MAC\r\n7.VXR\r\nR.VXR\r\n") << "never written";
}

TEST_F(DriverTest, ThreeFilesWithAnErrorInTheSecond) {
  List({"1.VXR", "2.VXR", "3.VXR"});
  WriteRaw("1.VXR", "primero\r\n");
  WriteRaw("2.VXR", "segundo\r\ntext guardado\r\n; nota\r\nerror Verbo desconocido\r\nmas\r\n");
  WriteRaw("3.VXR", "tercero\r\n");
  WriteRaw("ADV/1.XMP", "viejo");
  WriteRaw("ADV/3.XMP", "viejo");
  Run({"3", "QTW"});
  EXPECT_EQ(ReadRaw("ADV/1.XMP"), "primero");
  // The run stops at the first failing file.
  EXPECT_EQ(ReadRaw("ADV/3.XMP"), "viejo") << "the third file is untouched";
  // The old contents are replaced by an empty file.
  EXPECT_EQ(ReadRaw("ADV/2.XMP"), "") << "the failed file's buffer is not written";
  // The pack keeps "guardado": a 2-byte length and its 8 bytes.
  EXPECT_EQ(ReadRaw("ADV/2.PAK").size(), 2u + 8u) << "texts compiled so far stay";
  Record r = ErrorTmp();
  EXPECT_EQ(r.file, "2.VXR");
  EXPECT_EQ(r.message, "Verbo desconocido");
  EXPECT_EQ(r.line, 4);
  EXPECT_EQ(g_calls.size(), 3u) << "commands, 1.VXR, 2.VXR";
}

TEST_F(DriverTest, ConstantsErrorStopsBeforeTheFirstFile) {
  for (const char* first : {"A.MAC", "1.VXR"}) {
    g_calls.clear();
    List({first});
    WriteRaw(first, "algo\r\n");
    // The fourth line lacks '='; blank and comment lines count in the line number.
    WriteRaw("C.DAT", "uno=1\r\n\r\n; nota\r\ndos 2\r\ntres=3\r\n");
    Run({"1", "QTW"});
    Record r = ErrorTmp();
    EXPECT_EQ(r.file, "C.DAT");
    EXPECT_EQ(r.message, "Constante err\xA2nea");
    EXPECT_EQ(r.line, 4);
    // The command table is loaded before the constants, and no listed file reaches its stage.
    EXPECT_EQ(g_calls, std::vector<std::string>{"commands"}) << first;
  }
}

TEST_F(DriverTest, EmptySourcesAreDeletedWithoutOutput) {
  List({"5.VXR", "E.MAC", "6.VXR"});
  WriteRaw("5.VXR", "");
  // A source that starts with Ctrl-Z counts as empty, like a zero-byte one.
  WriteRaw("E.MAC", "\x1A" "let 1 2\r\n");
  WriteRaw("6.VXR", "seis\r\n");
  WriteRaw("ADV/5.XMP", "viejo");
  Run({"3", "QTW"});
  EXPECT_FALSE(Exists("ERROR.TMP"));
  // Empty sources are deleted, their old output stays and no stage sees them.
  EXPECT_FALSE(Exists("5.VXR"));
  EXPECT_FALSE(Exists("E.MAC"));
  EXPECT_FALSE(Exists("E.MCP"));
  EXPECT_EQ(ReadRaw("ADV/5.XMP"), "viejo");
  EXPECT_EQ(ReadRaw("ADV/6.XMP"), "seis");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"commands", "process 6.VXR"}));
}

TEST_F(DriverTest, MissingInputsEndTheRunWithARecordNamingThem) {
  struct Case {
    const char* name;
    const char* missing;  // removed before the run ("" for none)
    std::string list;     // contents of VXK.TMP
    Record expected;
    const char* count = "2";
  } cases[] = {
      {"list file", "VXK.TMP", "", {"VXK.TMP", "No se encuentra VXK.TMP", 0}},
      {"short list", "", "1.VXR\r\n", {"VXK.TMP", "Faltan nombres de fichero en VXK.TMP", 2}},
      {"empty list", "", "", {"VXK.TMP", "Faltan nombres de fichero en VXK.TMP", 1}},
      {"constants", "C.DAT", "1.VXR\r\n2.VXR\r\n", {"C.DAT", "No se encuentra C.DAT", 0}},
      {"command table", "ADV/VXR.CON", "1.VXR\r\n2.VXR\r\n",
       {"1.VXR", "No se encuentra ADV\\VXR.CON", 0}},
      {"nouns", "ADV/N.DAT", "1.VXR\r\n2.VXR\r\n", {"1.VXR", "No se encuentra ADV\\N.DAT", 0}},
      {"third list", "ADV/P.DAT", "1.VXR\r\n2.VXR\r\n",
       {"1.VXR", "No se encuentra ADV\\P.DAT", 0}},
      {"source", "", "1.VXR\r\nNO.VXR\r\n",
       {"NO.VXR", "No se encuentra el fichero NO.VXR", 0}},
      {"blank name", "", "1.VXR\r\n\r\n", {"", "No se encuentra el fichero ", 0}},
      {"path", "", "1.VXR\r\n..\\X.VXR\r\n",
       {"..\\X.VXR", "Nombre de fichero no v\xA0lido: ..\\X.VXR", 0}},
  };
  for (const auto& c : cases) {
    // Each case gets its own fresh directory by calling SetUp and TearDown around it.
    SetUp();
    WriteRaw("VXK.TMP", c.list);
    WriteRaw("1.VXR", "uno\r\n");
    WriteRaw("2.VXR", "dos\r\n");
    if (*c.missing) fs::remove(c.missing);
    Run({c.count, "QTW"});
    ASSERT_TRUE(Exists("ERROR.TMP")) << c.name;
    Record r = ErrorTmp();
    EXPECT_EQ(r.file, c.expected.file) << c.name;
    EXPECT_EQ(r.message, c.expected.message) << c.name;
    EXPECT_EQ(r.line, c.expected.line) << c.name;
    TearDown();
  }
}

TEST_F(DriverTest, ListedPathsAreRefusedBeforeAnythingIsDeleted) {
  fs::create_directory("SUB");
  WriteRaw("SUB/E.VXR", "");
  // Names with a directory or a drive are refused, and the empty file is not deleted as an empty
  // listed source would be.
  for (const char* name : {"SUB\\E.VXR", "SUB/E.VXR", "C:E.VXR"}) {
    List({name});
    Run({"1", "QTW"});
    EXPECT_EQ(ErrorTmp().file, name);
    EXPECT_TRUE(Exists("SUB/E.VXR")) << name;
  }
}

TEST_F(DriverTest, OutputsThatCannotBeWrittenAreReported) {
  List({"1.VXR", "2.VXR"});
  WriteRaw("1.VXR", "uno\r\n");
  WriteRaw("2.VXR", "dos\r\n");
  WriteRaw("ADV/2.XMP", "viejo");
  // A read-only old output makes the commit of 2.XMP fail.
  fs::permissions("ADV/2.XMP", fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_EQ(vxk::RunCompiler({"2", "QTW"}, kFakes), vxk::kExitCannotWrite);
  // Write permission comes back before the checks so the directory can be removed afterwards.
  fs::permissions("ADV/2.XMP", fs::perms::owner_write, fs::perm_options::add);
  Record r = ErrorTmp();
  EXPECT_EQ(r.file, "2.VXR");
  EXPECT_EQ(r.message, "No se puede crear ADV\\2.XMP: disco lleno o protegido");
  EXPECT_EQ(r.line, 1) << "the line whose bytes could not be written";
  // The first file, committed earlier, keeps its output.
  EXPECT_EQ(ReadRaw("ADV/1.XMP"), "uno");
  EXPECT_EQ(ReadRaw("ADV/2.XMP"), "viejo");
}

TEST_F(DriverTest, ErrorRecordBytes) {
  std::string long_message(90, 'm');
  long_message[79] = 'Z';
  auto b = vxk::ErrorRecord({"ABCDEFGH.VXR", long_message, 65535});
  ASSERT_EQ(b.size(), 98u);
  EXPECT_EQ(b[0], 12);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 13), "ABCDEFGH.VXR");
  EXPECT_EQ(b[13], 80);
  EXPECT_EQ(b[93], 'Z');
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 94, b.end()), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0}));
  auto s = vxk::ErrorRecord({"C.DAT", "Entero fuera de rango", 3});
  EXPECT_EQ(s[0], 5);
  EXPECT_EQ(s[13], 21);
  EXPECT_EQ(s[94], 3);
  // Bytes 6 and 12 follow the 5-byte name, 35 = 14 + 21 follows the message, and 93 is the message
  // field's last byte.
  EXPECT_EQ(s[6] | s[12] | s[35] | s[93], 0) << "unused bytes are zero";
}

TEST_F(DriverTest, ListedNamesAreCutTo12Characters) {
  // Only the first 12 characters of a list line are used as the name.
  WriteRaw("VXK.TMP", "ABCDEFGH.VXRIGNORED PART\r\n");
  WriteRaw("ABCDEFGH.VXR", "ocho\r\n");
  Run({"1", "QTW"});
  EXPECT_FALSE(Exists("ERROR.TMP"));
  EXPECT_EQ(ReadRaw("ADV/ABCDEFGH.XMP"), "ocho");
}

TEST_F(DriverTest, BinaryJunkListEndsWithARecord) {
  std::string junk;
  for (int i = 0; i < 3000; ++i) junk += static_cast<char>((i * 37 + 11) & 0xFF);
  WriteRaw("VXK.TMP", junk);
  // Whatever the junk, the run ends with a record holding a short name and some message.
  Run({"5", "QTW"});
  Record r = ErrorTmp();
  EXPECT_LE(r.file.size(), 12u);
  EXPECT_FALSE(r.message.empty());
}

TEST_F(DriverTest, FileKindsAndTheirOutputs) {
  struct Case {
    const char* source;
    vxk::FileKind kind;
    const char* compiled;
    const char* index;
    const char* pn;
  } cases[] = {
      {"R.VXR", vxk::FileKind::kResponses, "ADV\\R.XMP", "ADV\\0.IDX", "R.PN"},
      {"I.VXR", vxk::FileKind::kInput, "ADV\\I.XMP", "ADV\\64.IDX", "I.PN"},
      {"64.VXR", vxk::FileKind::kProcess, "ADV\\64.XMP", "ADV\\64.IDX", "64.PN"},
      {"12.VXR", vxk::FileKind::kProcess, "ADV\\12.XMP", "ADV\\12.IDX", "12.PN"},
      {"ABRIR.MAC", vxk::FileKind::kMacro, "ABRIR.MCP", "", ""},
      {"X.MAC.VXR", vxk::FileKind::kMacro, "X.MCP", "", ""},
      {"r.vxr", vxk::FileKind::kProcess, "ADV\\r.XMP", "ADV\\r.IDX", "r.PN"},
      {"abrir.mac", vxk::FileKind::kProcess, "ADV\\abrir.XMP", "ADV\\abrir.IDX", "abrir.PN"},
  };
  for (const auto& c : cases) {
    vxk::OutputNames o = vxk::OutputsFor(c.source);
    EXPECT_EQ(o.kind, c.kind) << c.source;
    EXPECT_EQ(o.compiled, c.compiled) << c.source;
    EXPECT_EQ(o.text_index, c.index) << c.source;
    EXPECT_EQ(o.process_name, c.pn) << c.source;
  }
}

TEST_F(DriverTest, WordListsAndTheSpinner) {
  // Records are 7 bytes: a length byte, five name bytes and a code; V.DAT holds two and N.DAT two
  // plus one odd byte.
  WriteRaw("ADV/V.DAT", std::string("\x05" "coger\x0A\x02" "ir\0\0\0\x0B", 14));
  WriteRaw("ADV/N.DAT", std::string("\x05" "llave\x1E\x09" "puert\x1F" "\x03", 15));
  vxk::Context ctx;
  vxk::LoadWordLists(ctx);
  EXPECT_EQ(ctx.progress.steps(), 4u) << "one step per record; the odd byte is no record";
  uint8_t code = 0;
  EXPECT_TRUE(ctx.verbs.Find("ir", &code));
  EXPECT_EQ(code, 0x0B);
  EXPECT_TRUE(ctx.nouns.Find("puert", &code)) << "a length byte above 5 reads as 5";
  EXPECT_EQ(code, 0x1F);
  // The empty third-word file leaves that list empty.
  EXPECT_EQ(ctx.third.size(), 0u);
}

TEST_F(DriverTest, AutomaticConstants) {
  // max_obj is the record count of ADV\O.DAT at 51 bytes a record, less one, and max_loc that of
  // ADV\L.DAT at 1282 bytes: 51 * 8 gives 7, 1282 * 3 + 1281 gives 2, empty files give 0 - 1 kept
  // as 65535, and a missing file defines nothing. A value from C.DAT wins.
  struct Case {
    const char* name;
    std::string c_dat;
    int64_t objects_bytes, locations_bytes;  // -1: no file
    int max_obj, max_loc;                    // -1: not defined
  } cases[] = {
      {"sizes", "", 51 * 8, 1282 * 3 + 1281, 7, 2},
      {"defined in C.DAT", "max_obj=3\r\n", 51 * 8, 1282, 3, 0},
      {"empty files", "", 0, 0, 65535, 65535},
      {"no files", "", -1, -1, -1, -1},
  };
  for (const auto& c : cases) {
    SetUp();
    WriteRaw("C.DAT", c.c_dat);
    if (c.objects_bytes >= 0) WriteRaw("ADV/O.DAT", std::string(c.objects_bytes, 'o'));
    if (c.locations_bytes >= 0) WriteRaw("ADV/L.DAT", std::string(c.locations_bytes, 'l'));
    vxk::Context ctx;
    vxk::LoadConstants(ctx);
    uint16_t v = 0;
    EXPECT_EQ(ctx.globals.Find("max_obj", &v), c.max_obj >= 0) << c.name;
    if (c.max_obj >= 0) {
      EXPECT_EQ(v, c.max_obj) << c.name;
    }
    EXPECT_EQ(ctx.globals.Find("max_loc", &v), c.max_loc >= 0) << c.name;
    if (c.max_loc >= 0) {
      EXPECT_EQ(v, c.max_loc) << c.name;
    }
    TearDown();
  }
}

TEST_F(DriverTest, ConstantsFileFillsTheTable) {
  std::string c_dat;
  // 2047 names starting with 'k' take every slot but the home of 'k'.
  for (int i = 0; i < 2047; ++i) c_dat += "k" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
  WriteRaw("C.DAT", c_dat + "kultima=1\r\n");
  WriteRaw("ADV/O.DAT", std::string(51, 'o'));
  List({"1.VXR"});
  WriteRaw("1.VXR", "x\r\n");
  Run({"1", "QTW"});
  Record r = ErrorTmp();
  EXPECT_EQ(r.file, "C.DAT");
  EXPECT_EQ(r.message, "Demasiadas constantes o constante repetida");
  EXPECT_EQ(r.line, 2048);

  // Another first letter takes the home slot of "k"; the table is then full
  // and max_obj is skipped without an error.
  WriteRaw("C.DAT", c_dat + "ultima=1\r\n");
  vxk::Context ctx;
  vxk::LoadConstants(ctx);
  uint16_t v = 0;
  EXPECT_TRUE(ctx.globals.Find("k2046", &v));
  EXPECT_TRUE(ctx.globals.Find("ultima", &v));
  // With no free slot left, max_obj is not added, though O.DAT's single record would give 0.
  EXPECT_FALSE(ctx.globals.Find("max_obj", &v));
}

TEST_F(DriverTest, MissingStageIsAnErrorNotASuccess) {
  List({"1.VXR"});
  WriteRaw("1.VXR", "x\r\n");
  // A null process stage must end in an error record naming the file, not a silent success.
  vxk::RunCompiler({"1", "QTW"}, vxk::Stages{&FakeLoadCommands, nullptr, &FakeMacro});
  Record r = ErrorTmp();
  EXPECT_EQ(r.file, "1.VXR");
  EXPECT_FALSE(r.message.empty());
}

}  // namespace
