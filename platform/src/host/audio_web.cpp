// The audio device of the web host: none yet. The stream opens without one,
// so programs sound as on a machine with no audio device (Audible() false,
// the speaker's bell given to the frontend). Web Audio is to take this place.
#include "../audio_internal.h"

namespace pc::audio {

bool Stream::OpenDevice() { return false; }

void Stream::CloseDevice() {}

}  // namespace pc::audio
