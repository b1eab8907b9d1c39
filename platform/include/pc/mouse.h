// Beyond the driver's calls in machine.h: a wait for the buttons to be let
// go that does not swallow a new click.
#pragma once

namespace pc {

// The buttons down now (left 1, right 2, middle 4), for a wait until they
// are let go. Unlike MouseState, a quick click that came and went meanwhile
// is not taken: MouseState still reads it as pressed once.
int MouseButtonsHeld();

}  // namespace pc
