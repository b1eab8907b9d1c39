// The main screen, its pull-down menus, accelerators, about boxes, the main
// loop and the screen saver.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "toolkit/menu.h"

namespace vxr {

enum MenuIndex { kProcesos, kDefiniciones, kCompilar, kTest, kUtilidades, kSetup, kMenuCount };

struct PullDown {
  char letter;
  int column;
  std::string_view help_topic;
  tk::MenuTable table;
};
// The constant tables, with every item enabled.
const std::array<PullDown, kMenuCount>& PullDowns();
// The table as it is opened now: "#Ultimo" off while nothing was edited,
// "#Cambiar Editor" off while the external editor is not found.
tk::MenuTable TableAsOpened(MenuIndex menu);

void DrawMainScreen();
void FirstAboutBox();
void SecondAboutBox();
void MainLoop();
void ScreenSaver();

// Which saver the n-th start picks (1-3): the same sequence in every run.
int NextSaverNumber();
void ResetSaverSequence();

}  // namespace vxr
