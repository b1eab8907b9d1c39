// Macro compilation: CompileMacro (declared with the run's state in
// context.h) turns one macro source into <stem>.MCP.
#pragma once
#include "context.h"
