// A project laid out from the kit's example, compiled by the real vxk with
// whatever small processes a test adds, and loaded by the runtime.
#pragma once
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "adventure.h"
#include "game.h"
#include "pc/cp850.h"
#include "pc/rig.h"
#include "test_dir.h"

inline std::string pc_utf8(const std::string& s) { return pc::cp850::ToUtf8(s); }

class RuntimeTest : public TempDirTest {
 protected:
  void SetUp() override;
  // The runtime's own tests play on the example without its media commands
  // (letters, song, sound, the garden's picture and its window), so that a
  // test's own files are the only ones on the machine and its screen; the
  // walkthrough tests play the example as it ships.
  virtual bool ExampleMedia() const { return false; }
  // Writes process n as one entry "-* *" with the body (UTF-8 lines) ending
  // in DONE, or as a whole source when the text starts with "-" or "\".
  void AddProcess(int n, const std::string& body);
  // Compiles the macros, then every process; fails the test on an error.
  void Compile();
  // Changes into ADV and loads the database; answers the loader's message.
  std::string Load();
  // Compile + Load + a game ready to run processes (no machine: a script).
  rt::Game& Ready();
  // Starts the runtime on the compiled project on a rig, passes the title
  // page and gives the order "ayuda", which runs process 3: true when each
  // step left the runtime waiting for input.
  bool StartAndAskForHelp(pc::rig::Rig& rig);
  std::string Transcript() { return game_->screen().transcript; }
  static std::string Cp(const std::string& utf8) { return rt::Cp(utf8); }

  rt::Database db_;
  std::unique_ptr<rt::Game> game_;
};
