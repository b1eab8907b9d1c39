// One instruction line into bytes:
//
//   u16 code, then per parameter: u8 indirection flag (1 = "@": the value is
//   a flag number whose contents are meant) and the value bytes of its kind
//
//   kind  bytes  written plainly            written with "@"
//   1     1      <= 255                     <= 255 (flag number)
//   2     1      <= 254                     <= 255 (flag number)
//   3     2      <= 65535                   <= 255 (flag number)
//   4     6      name: real length (<= 16), first 5 characters; no check
//   5     1      bit <= 15                  same
//   6     1      percentage <= 99           same
//   7     1      low 8 bits in 1..4         same
//   8     1      indicator <= 15            same
//   9     1      <= 1                       same
//   other 0      -                          -
//
// Values are signed 32-bit (negative ones pass every check but kind 7's)
// and are written as their low 8 or 16 bits.
#pragma once
#include <cstdint>
#include <string_view>

#include "context.h"
#include "labels.h"

namespace vxk {

enum class Dialect { kProcess, kMacro };

struct Instruction {
  uint16_t code = 0;
  // WRITE only: the text after the command word, handed to the text compiler.
  std::string_view text;
  // The first 5 characters of parameter 1 as written, "@" included: a
  // label, or the name of the macro a macro call copies in.
  char name_argument[5] = {};
  uint8_t name_argument_length = 0;
  std::string_view NameArgument() const { return {name_argument, name_argument_length}; }
};

// Compiles `line` (folded as the caller wants it, one space appended) and
// appends its bytes to ctx.out; label commands keep their bookkeeping in
// `labels`. For WRITE only the code is written. Errors leave through
// ctx.Fail at the current line, after the bytes so far went to ctx.out.
Instruction CompileInstruction(Context& ctx, LabelTable& labels, std::string_view line,
                               Dialect dialect);

// Bytes a caller of CompileInstructionIn leaves behind the line: the
// encoder writes its extensions there and reads 16 bytes at a time.
constexpr size_t kInstructionSlack = 40;

// The same on the caller's own copy of the line: `line` holds n bytes and
// kInstructionSlack writable bytes behind them. WRITE's text is a view of it.
Instruction CompileInstructionIn(Context& ctx, LabelTable& labels, char* line, size_t n, Dialect dialect);

}  // namespace vxk
