// C.DAT from any bytes: every line through the checks into one table, and
// every line as a local definition and a number; lookups of what was read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "constants.h"
#include "dbfiles.h"
#include "source.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A small table first, so the fuzzer reaches the full-table paths quickly.
  static vxk::GlobalConstants small(16);
  static vxk::GlobalConstants full;
  small.Clear();
  full.Clear();
  vxk::LocalConstants locals;
  vxk::SourceReader reader;
  reader.OpenBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  std::string line;
  try {
    while (reader.ReadPhysicalLine(&line)) {
      vxk::AddConstantLine(line, &small);
      std::string message = vxk::AddConstantLine(line, &full);
      locals.Add(line);
      int32_t n = 0;
      vxk::ReadNumber(line, &n);
      uint16_t v = 0;
      std::string folded = line;
      vxk::FoldText(&folded);
      size_t eq = folded.find('=');
      std::string name = folded.substr(0, eq == std::string::npos ? folded.size() : eq);
      // The index answers exactly as the probe walks.
      for (const vxk::GlobalConstants* t : {&small, &full}) {
        bool found = t->Find(name, &v);
        if (found != (t->SlotOf(name) >= 0)) __builtin_trap();
      }
      locals.Find(name, &v);
      if (message.size() > 80) __builtin_trap();
    }
  } catch (const vxk::IoError&) {
    // A UTF-8 source with a character outside code page 850 ends here, told.
  }
  return 0;
}
