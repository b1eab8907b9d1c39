// Reading a machine's screen, shared by the in-process rig and Rig.
#pragma once
#include <string>

#include "../../src/machine_state.h"

namespace pc::rig::detail {

std::string ScreenText(const internal::MachineState* m);
std::string Row(const internal::MachineState* m, int row);
std::string Dump(const internal::MachineState* m);
uint8_t CellByte(const internal::MachineState* m, int column, int row, int which);
bool CursorVisible(const internal::MachineState* m);

}  // namespace pc::rig::detail
