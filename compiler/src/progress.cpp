#include "context.h"
#include "driver.h"

#ifdef VXK_WITH_MACHINE
#include "pc/console.h"
#include "pc/machine.h"
#endif

namespace vxk {

namespace {
// "\", "│", "/", "─" in code page 850.
constexpr char kSpinnerMarks[4] = {'\\', '\xB3', '/', '\xC4'};
}  // namespace

void Progress::Draw() {
  char mark = kSpinnerMarks[phase_];
  phase_ = (phase_ + 1) % 4;
#ifdef VXK_WITH_MACHINE
  // Written and stepped back over, so the marks overwrite one another.
  int x = pc::console::WhereX();
  int y = pc::console::WhereY();
  pc::console::Write(std::string_view(&mark, 1));
  pc::console::GotoXY(x, y);
#else
  (void)mark;
#endif
}

bool ConsoleAttached() {
#ifdef VXK_WITH_MACHINE
  return pc::HaveMachine();
#else
  return false;
#endif
}

void HideCursor() {
#ifdef VXK_WITH_MACHINE
  if (pc::HaveMachine()) pc::SetCursorType(0x2000);
#endif
}

}  // namespace vxk
