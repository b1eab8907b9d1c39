// JUEGO.CFG: the game's title and short name, their defaults from the
// project directory's name, and other lines kept when it is written back.
#include "environment/game_settings.h"

#include <gtest/gtest.h>

namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(GameSettingsTest, ShortNames) {
  struct Case {
    std::string cp850, name;
  };
  const Case cases[] = {
      {"casa", "casa"},
      {"La Casa del Jard\xA1n", "la-casa-del-jardin"},
      {"  --Ni\xA4o..y  PERRO!  ", "nino-y-perro"},  // no leading '-', one '-' per gap
      {"../../etc", "etc"},                              // never a path
      {"\xB3\xB3?*", "aventura"},                        // nothing left
      {std::string(50, 'a'), std::string(32, 'a')},
      {"juego_2", "juego_2"},
  };
  for (const Case& c : cases) EXPECT_EQ(vxr::ShortNameFrom(c.cp850), c.name) << c.cp850;
}

TEST(GameSettingsTest, FileAndDefaults) {
  struct Case {
    const char* what;
    std::string file, directory;
    std::string title, name;
  };
  const Case cases[] = {
      {"no file", "", "mi-aventura", "mi-aventura", "mi-aventura"},
      {"both fields", "TITULO=La casa del jard\xA1n\r\nNOMBRE=casa\r\n", "p", "La casa del jard\xA1n", "casa"},
      {"keys in any case, blanks around", " titulo = El pozo \nnombre= Pozo Hondo\n", "p", "El pozo", "pozo-hondo"},
      {"a name that is no file name", "NOMBRE=/etc/passwd\r\n", "p", "p", "etcpasswd"},
      {"control bytes in the title", "TITULO=a\x1b[2Jb\r\n", "p", "a [2Jb", "p"},
      {"a title too long", "TITULO=" + std::string(70, 'x') + "\r\n", "p", std::string(60, 'x'), "p"},
      {"empty fields take the defaults", "TITULO=\r\nNOMBRE=\r\n", "Dir Uno", "Dir Uno", "dir-uno"},
      {"Ctrl-Z ends the text", "TITULO=uno\r\n\x1aNOMBRE=dos\r\n", "p", "uno", "p"},
  };
  for (const Case& c : cases) {
    vxr::GameSettings s = vxr::DecodeGameSettings(Bytes(c.file), c.directory);
    EXPECT_EQ(s.title, c.title) << c.what;
    EXPECT_EQ(s.short_name, c.name) << c.what;
  }
}

TEST(GameSettingsTest, WrittenBackWithTheAuthorsLines) {
  const std::string file = "; mis notas\r\nWEB=algo para luego\r\nTITULO=Viejo\r\nNOMBRE=viejo\r\n";
  vxr::GameSettings s = vxr::DecodeGameSettings(Bytes(file), "p");
  s.title = "Nuevo";
  std::vector<uint8_t> out = vxr::EncodeGameSettings(s);
  EXPECT_EQ(std::string(out.begin(), out.end()),
            "; mis notas\r\nWEB=algo para luego\r\nTITULO=Nuevo\r\nNOMBRE=viejo\r\n");
  vxr::GameSettings again = vxr::DecodeGameSettings(out, "otro");
  EXPECT_EQ(again.title, "Nuevo");
  EXPECT_EQ(again.short_name, "viejo");
}

}  // namespace
