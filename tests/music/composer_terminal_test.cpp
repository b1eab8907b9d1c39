// End to end in a real terminal (tmux): a new project, vxr started in it,
// Utilidades -> Pautas, an instrument and three notes, F5 to save an SBM,
// Esc, S, and back in vxr.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../platform/test_dir.h"
#include "../platform/tmux_terminal.h"
#include "pc/dos.h"
#include "song.h"

namespace {

class PautasInATerminal : public TempDirTest, protected tmuxtest::Terminal {
 protected:
  void SetUp() override {
    if (!tmuxtest::HaveTmux()) GTEST_SKIP() << "tmux is not installed";
    TempDirTest::SetUp();
    Open("kit-pautas");
  }
  void TearDown() override {
    Close();
    TempDirTest::TearDown();
  }
};

TEST_F(PautasInATerminal, FromVxrNotesSavedAsSbm) {
  std::string vxr = std::string(KIT_BIN_DIR) + "/vxr";
  ASSERT_EQ(system((vxr + " --new proyecto >/dev/null").c_str()), 0);
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 80 -y 25 -c " + dir_ +
                "/proyecto \"KIT_AUDIO=none " + vxr + "; echo ENDED \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("VX  PARSER")) << Pane();
  Keys("Enter");
  ASSERT_TRUE(WaitGone("VX  PARSER")) << Pane();
  Keys("u");
  ASSERT_TRUE(WaitFor("Pautas")) << Pane();
  Keys("Down Down Down Down Enter");
  ASSERT_TRUE(WaitFor("COMPOSITOR DE FICHEROS SBM")) << Pane();
  Keys("F12 i");
  ASSERT_TRUE(WaitFor("Teclee instrumento para canal 1 :")) << Pane();
  Keys("1 Enter");
  Keys("x c v");
  ASSERT_TRUE(WaitFor("    3 F  1")) << Pane();
  Keys("F5");
  ASSERT_TRUE(WaitFor("Teclee el nombre del fichero [.SBM] :")) << Pane();
  Keys("B A J O Enter");
  Keys("Escape");
  ASSERT_TRUE(WaitFor("cambios sin grabar")) << Pane();
  Keys("S");
  ASSERT_TRUE(WaitFor(" Procesos   Definiciones")) << Pane();

  music::Song song;
  song.instruments[0] = 1;
  song.patterns[1]->Set(1, 1, {1, 2});
  song.patterns[1]->Set(1, 2, {1, 4});
  song.patterns[1]->Set(1, 3, {1, 5});
  std::vector<uint8_t> expected = music::SbmBytes(song);
  std::ifstream f(dir_ + "/proyecto/ADV/BAJO.SBM", std::ios::binary);
  std::string got((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(got, std::string(expected.begin(), expected.end()));
  Keys("M-x");
  ASSERT_TRUE(WaitFor("ENDED 0")) << Pane();
}

// From a shell, a run whose only job is a message prints it and leaves it
// readable; one that plays shows its screen, and what it wrote stays after.
TEST_F(PautasInATerminal, SonaraMessagesStayReadableInTheShell) {
  std::filesystem::create_directory(dir_ + "/ADV");
  std::filesystem::copy_file(std::string(KIT_BIN_DIR) + "/ADV/SBLASTER.DRV", dir_ + "/ADV/SBLASTER.DRV");
  music::Song song;
  song.tempo = 3;
  song.instruments[0] = 27;
  song.patterns[1]->Set(1, 1, {4, 9});
  std::filesystem::current_path(dir_);
  ASSERT_EQ(music::WriteSbmFile(song, "ADV\\TEMA.SBM"), pc::dos::kOk);
  std::string sonara = std::string(KIT_BIN_DIR) + "/sonara";
  ASSERT_EQ(Tmux("-f /dev/null new-session -d -s t -x 80 -y 25 -c " + dir_ + " \"KIT_AUDIO=none " + sonara +
                " NADA; echo ENDED \\$?; KIT_AUDIO=none " + sonara + " tema; echo ENDED2 \\$?; sleep 60\""),
            0);
  ASSERT_TRUE(WaitFor("Sonando")) << Pane();
  // The player waits for a key on its own screen, the shell's lines away.
  EXPECT_EQ(Pane().find("ENDED 0"), std::string::npos) << Pane();
  Keys("x");
  ASSERT_TRUE(WaitFor("ENDED2 0")) << Pane();
  EXPECT_EQ(Pane(),
            "Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib\n"
            "Fichero no se encuentra.\n"
            "ENDED 0\n"
            "Sonara 5.0. Toca ficheros SBM en SoundBlaster/Adlib\n"
            "Cargando...\n"
            "Sonando\n"
            "ENDED2 0\n" +
                std::string(18, '\n'));
}

}  // namespace
