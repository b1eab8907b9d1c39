// Plain-text play: the example played from a pipe and under a terminal that
// does not know its size, hostile input lines, key waits answered by lines,
// media said in brackets, and run-time errors on standard error.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

struct Played {
  int status = -1;
  std::string out, err;
};

bool ValidUtf8(const std::string& s) {
  std::string cp;
  return pc::cp850::FromUtf8(s, &cp) == 0;
}

class PlainTextTest : public RuntimeTest {
 protected:
  // The tester in the project with `input` on a pipe (a file, as a bot's).
  Played Play(const std::string& input, const std::string& args = "") {
    WriteRaw("in.txt", input);
    std::string cmd = "'" + std::string(KIT_BIN_DIR) + "/tester' " + args + " < in.txt > out.txt 2> err.txt";
    int status = std::system(cmd.c_str());
    Played r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + status;
    r.out = ReadRaw("out.txt");
    r.err = ReadRaw("err.txt");
    return r;
  }
};

class PlainExampleTest : public PlainTextTest {
 protected:
  bool ExampleMedia() const override { return true; }
};

TEST_F(PlainExampleTest, FromAPipeTheExampleReadsAsADialogue) {
  Compile();
  Played r = Play("\nmira\ncoger llave\nabrir puerta\nnorte\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // The title waits for a key; each order follows the game's prompt on a line
  // of its own; the song, the picture and the sound are said once each.
  const char* in_order[] = {"[música 1]\nLA CASA DEL JARDÍN\n", "Pulsa una tecla.\n[Pulse Intro]\n[imagen 1]\nEstás en un jardín",
                            "\n> mira\nEstás en un jardín", "\n> coger llave\nCoges una llave de hierro.\n",
                            "\n> abrir puerta\n[sonido 1]\nAbres la puerta", "\n> norte\n"};
  size_t at = 0;
  for (const char* piece : in_order) {
    size_t found = r.out.find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n---\n" << r.out;
    at = found;
  }
  EXPECT_EQ(r.out.find("[imagen 1]"), r.out.rfind("[imagen 1]")) << "a picture drawn again is said again";
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  EXPECT_EQ(r.out.find("Más..."), std::string::npos);
  EXPECT_TRUE(ValidUtf8(r.out));
  EXPECT_EQ(r.out.back(), '\n');
}

// Whatever comes in, the game answers and ends at the end of input.
TEST_F(PlainTextTest, HostileInputLines) {
  Compile();
  struct Case {
    const char* what;
    std::string input;
    const char* shown;  // in standard output
  };
  const Case cases[] = {
      {"nothing at all", "", "Pulsa una tecla."},
      {"a line of 1 MB", "\n" + std::string(1 << 20, 'a') + "\ncoger llave\n", "sólo cuentan los primeros"},
      {"after it the game goes on", "\n" + std::string(1 << 20, 'a') + "\ncoger llave\n", "Coges una llave"},
      {"binary bytes", std::string("\n\0\x01\x1b[2J\x07\x7f\n", 10) + "coger llave\n", "Coges una llave"},
      {"invalid UTF-8", "\n\xff\xfe\xc3(\xe2\x82\ncoger llave\n", "Coges una llave"},
      {"Latin-1 bytes", "\ncoger llave\xe1\n", "> coger llave?"},
      {"CR LF", "\r\ncoger llave\r\ninventario\r\n", "Llevas una llave de hierro"},
      {"input ending mid-line", "\ncoger llave", "Coges una llave"},
      {"an order at a key wait is kept", "coger llave\n", "Coges una llave"},
      {"a one-letter key", "x\ninventario\n", "No llevas nada"},
  };
  for (const Case& c : cases) {
    Played r = Play(c.input);
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_NE(r.out.find(c.shown), std::string::npos) << c.what << "\n" << r.out.substr(0, 3000);
    EXPECT_TRUE(ValidUtf8(r.out)) << c.what;
    for (char ch : r.out)
      if (static_cast<uint8_t>(ch) < 0x20 && ch != '\n') ADD_FAILURE() << c.what << ": control byte " << int(ch);
  }
}

// A game that writes pages without asking for a key never pauses for "Más",
// and a key wait at the end of input ends the game cleanly even in a loop.
TEST_F(PlainTextTest, NoMorePausesAndKeyLoopsEndAtTheEnd) {
  std::string page;
  for (int i = 0; i < 80; ++i) page += "write {Línea " + std::to_string(i) + "}\nnewline\n";
  AddProcess(3, page + "label a\ngetkey 100\njump a");
  ASSERT_NO_FATAL_FAILURE(Compile());
  Played r = Play("\nayuda\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Línea 79\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("Más..."), std::string::npos);
}

TEST_F(PlainTextTest, ARunTimeErrorGoesToStandardErrorWithStatusOne) {
  AddProcess(3, "pop 1 100");
  ASSERT_NO_FATAL_FAILURE(Compile());
  Played r = Play("\nayuda\nmira\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Error de ejecución en 3.VXR:2, instrucción «pop»"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("Error de ejecución"), std::string::npos) << r.out;
}

// The walkthrough runs are what they were: a check, not a game.
TEST_F(PlainTextTest, OptionWordsChooseTheRun) {
  Compile();
  for (const char* args : {"/S", "/s", "--texto", "--text"}) {
    Played r = Play("\ncoger llave\n", args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_NE(r.out.find("Coges una llave"), std::string::npos) << args << r.out;
  }
}

// Under a terminal that does not say its size (a serial line, a bare pty)
// the full screen could not be drawn: the game reads lines there, and the
// terminal's own echo shows what was typed.
TEST_F(PlainTextTest, UnderATerminalWithoutASize) {
  Compile();
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setsid();
    ioctl(slave, TIOCSCTTY, 0);
    dup2(slave, 0);
    dup2(slave, 1);
    dup2(slave, 2);
    close(master);
    setenv("TERM", "xterm-256color", 1);
    unsetenv("VXKIT_MACHINE");
    std::string tester = std::string(KIT_BIN_DIR) + "/tester";
    execl(tester.c_str(), "tester", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  const std::string typed = "\ncoger llave\ninventario\n\x04";
  ASSERT_EQ(write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  std::string out;
  for (;;) {
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) break;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;  // EIO: the child closed the terminal
    out.append(buf, static_cast<size_t>(n));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("Coges una llave de hierro."), std::string::npos) << out;
  EXPECT_NE(out.find("Llevas una llave de hierro."), std::string::npos) << out;
  // The alternate screen, colours and cursor moves never come.
  EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
}

}  // namespace
