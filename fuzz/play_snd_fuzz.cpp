// Any bytes as an SND file for PLAY: every whole record is read, in order,
// and nothing past the end.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "pc/bytes.h"
#include "song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  std::vector<music::SndRecord> records = music::ReadSndRecords(bytes);
  if (records.size() != size / 4) std::abort();
  // Written back, the records are the file without its cut-short tail.
  pc::ByteWriter out;
  for (const music::SndRecord& r : records) music::WriteSndRecord(out, r.duration, r.frequency);
  if (!std::equal(out.bytes().begin(), out.bytes().end(), bytes.begin(), bytes.begin() + size / 4 * 4))
    std::abort();
  return 0;
}
