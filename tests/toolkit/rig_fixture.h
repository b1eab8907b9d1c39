// A fresh headless machine and toolkit for each screen test.
#pragma once
#include <gtest/gtest.h>

#include "pc/console.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"

class ScreenTest : public ::testing::Test {
 protected:
  // Each test starts on a headless machine with insert mode on and an 80x25 window cleared to
  // attribute 0x1F, the value that untouched cells show.
  void SetUp() override {
    pc::rig::StartHeadless();
    tk::StartToolkit();
    tk::InsertMode = true;
    pc::console::Window(1, 1, 80, 25);
    pc::console::TextAttr(0x1F);
    pc::console::ClrScr();
  }
  // Column and row are 1-based; the result is length characters of that row.
  static std::string Text(int column, int row, int length) {
    return pc::rig::Row(row).substr(static_cast<size_t>(column - 1), static_cast<size_t>(length));
  }
};
