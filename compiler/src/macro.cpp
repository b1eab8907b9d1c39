// A macro file: instruction lines only, compiled into <stem>.MCP with no
// header and no end marker; a process that calls it gets these bytes copied
// in, followed by the end-of-macro code.
#include <string>

#include "context.h"
#include "encode.h"
#include "labels.h"
#include "process.h"

namespace vxk {

void CompileMacro(Context& ctx) {
  LabelTable labels;
  ForgetCompiledMacro(ctx, ctx.outputs.compiled);
  ctx.out.Create(ctx.outputs.compiled);
  SourceReader& source = *ctx.source;
  std::string line;
  while (!source.AtEnd()) {
    if (!source.ReadLine(&line)) break;
    FoldText(&line);
    line += ' ';
    CompileInstruction(ctx, labels, line, Dialect::kMacro);
  }
  CheckLabels(ctx, labels);
  ctx.out.Finish();
}

}  // namespace vxk
