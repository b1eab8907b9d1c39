// What a program tells the frontends that offer more than a screen and keys
// (the web page: a reading line, a transcript, an order line on a phone).
// Other frontends take no notice.
#pragma once
#include <string>

namespace pc {

// A text copy of what the program shows (CP850, lines ending in LF, only
// ever appended to). The program keeps the string alive while it runs;
// nullptr withdraws it, after the frontend has taken what it had not read.
void ShareTranscript(const std::string* cp850);

// What the program's key reads are for: a line typed and ended with Enter,
// or a single key. Key reads are for a key until a program says otherwise.
enum class Awaiting { kKey, kLine };
void SetAwaiting(Awaiting what);

}  // namespace pc
