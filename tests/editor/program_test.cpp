// The edvxr program on a headless machine: command line, titles, position
// memory, leaving, the boxes of the mends, and the editor started by vxr.
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editor/position.h"
#include "pc/rig.h"
#include "test_dir.h"

namespace {

// Each line's text carries its own number, so the top line shown in the window tells how far the
// view scrolled.
std::string Lines(int count, const char* eol = "\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "L" + std::to_string(i) + eol;
  return text;
}

std::string Record(edvxr::Position p, std::string_view name) {
  auto r = edvxr::EncodePosition(p, name);
  return std::string(r.begin(), r.end());
}

class EditorProgram : public TempDirTest {
 protected:
  // Created at once, so rig() is valid before the first Start; each Start replaces it.
  std::unique_ptr<pc::rig::Rig> owned_ = std::make_unique<pc::rig::Rig>();
  pc::rig::Rig& rig() { return *owned_; }
  // A fresh machine for every run, as each start from the environment.
  bool Start(const std::vector<std::string>& args) {
    owned_ = std::make_unique<pc::rig::Rig>();
    // Returns false if either the launch or the wait for the program to go idle fails.
    return owned_->Launch("edvxr", args, dir_) && owned_->WaitIdle();
  }
  void Press(std::initializer_list<std::string_view> keys) {
    rig().Keys(keys);
    // The assertion only returns from Press, so callers go on after a failed wait.
    ASSERT_TRUE(rig().WaitIdle());
  }
  // Row 23 is the status line; these 12 characters hold the line:column pair, padded so that wider
  // numbers push the fill characters right.
  std::string Status() { return rig().Row(23).substr(5, 12); }
  // The text starts at screen column 3, index 2 here, and the first text line is on row 4.
  std::string Shown(int row) { return rig().Row(row).substr(2, 20); }
  bool Shows(std::string_view text) { return rig().ScreenText().find(text) != std::string::npos; }
};

TEST_F(EditorProgram, WrongTokenPrintsTheBanner) {
  // Editing needs exactly "QTW" as the second argument; a missing token, a lowercase one or no
  // arguments at all print the banner instead.
  for (std::vector<std::string> args : {std::vector<std::string>{"5.VXR"}, {"5.VXR", "qtw"}, {}}) {
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("edvxr", args, dir_));
    EXPECT_EQ(rig.ExitCode(), 0);
    std::string out = rig.Output();
    EXPECT_EQ(out.substr(0, 17), "VXR Editor V5.0\r\n");
    EXPECT_NE(out.find("\r\nEste programa necesita del entorno VXR para ejecutarse\r\n"
                       "y no puede ser llamado desde la l\xC3\xADnea de comandos.\r\n"),
              std::string::npos)
        << out;
  }
  // A run that only prints the banner writes no position file.
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/EDVXR.OVR"));
}

// Undo steps and pastes as the author makes them: keys typed a few ticks
// apart (or pasted at once), then Ctrl+Z, then F2; the file tells.
TEST_F(EditorProgram, UndoStepsAndLongPastes) {
  const std::string x300(300, 'x');
  struct Input {
    std::string text;    // typed as characters; empty: the key `key`
    const char* key;
    bool pasted;         // all at once; otherwise each key 2 ticks after the last
  };
  struct Case {
    const char* what;
    std::vector<Input> inputs;
    std::string saved;
  };
  const Case cases[] = {
      {"a typed line and its Enter undo in two",
       {{"LET 1 2 ; pone la bandera", "", false}, {"", "Enter", false}, {"", "Ctrl-Z", false}, {"", "Ctrl-Z", false}},
       "END\r\n"},
      {"redo brings the line back",
       {{"LET 1 2", "", false}, {"", "Ctrl-Z", false}, {"", "Ctrl-Y", false}},
       "LET 1 2END\r\n"},
      // "END" went right until the line was full at 267; then the line broke
      // at the cursor and the rest of the paste went on with "END" behind it.
      {"a pasted line longer than a line goes on on the next",
       {{x300, "", true}}, x300.substr(0, 264) + "\r\n" + x300.substr(264) + "END\r\n"},
      {"and undoes in one", {{x300 + "\r" + x300, "", true}, {"", "Ctrl-Z", false}}, "END\r\n"},
  };
  for (const Case& c : cases) {
    // Each case starts at 1:1 on a fresh "END" file; removing EDVXR.OVR stops the previous case's
    // saved cursor from carrying over.
    WriteRaw(dir_ + "/5.VXR", "END\n");
    std::filesystem::remove(dir_ + "/EDVXR.OVR");
    ASSERT_TRUE(Start({"5.VXR", "QTW"}));
    for (const Input& in : c.inputs) {
      if (in.pasted) {
        // Pasted text arrives in one go with no ticks between characters.
        rig().Text(in.text);
        ASSERT_TRUE(rig().WaitIdle());
        continue;
      }
      std::vector<std::string> keys;
      for (char ch : in.text) keys.push_back(std::string(1, ch));
      // An empty text stands for the named key alone.
      if (in.text.empty()) keys.push_back(in.key);
      for (const std::string& k : keys) {
        // Two ticks between typed keys; the undo steps in the cases are recorded as typed under
        // this spacing.
        rig().AdvanceTicks(2);
        rig().Key(k);
        ASSERT_TRUE(rig().WaitIdle());
      }
    }
    // F2 saves and leaves. The saved file shows what undo kept, with CRLF line ends.
    rig().Key("F2");
    EXPECT_EQ(rig().ExitCode(), 0) << c.what;
    EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), c.saved) << c.what;
  }
}

TEST_F(EditorProgram, PositionMemoryAcrossRuns) {
  WriteRaw(dir_ + "/5.VXR", Lines(60));
  WriteRaw(dir_ + "/C.DAT", "K 1\n");
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  EXPECT_EQ(Shown(4), "L1                  ");
  // A fresh start puts the cursor at the first text cell: column 3, row 4.
  EXPECT_EQ(rig().CursorColumn(), 3);
  EXPECT_EQ(rig().CursorRow(), 4);
  EXPECT_EQ(Status(), " 1:1 \xCD\xCD\xCD\xCD\xCD  ");
  for (int i = 0; i < 39; ++i) rig().Key("Down");
  for (int i = 0; i < 6; ++i) rig().Key("Right");
  ASSERT_TRUE(rig().WaitIdle());
  EXPECT_EQ(Status(), " 40:7 \xCD\xCD\xCD\xCD\xCD ");
  rig().Key("Esc");  // nothing changed: leaves at once
  EXPECT_EQ(rig().ExitCode(), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), Lines(60));  // not rewritten
  EXPECT_EQ(ReadRaw(dir_ + "/EDVXR.OVR"), Record({7, 40, 24, 1}, "5.VXR"));

  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  EXPECT_EQ(Status(), " 40:7 \xCD\xCD\xCD\xCD\xCD ");
  EXPECT_EQ(Shown(4), "L24                 ");
  EXPECT_EQ(rig().CursorRow(), 4 + 16);
  EXPECT_EQ(rig().CursorColumn(), 3 + 6);
  // Ctrl-F10 leaves without saving the text, but the position is still written, as the final
  // records show.
  Press({"Ctrl-F10"});
  EXPECT_EQ(rig().ExitCode(), 0);

  ASSERT_TRUE(Start({"C.DAT", "QTW"}));
  // End on "K 1" gives column 4, so C.DAT is appended as record {4,1,1,1} at index 1.
  Press({"End", "Ctrl-F10"});
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  // Ctrl-Home moves to 1:1, and 5.VXR's record is rewritten in place as the first one.
  Press({"Ctrl-Home", "Esc"});
  EXPECT_EQ(rig().ExitCode(), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/EDVXR.OVR"), Record({1, 1, 1, 1}, "5.VXR") + Record({4, 1, 1, 1}, "C.DAT"));
}

TEST_F(EditorProgram, LineFromTheCommandLineAndPositionsBeyondTheText) {
  WriteRaw(dir_ + "/5.VXR", Lines(60));
  struct Case {
    std::vector<std::string> args;
    std::string ovr;
    const char* status;
    const char* first_shown;
  } cases[] = {
      {{"5.VXR", "QTW", "3"}, "", " 3:1 \xCD\xCD\xCD\xCD\xCD  ", "L1 "},
      {{"5.VXR", "QTW", "25"}, Record({9, 30, 20, 1}, "5.VXR"), " 25:1 \xCD\xCD\xCD\xCD\xCD ", "L15"},
      // Beyond the last line: the last line, shown in the window.
      {{"5.VXR", "QTW", "4464"}, "", " 60:1 \xCD\xCD\xCD\xCD\xCD ", "L50"},
      {{"5.VXR", "QTW", "99999999999999999999"}, "", " 60:1 \xCD\xCD\xCD\xCD\xCD ", "L50"},
      {{"5.VXR", "QTW", "-4"}, "", " 1:1 \xCD\xCD\xCD\xCD\xCD  ", "L1 "},
      {{"5.VXR", "QTW"}, Record({300, 500, 490, 0}, "5.VXR"), " 60:269 \xCD\xCD\xCD\xCD", "   "},
  };
  for (const Case& c : cases) {
    // Cleared every case so that only the record given in the case is read.
    std::filesystem::remove(dir_ + "/EDVXR.OVR");
    if (!c.ovr.empty()) WriteRaw(dir_ + "/EDVXR.OVR", c.ovr);
    ASSERT_TRUE(Start(c.args));
    // The status text takes a different width for each line number, so the expected strings are
    // padded to match.
    EXPECT_EQ(Status(), c.status) << c.args.size();
    EXPECT_EQ(rig().Row(4).substr(2, 3), c.first_shown) << rig().Dump();
    Press({"Ctrl-F10"});
    EXPECT_EQ(rig().ExitCode(), 0);
  }
}

TEST_F(EditorProgram, TitlesAndColours) {
  // 7.PN holds a length byte of 6, the name "PUERTA" and four trailing bytes; process 7's title
  // shows that name.
  WriteRaw(dir_ + "/7.PN", std::string("\x06PUERTA") + std::string(4, 'z'));
  struct Case {
    const char* name;
    const char* title;
    const char* line;
    uint8_t attr_of_second;  // colour of the line's second character
  } cases[] = {
      {"7.VXR", "[PROCESO 7 : PUERTA]", "@12", 0x1C},
      {"8.VXR", "[PROCESO 8]", ";x", 0x17},
      {"R.VXR", "[TABLA DE RESPUESTAS]", "-1", 0x1E},
      {"I.VXR", "[PROCESO DEL INPUT]", "#K", 0x15},
      {"ABRIR.MAC", "[MACRO ABRIR]", "\\n", 0x1D},
      {"M.DEF", "[MENSAJES]", "a{", 0x12},
      {"L.DEF", "[LOCALIDADES]", "a;", 0x1F},
      {"O.DEF", "[OBJETOS]", "a{", 0x12},
      {"V.DEF", "[VOCABULARIO]", "a{", 0x12},
      {"S.DEF", "S.DEF", "a}", 0x12},
      {"C.DAT", "[CONSTANTES]", ";1", 0x17},
      {"NOTAS.TXT", "NOTAS.TXT", ";@", 0x1F},
      {"LEEME", "LEEME", ";@", 0x1F},
  };
  for (const Case& c : cases) {
    WriteRaw(dir_ + "/" + c.name, std::string(c.line) + "\r\n");
    ASSERT_TRUE(Start({c.name, "QTW"})) << c.name;
    std::string title = std::string(" ") + c.title + " ";
    // The title is centred on column 40 (1-based). For " [PROCESO 8] ", 13 characters, this gives
    // 40 - 6 = 34, which is index 33 in the row string.
    int column = 40 - static_cast<int>(title.size()) / 2;
    EXPECT_EQ(rig().Row(2).substr(column - 1, title.size()), title) << c.name;
    EXPECT_EQ(rig().AttrAt(column, 2), 0x1F) << c.name;
    // The second character of the first line is at screen column 4, row 4. Its colour depends on
    // the file type and on the line's text.
    EXPECT_EQ(rig().AttrAt(4, 4), c.attr_of_second) << c.name;
    uint8_t r, g, b;
    // Palette entries 1 and 5 are checked after each start, whatever the file type.
    rig().Dac(1, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({0, 0, 20}));
    rig().Dac(5, &r, &g, &b);
    EXPECT_EQ(std::vector<int>({r, g, b}), std::vector<int>({63, 0, 10}));
    Press({"Ctrl-F10"});
    EXPECT_EQ(rig().ExitCode(), 0);
  }
}

TEST_F(EditorProgram, LeavingSavesOrNotAsEachKeySays) {
  struct Case {
    const char* what;
    std::vector<std::string_view> keys;
    bool saved;
  } cases[] = {
      {"F2 saves even unchanged", {"F2"}, true},
      {"Ctrl+F10 never saves", {"x", "Ctrl-F10"}, false},
      {"F9 saves a change without asking", {"x", "F9"}, true},
      {"F5 unchanged does not save", {"F5"}, false},
      {"Esc, menu, first item", {"x", "Esc", "Enter"}, true},
      {"Esc, menu, second item", {"x", "Esc", "Down", "Enter"}, false},
      {"Alt+P, menu, first item", {"x", "Alt-P", "Enter"}, true},
      {"Alt+F1 unchanged leaves at once", {"Alt-F1"}, false},
  };
  for (const Case& c : cases) {
    // The trailing spaces and bare LF make every save visible: a saved file comes back trimmed
    // with CRLF even when the text did not change.
    WriteRaw(dir_ + "/5.VXR", "uno  \nDOS\n");
    std::filesystem::remove(dir_ + "/EDVXR.OVR");
    ASSERT_TRUE(Start({"5.VXR", "QTW"}));
    for (std::string_view k : c.keys) {
      rig().Key(k);
      ASSERT_TRUE(rig().WaitIdle()) << c.what;
    }
    EXPECT_EQ(rig().ExitCode(), 0) << c.what;
    std::string expected = c.saved ? "uno\r\nDOS\r\n" : "uno  \nDOS\n";
    // "x" typed at 1:1 goes before "uno".
    if (c.saved && c.keys[0] == "x") expected = "xuno\r\nDOS\r\n";
    EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), expected) << c.what;
    // One 22-byte record is written however the editor is left, saved or not.
    EXPECT_EQ(ReadRaw(dir_ + "/EDVXR.OVR").size(), 22u) << c.what;
  }
}

// Closing the window asks as Esc does: at once out when nothing changed,
// the exit menu otherwise; "close" twice while it asks ends the run with
// the file as it was.
TEST_F(EditorProgram, ClosingTheWindowAsksAsEsc) {
  struct Case {
    const char* what;
    std::vector<std::string_view> steps;  // "close" or a key
    const char* file;
    bool ended;
  } cases[] = {
      {"unchanged", {"close"}, "uno  \nDOS\n", true},
      {"changed, save", {"x", "close", "Enter"}, "xuno\r\nDOS\r\n", true},
      {"changed, lose", {"x", "close", "Down", "Enter"}, "uno  \nDOS\n", true},
      {"changed, cancel", {"x", "close", "Down", "Down", "Enter"}, "uno  \nDOS\n", false},
      {"changed, cancel, close again, save", {"x", "close", "Esc", "close", "Enter"}, "xuno\r\nDOS\r\n", true},
      {"changed, closed twice", {"x", "close", "close"}, "uno  \nDOS\n", true},
  };
  for (const Case& c : cases) {
    WriteRaw(dir_ + "/5.VXR", "uno  \nDOS\n");
    std::filesystem::remove(dir_ + "/EDVXR.OVR");
    ASSERT_TRUE(Start({"5.VXR", "QTW"}));
    for (std::string_view k : c.steps) {
      // No step may be sent once the run has ended.
      ASSERT_FALSE(rig().Ended()) << c.what << ", before " << k;
      if (k == "close") {
        rig().Close();
      } else {
        rig().Key(k);
      }
      ASSERT_TRUE(rig().WaitIdle()) << c.what;
      if (k == "close" && !rig().Ended()) {
        // A close that does not end the run opens the exit menu; row 11 holds its first item.
        EXPECT_EQ(rig().Row(11).substr(32, 15), "Grabar cambios ") << c.what << rig().Dump();
      }
    }
    EXPECT_EQ(rig().Ended(), c.ended) << c.what;
    if (c.ended) {
      EXPECT_EQ(rig().ExitCode(), 0) << c.what;
    }
    EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), c.file) << c.what;
    if (!c.ended) {
      // Cancelling returns to the text with the typed "x" still there.
      EXPECT_EQ(Shown(4), "xuno                ") << c.what;
    }
  }
}

TEST_F(EditorProgram, ExitMenuCancelledReturnsToTheText) {
  WriteRaw(dir_ + "/5.VXR", "uno\n");
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  // Alt-R on changed text opens the three-item exit menu on rows 11 to 13.
  Press({"x", "Alt-R"});
  EXPECT_EQ(rig().Row(11).substr(32, 15), "Grabar cambios ") << rig().Dump();
  EXPECT_EQ(rig().Row(12).substr(32, 15), "Perder Cambios ");
  EXPECT_EQ(rig().Row(13).substr(32, 9), "Cancelar ");
  Press({"Down", "Down", "Enter"});
  EXPECT_FALSE(rig().Ended());
  EXPECT_EQ(Shown(4), "xuno                ");
  // After Cancelar the cursor is back where it was, just after the "x" at column 4.
  EXPECT_EQ(rig().CursorColumn(), 4);
  EXPECT_EQ(rig().CursorRow(), 4);
  EXPECT_EQ(rig().CharAt(4, 23), 0x0F);
  // The first Esc opens the menu and the second closes it like Cancelar.
  Press({"Esc", "Esc"});  // Esc closes the menu the same way
  EXPECT_FALSE(rig().Ended());
  // Ctrl-F10 drops both typed characters, so the file keeps its original LF ending.
  Press({"y", "Ctrl-F10"});
  EXPECT_EQ(rig().ExitCode(), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), "uno\n");
}

TEST_F(EditorProgram, SearchBoxAndField) {
  WriteRaw(dir_ + "/5.VXR", "uno\ndos\nun WRITE\n");
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  Press({"Alt-S"});
  EXPECT_EQ(rig().Row(11).substr(34, 19), "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF  ");
  EXPECT_EQ(rig().Row(12).substr(34, 19), "\xB3 Teclee Texto: \xB3\xDB\xDB");
  EXPECT_EQ(rig().Row(14).substr(34, 19), "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9\xDB\xDB");
  EXPECT_EQ(rig().Row(15).substr(35, 18), std::string(18, '\xDB'));
  // Attribute checks pin the box's colour and the place of the field cursor.
  EXPECT_EQ(rig().AttrAt(35, 11), 0x70);
  EXPECT_EQ(rig().AttrAt(37, 13), 0x71);  // the field's cursor
  rig().Text("write");
  ASSERT_TRUE(rig().WaitIdle());
  EXPECT_EQ(rig().Row(13).substr(36, 12), "write       ");
  EXPECT_EQ(rig().AttrAt(41, 13), 0x70);
  // Five characters move the field cursor from column 37 to column 42.
  EXPECT_EQ(rig().AttrAt(42, 13), 0x71);
  Press({"Enter"});
  EXPECT_EQ(Status(), " 3:4 \xCD\xCD\xCD\xCD\xCD  ");
  EXPECT_EQ(Shown(11), "                    ");  // the box is gone
  int sounds = rig().SoundCount();
  Press({"Ctrl-S", "Enter"});  // backwards with the same text: line 3 is not searched
  EXPECT_EQ(rig().SoundCount(), sounds + 1);
  EXPECT_EQ(Status(), " 3:4 \xCD\xCD\xCD\xCD\xCD  ");
  Press({"Ctrl-F10"});
}

TEST_F(EditorProgram, HelpOnTheEditorAndOnTheWordAtTheCursor) {
  WriteRaw(dir_ + "/5.VXR", "  WRITE 1\n");
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  std::string editing = rig().ScreenText();
  Press({"F1"});  // no help files in the project
  EXPECT_TRUE(Shows("No se encuentran los ficheros de ayuda AYUDA.H00 y AYUDA.H01.")) << rig().Dump();
  Press({"Esc"});
  // Closing the message restores the editing screen exactly.
  EXPECT_EQ(rig().ScreenText(), editing);
  Press({"Ctrl-F10"});

  for (const char* f : {"AYUDA.H00", "AYUDA.H01"})
    std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/" + f, dir_ + "/" + f);
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  Press({"F1"});
  EXPECT_TRUE(Shows("El editor EDVXR")) << rig().Dump();
  EXPECT_TRUE(Shows("Ctrl+Z"));
  Press({"Esc"});
  EXPECT_EQ(rig().ScreenText(), editing);
  EXPECT_TRUE(rig().CursorVisible());
  // Three Rights from column 1 put the cursor inside "WRITE", so Ctrl-F1 shows help on that word
  // rather than on the editor.
  Press({"Right", "Right", "Right", "Ctrl-F1"});
  EXPECT_FALSE(Shows("El editor EDVXR"));
  EXPECT_TRUE(Shows("WRITE: escribir un texto")) << rig().Dump();
  Press({"Esc", "Ctrl-F10"});
  EXPECT_EQ(rig().ExitCode(), 0);
}

TEST_F(EditorProgram, LongLineWarnsAndIsWrittenCutOnlyWhenConfirmed) {
  std::string line300;
  for (int i = 0; i < 300; ++i) line300.push_back(static_cast<char>('a' + i % 26));
  std::string original = "uno\r\n" + line300 + "\r\n";
  WriteRaw(dir_ + "/5.VXR", original);
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  // Lines longer than 267 characters are cut on loading, and a warning reports it.
  EXPECT_TRUE(Shows("de m\xA0s de 267 caracteres, cortadas: 2")) << rig().Dump();
  Press({"Enter"});
  EXPECT_FALSE(Shows("cortadas"));
  Press({"F2"});
  EXPECT_TRUE(Shows("Grabar el texto cortado? (S/N)")) << rig().Dump();
  // Refusing the cut save keeps the editor running and leaves the file on disk untouched.
  Press({"n"});
  EXPECT_FALSE(rig().Ended());
  EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), original);
  Press({"F2"});
  Press({"s"});
  EXPECT_EQ(rig().ExitCode(), 0);
  // Confirming writes the long line cut to its first 267 characters.
  EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), "uno\r\n" + line300.substr(0, 267) + "\r\n");
}

TEST_F(EditorProgram, TooManyLinesWarnAndKeepTheOriginal) {
  WriteRaw(dir_ + "/5.VXR", Lines(1600, "\r\n"));
  // Only 1500 lines are loaded; the argument moves the cursor to the last line kept.
  ASSERT_TRUE(Start({"5.VXR", "QTW", "1500"}));
  EXPECT_TRUE(Shows("5.VXR tiene 1600 l\xA1neas: s\xA2lo caben 1500.")) << rig().Dump();
  Press({"x"});  // the box takes the key
  EXPECT_EQ(Shown(14), "L1500               ");
  Press({"x", "F9"});
  // Refusing to save the shortened text keeps the editor running.
  Press({"N"});
  EXPECT_FALSE(rig().Ended());
  Press({"Ctrl-F10"});
  EXPECT_EQ(rig().ExitCode(), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), Lines(1600, "\r\n"));
}

TEST_F(EditorProgram, TextAfterTheEndMarkWarnsAndIsKept) {
  struct Case {
    std::string bytes;
    bool warns;
  } cases[] = {
      {"uno\r\n\x1A", false},
      {"uno\r\n\x1A\x1A", false},
      {"uno\r\n\x1A" "dos\r\n", true},
      {"uno\x1A\r\n", true},
  };
  for (const Case& c : cases) {
    WriteRaw(dir_ + "/5.VXR", c.bytes);
    ASSERT_TRUE(Start({"5.VXR", "QTW"}));
    EXPECT_EQ(Shows("El texto sigue tras un Ctrl-Z"), c.warns) << rig().Dump();
    if (c.warns) Press({"Enter"});
    // EDVXR.OVR is kept between cases, so each run starts at the position the last one saved.
    Press({"Home", "x", "F2"});  // Home: the last run left the cursor further on
    if (c.warns) {
      EXPECT_TRUE(Shows("Grabar el texto cortado? (S/N)")) << rig().Dump();
      Press({"n"});
      Press({"Ctrl-F10"});
    }
    EXPECT_EQ(rig().ExitCode(), 0);
    // Warned files are left as they were; the others are saved with "x" added and the end mark
    // dropped.
    EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), c.warns ? c.bytes : "xuno\r\n");
  }
}

TEST_F(EditorProgram, FailedSaveSaysSoAndKeepsTheText) {
  WriteRaw(dir_ + "/5.VXR", "uno\n");
  // A read-only file makes the save fail; the editor reports it and keeps running.
  chmod((dir_ + "/5.VXR").c_str(), 0444);
  ASSERT_TRUE(Start({"5.VXR", "QTW"}));
  Press({"x", "F2"});
  EXPECT_TRUE(Shows("No se pudo grabar 5.VXR (error 5).")) << rig().Dump();
  Press({"Enter"});
  EXPECT_FALSE(rig().Ended());
  EXPECT_EQ(Shown(4), "xuno                ");
  // Once the file is writable again, the same F2 saves and leaves.
  chmod((dir_ + "/5.VXR").c_str(), 0644);
  Press({"F2"});
  EXPECT_EQ(rig().ExitCode(), 0);
  EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), "xuno\r\n");
}

TEST_F(EditorProgram, MissingAndEmptyFilesStartWithOneBlankLine) {
  WriteRaw(dir_ + "/VACIO.TXT", "");
  for (const char* name : {"NUEVO.TXT", "VACIO.TXT"}) {
    ASSERT_TRUE(Start({name, "QTW"}));
    EXPECT_EQ(Status(), " 1:1 \xCD\xCD\xCD\xCD\xCD  ") << name;
    // The saved file holds one line only, so the blank starting text has exactly one line and
    // these keys add no second one.
    Press({"Down", "Ctrl-Backspace", "h", "o", "l", "a", "F2"});
    EXPECT_EQ(rig().ExitCode(), 0);
    EXPECT_EQ(ReadRaw(dir_ + "/" + name), "hola\r\n") << name;
  }
}

TEST_F(EditorProgram, DamagedPositionFileIsRebuilt) {
  WriteRaw(dir_ + "/5.VXR", Lines(40));
  // Three damaged files: 21 bytes, one short of a record; a name-length byte of 0x63, over 13; and
  // a file over the size limit.
  for (std::string bad : {std::string(21, '\x07'), Record({1, 1, 1, 1}, "C.DAT").replace(8, 1, "\x63"),
                          std::string(edvxr::kPositionFileLimit + 22, '\0')}) {
    WriteRaw(dir_ + "/EDVXR.OVR", bad);
    ASSERT_TRUE(Start({"5.VXR", "QTW"}));
    EXPECT_EQ(Status(), " 1:1 \xCD\xCD\xCD\xCD\xCD  ");
    Press({"Down", "Ctrl-F10"});
    EXPECT_EQ(rig().ExitCode(), 0);
    EXPECT_EQ(ReadRaw(dir_ + "/EDVXR.OVR"), Record({1, 2, 1, 1}, "5.VXR"));
  }
}

// The environment starts the editor for a process; a key of the environment
// pressed in the editor ends it and acts in the environment.
class EditorUnderVxr : public TempDirTest {
 protected:
  pc::rig::Rig vxr_;
  bool Shows(std::string_view text) { return vxr_.ScreenText().find(text) != std::string::npos; }
  bool Step(std::initializer_list<std::string_view> keys) {
    vxr_.Keys(keys);
    // The wait limit is larger than the default, since the environment starts the editor as a
    // separate step.
    return vxr_.WaitIdle(20);
  }
};

TEST_F(EditorUnderVxr, AltFFromTheEditorEndsInTheFunctionKeyEditor) {
  std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/NORMAL.FNT", dir_ + "/NORMAL.FNT");
  std::filesystem::create_directory(dir_ + "/ADV");
  WriteRaw(dir_ + "/R.VXR", "");
  WriteRaw(dir_ + "/7.VXR", "; la puerta\r\n");
  ASSERT_TRUE(vxr_.Launch("vxr", {}, dir_) && vxr_.WaitIdle());
  ASSERT_TRUE(Step({"Enter"}));
  // Alt-P lists the processes and Enter opens the one selected, process 7.
  ASSERT_TRUE(Step({"Alt-P"}));
  ASSERT_TRUE(Step({"Enter"}));
  EXPECT_EQ(vxr_.Row(2).substr(33, 13), " [PROCESO 7] ") << vxr_.Dump();
  EXPECT_EQ(vxr_.Row(4).substr(2, 11), "; la puerta");
  // Alt-F is an environment key. On changed text it first opens the exit menu, and Enter on its
  // first item saves before the environment acts.
  ASSERT_TRUE(Step({"x", "Alt-F"}));
  EXPECT_TRUE(Shows("Grabar cambios")) << vxr_.Dump();
  ASSERT_TRUE(Step({"Enter"}));
  EXPECT_TRUE(Shows("Pulse una tecla de funci\xA2n o ENTER para terminar.")) << vxr_.Dump();
  EXPECT_EQ(ReadRaw(dir_ + "/7.VXR"), "x; la puerta\r\n");
  // Enter ends the function-key editor, and Alt-X then leaves the environment.
  ASSERT_TRUE(Step({"Enter"}));
  vxr_.Key("Alt-X");
  EXPECT_EQ(vxr_.ExitCode(), 0);
}

TEST_F(EditorUnderVxr, CompileErrorReopensTheEditorAtItsLine) {
  ASSERT_TRUE(vxr_.Launch("vxr", {"--new", "juego"}, dir_));
  ASSERT_EQ(vxr_.ExitCode(), 0) << vxr_.Output();
  // Processes only: the definitions' compiler is not what is tried here.
  for (const char* def : {"M.DEF", "L.DEF", "O.DEF", "V.DEF", "S.DEF"})
    std::filesystem::remove(dir_ + "/juego/" + def);
  pc::rig::Rig rig;
  ASSERT_TRUE(rig.Launch("vxr", {}, dir_ + "/juego") && rig.WaitIdle());
  auto step = [&](std::initializer_list<std::string_view> keys) {
    rig.Keys(keys);
    return rig.WaitIdle(30);
  };
  auto shows = [&](std::string_view text) { return rig.ScreenText().find(text) != std::string::npos; };
  ASSERT_TRUE(step({"Enter"}));
  ASSERT_TRUE(step({"Alt-P"}));
  ASSERT_TRUE(step({"Enter"}));  // the first process of the list: 3
  ASSERT_TRUE(shows("[PROCESO 3")) << rig.Dump();
  // An unknown command on the last line, wherever the example puts it.
  std::string source = ReadRaw(dir_ + "/juego/3.VXR");
  int last = 0;
  // Counting newlines gives the number of the last line when every line ends with one.
  for (size_t at = 0; (at = source.find('\n', at)) != std::string::npos; ++at) ++last;
  rig.Key("Ctrl-End");
  // Ctrl-End puts the cursor on the last line, where "zzz " is typed at column 1.
  rig.Text("zzz ");
  ASSERT_TRUE(step({"F9"}));
  // Saved, compiled, and back in the editor on the failing line, 10 lines below the top.
  std::string at_line = std::to_string(last);
  EXPECT_TRUE(shows("Error en l\xA1nea " + at_line)) << rig.Dump();
  EXPECT_EQ(rig.Row(23).substr(5, at_line.size() + 4), " " + at_line + ":1 ") << rig.Dump();
  // The failing line goes 10 rows below the window's top, or higher when fewer lines lie above it.
  EXPECT_EQ(rig.CursorRow(), 4 + std::min(last - 1, 10));
  EXPECT_EQ(rig.Row(rig.CursorRow()).substr(2, 4), "zzz ");
  // After reopening, the cursor is at column 1, so four Dels remove "zzz ", and F9 saves and
  // compiles again.
  ASSERT_TRUE(step({"Del", "Del", "Del", "Del", "F9"}));
  EXPECT_TRUE(shows("COMPILADOS")) << rig.Dump();
  ASSERT_TRUE(step({"Enter"}));
  rig.Key("Alt-X");
  EXPECT_EQ(rig.ExitCode(), 0);
}

}  // namespace
