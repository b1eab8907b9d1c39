// Process compilation: CompileProcess (declared with the run's state in
// context.h) turns one process source into its compiled process file, its
// text index and pack files and its process name file.
#pragma once
#include "context.h"
#include "labels.h"

namespace vxk {

// A macro file is being compiled anew: processes compiled after it in the
// same run must copy the new bytes, not those read before.
void ForgetCompiledMacro(Context& ctx, std::string_view file_name);

}  // namespace vxk
