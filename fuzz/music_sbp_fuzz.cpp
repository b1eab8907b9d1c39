// Any bytes as an SBP project: loading never reads out of bounds, and the
// loaded song exports to SBM and SND whatever its fields hold.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "song.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  music::Song song;
  if (!music::ReadProjectBytes(song, bytes)) return 0;
  // Play modes and a current page from the input too.
  song.current_page = size > 0 ? data[size - 1] : 0;
  for (music::PlayMode m : {music::PlayMode::kWholeSong, music::PlayMode::kCurrentPage,
                            music::PlayMode::kFromCurrentPage}) {
    song.play_mode = m;
    music::SbmBytes(song);
  }
  music::SndBytes(song);
  music::ProjectBytes(song);
  return 0;
}
