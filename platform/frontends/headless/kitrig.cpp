// kitrig: runs a kit program on a headless machine and drives it from
// commands on standard input, one per line:
//   key NAME...        keys by name (Alt-P, F5, Ctrl-Backspace, ñ, Enter ...)
//   text WORDS         each character as typed (UTF-8 in)
//   ticks N            advance the virtual clock by N ticks
//   mouse X Y [B]      mouse at X, Y of the 640x200 driver screen, buttons B
//   close              the window's close button
//   idle [SECONDS]     wait until the program waits for input or has ended
//   screen | dump      the screen as text, or text plus attribute map
//   row N              one row
//   exit               wait for the end and print the exit code
// Usage: kitrig [-C DIRECTORY] PROGRAM [ARGUMENTS...]
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/cp850.h"
#include "pc/rig.h"

namespace {

std::string Utf8Screen(const std::string& cp850) {
  std::string out;
  for (char c : cp850) {
    if (c == '\n') out += '\n';
    else out += pc::cp850::ToUtf8(static_cast<uint8_t>(c));
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string directory;
  int first = 1;
  if (argc > 2 && std::string(argv[1]) == "-C") {
    directory = argv[2];
    first = 3;
  }
  if (first >= argc) {
    std::cerr << "usage: kitrig [-C DIRECTORY] PROGRAM [ARGUMENTS...]  (commands on standard input)\n";
    return 2;
  }
  std::vector<std::string> args(argv + first + 1, argv + argc);
  pc::rig::Rig rig;
  if (!rig.Launch(argv[first], args, directory)) {
    std::cerr << "kitrig: cannot start " << argv[first] << "\n";
    return 2;
  }
  std::string line;
  try {
    while (std::getline(std::cin, line)) {
      std::istringstream in(line);
      std::string command;
      in >> command;
      if (command.empty() || command[0] == '#') continue;
      if (command == "key") {
        std::string name;
        while (in >> name) rig.Key(name);
      } else if (command == "text") {
        std::string rest;
        std::getline(in >> std::ws, rest);
        std::string cp;
        pc::cp850::FromUtf8(rest, &cp);
        rig.Text(cp);
      } else if (command == "ticks") {
        uint32_t n = 0;
        in >> n;
        rig.AdvanceTicks(n);
      } else if (command == "close") {
        rig.Close();
      } else if (command == "mouse") {
        int x = 0, y = 0, b = -1;
        in >> x >> y >> b;
        rig.MouseMove(x, y);
        if (b >= 0) rig.MouseButtons(b);
      } else if (command == "idle") {
        double s = 10;
        in >> s;
        bool idle = rig.WaitIdle(s);
        std::cout << (!idle ? "timeout" : rig.Ended() ? "ended" : "idle") << std::endl;
      } else if (command == "screen") {
        std::cout << Utf8Screen(rig.ScreenText()) << std::flush;
      } else if (command == "dump") {
        std::cout << rig.Dump() << std::flush;
      } else if (command == "row") {
        int n = 0;
        in >> n;
        std::cout << Utf8Screen(rig.Row(n)) << std::endl;
      } else if (command == "exit") {
        std::cout << "exit code " << rig.ExitCode() << std::endl;
        return 0;
      } else {
        std::cerr << "kitrig: unknown command " << command << "\n";
      }
    }
  } catch (const std::exception& e) {
    std::cerr << "kitrig: " << e.what() << "\n";
    return 2;
  }
  return 0;
}
