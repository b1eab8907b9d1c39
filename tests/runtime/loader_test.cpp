// A damaged or inconsistent database is refused with a message naming the
// file; the loader never reads past what a file holds.
#include <filesystem>

#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

class LoaderTest : public RuntimeTest {};

TEST_F(LoaderTest, TheExampleLoads) {
  Compile();
  ASSERT_EQ(Load(), "");
  EXPECT_EQ(db_.locations.size(), 5u);
  EXPECT_EQ(db_.objects.size(), 6u);
  ASSERT_TRUE(db_.processes[0] && db_.processes[64] && db_.processes[255] && db_.processes[3]);
  EXPECT_EQ(db_.processes[0]->file, "R.XMP");
  EXPECT_EQ(db_.messages[2], Cp("No puedes ir por ahí."));
  EXPECT_EQ(db_.windows[5].xf, 319);  // no W.DAT: the editor's defaults
}

// Each case damages the compiled example in one way.
TEST_F(LoaderTest, DamagedFilesAreNamed) {
  Compile();
  struct Case {
    const char* what;
    std::function<void()> damage;
    const char* message;  // UTF-8 part of the message
  };
  auto chop = [](const char* f, size_t n) { fs::resize_file(f, fs::file_size(f) - n); };
  auto append = [](const char* f, const std::string& bytes) {
    std::string s = ReadRaw(f);
    WriteRaw(f, s + bytes);
  };
  const std::vector<Case> cases = {
      {"R.XMP cut", [&] { chop("R.XMP", 1); }, "R.XMP"},
      {"unknown code", [&] { append("1.XMP", std::string("\xFF\xFF\xE7\x03", 4)); }, "1.XMP dañado: instrucción desconocida 999"},
      {"jump to nowhere",
       [&] { append("1.XMP", std::string("\xFF\xFF\x6B\x00\x00\x03zzz\x00\x00\x5D\x00", 13)); },
       "1.XMP: la etiqueta «zzz» no está en el proceso"},
      {"entry without end", [&] { append("3.XMP", std::string("\xFF\xFF\x9B\x00\x00\x05\x00\x09", 8)); }, "3.XMP dañado: la entrada"},
      {"bad indirection byte", [&] { append("2.XMP", std::string("\xFF\xFF\x9B\x00\x07\x05\x00\x09\x5D\x00", 10)); }, "indirección no válida"},
      {"text out of the pack", [&] { chop("0.PAK", 3); }, "0.PAK"},
      {"index not whole", [&] { append("0.IDX", "\x01"); }, "0.IDX"},
      {"no R.XMP", [&] { fs::remove("R.XMP"); }, "No se encuentra R.XMP"},
      {"no verbs", [&] { fs::remove("V.DAT"); }, "No se encuentra V.DAT"},
      {"word list cut", [&] { chop("N.DAT", 3); }, "N.DAT"},
      {"location cut", [&] { chop("L.DAT", 1); }, "L.DAT"},
      {"object cut", [&] { chop("O.DAT", 50); }, "O.DAT"},
      {"window table short", [&] { WriteRaw("W.DAT", std::string(100, '\0')); }, "W.DAT"},
      {"window off screen", [&] {
         std::string w(160, '\0');
         w[4] = '\xFF';
         w[5] = '\x7F';
         WriteRaw("W.DAT", w);
       }, "W.DAT"},
      {"function keys", [&] { WriteRaw("F.DAT", std::string(144, '\x20')); }, "F.DAT"},
      {"messages cut", [&] { chop("M.PAK", 2); }, "M.PAK"},
      {"text a WRITE does not find", [&] { fs::remove("0.IDX"); fs::remove("0.PAK"); }, "R.XMP: el texto 0 no está en 0.PAK"},
      {"command table of another layout", [&] {
         std::string con = ReadRaw("VXR.CON");
         size_t at = con.find("211", con.find("let"));  // LET's signature
         con.replace(at, 3, "231");
         WriteRaw("VXR.CON", con);
       }, "VXR.CON no es la tabla de comandos de este intérprete: el comando 155 (let)"},
      {"command table cut short", [&] { WriteRaw("VXR.CON", "at\r\n12\r\n"); }, "el comando 1 (notat)"},
  };
  fs::copy("ADV", "ADV.good", fs::copy_options::recursive);
  for (const Case& c : cases) {
    fs::remove_all("ADV");
    fs::copy("ADV.good", "ADV", fs::copy_options::recursive);
    fs::current_path("ADV");
    c.damage();
    rt::Database db;
    std::string err = pc_utf8(rt::LoadDatabase(&db, ""));
    fs::current_path("..");
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
}

// A container's contents lie at the location numbered as the container, so
// a container numbered as a location would mix the two up.
TEST_F(LoaderTest, ContainerNumberedAsALocationIsRefused) {
  Compile();
  fs::current_path("ADV");
  std::string o = ReadRaw("O.DAT");
  o[1 * 51 + 3] = 2;  // the key becomes a container, numbered as location 1
  WriteRaw("O.DAT", o);
  rt::Database db;
  std::string err = pc_utf8(rt::LoadDatabase(&db, ""));
  EXPECT_NE(err.find("O.DAT: el recipiente 1"), std::string::npos) << err;
}

// The project's own S.IDX/S.PAK win; without them the kit's; without
// those the texts built into the runtime.
TEST_F(LoaderTest, SystemMessagesFromProjectOrKit) {
  Compile();
  fs::remove("ADV/S.IDX");  // the example's own, compiled from its S.DEF
  fs::remove("ADV/S.PAK");
  std::vector<std::string> texts(43, "x");
  texts[5] = Cp("¿Qué?");
  defs::TextPair pair = defs::WriteTexts(texts);
  fs::create_directories("kit/ADV");
  WriteRaw("kit/ADV/S.IDX", std::string(pair.index.begin(), pair.index.end()));
  WriteRaw("kit/ADV/S.PAK", std::string(pair.pack.begin(), pair.pack.end()));
  std::string kit = fs::absolute("kit").string();
  fs::current_path("ADV");
  rt::Database from_kit;
  ASSERT_EQ(rt::LoadDatabase(&from_kit, kit), "");
  ASSERT_EQ(from_kit.system_messages.size(), 43u);
  EXPECT_EQ(from_kit.system_messages[5], Cp("¿Qué?"));
  texts[5] = "Eh?";
  pair = defs::WriteTexts(texts);
  WriteRaw("S.IDX", std::string(pair.index.begin(), pair.index.end()));
  WriteRaw("S.PAK", std::string(pair.pack.begin(), pair.pack.end()));
  rt::Database own;
  ASSERT_EQ(rt::LoadDatabase(&own, kit), "");
  EXPECT_EQ(own.system_messages[5], "Eh?");
  fs::remove("S.PAK");
  rt::Database broken;
  EXPECT_NE(pc_utf8(rt::LoadDatabase(&broken, kit)).find("S.PAK"), std::string::npos);
}

}  // namespace
