// Process compilation: CompileProcess (declared with the run's state in
// context.h) turns one process source into its compiled process file, its
// text index and pack files and its process name file.
#pragma once
#include "context.h"
#include "labels.h"
