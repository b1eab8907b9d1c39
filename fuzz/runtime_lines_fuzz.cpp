// Any bytes as a process's line map (ADV\<stem>.LIN): the reader accepts or
// refuses them without reading past them; an accepted map writes back to
// the same bytes, and checked against a small compiled process it gives
// lines only where it fits, never a crash.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "adventure.h"
#include "linemap.h"

namespace {

// Two entries of one "done" each: offsets 0 and 4 start entries, 2 and 6
// instructions.
const std::vector<uint8_t> kProcess = {0xFF, 0xFF, rt::cmd::kDone, 0, 0x01, 0xFF, rt::cmd::kDone, 0};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  static rt::Process p;
  p = rt::Process{};
  p.file = "R.XMP";
  if (!rt::DecodeProcess(kProcess, &p).empty()) __builtin_trap();
  if (!vxk::ReadLineMap(bytes, &p.lines).empty()) {
    if (!p.lines.points.empty()) __builtin_trap();
  } else {
    if (vxk::WriteLineMap(p.lines) != bytes) __builtin_trap();
    for (size_t i = 1; i < p.lines.points.size(); ++i)
      if (p.lines.points[i].offset <= p.lines.points[i - 1].offset) __builtin_trap();
  }
  // The source as it is now: the map's own bytes stand in for it.
  p.lines_fault = rt::CheckLineMap(p, kProcess.size(), size % 2 ? &bytes : nullptr);
  if (!p.lines_fault.empty()) p.lines = {};
  for (const rt::Instr& in : p.code) (void)rt::WhereInstr(p, in);
  for (size_t e = 0; e <= p.entries.size(); ++e) (void)rt::WhereEntry(p, e);
  for (uint32_t offset : {0u, 3u, 7u, 0xFFFFFFFFu}) (void)vxk::LineAt(p.lines, offset);
  return 0;
}
