#include "pc/out.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "pc/cp850.h"
#include "pc/dos.h"

namespace pc {
namespace {

OutSink g_sink = nullptr;
bool g_errors_to_sink = false;
std::string g_buffer;

void WriteAll(const std::string& s) {
  size_t done = 0;
  while (done < s.size()) {
    ssize_t w = ::write(STDOUT_FILENO, s.data() + done, s.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // a closed pipe: DOS output to NUL was lost too
    done += static_cast<size_t>(w);
  }
}

}  // namespace

void Out(std::string_view cp850) {
  if (g_sink != nullptr) {
    g_sink(cp850);
    return;
  }
  static bool hooked = false;
  if (!hooked) {
    hooked = true;
    dos::AddExitHook(FlushOut);
    std::atexit(FlushOut);
  }
  // Line ends stay CR LF for byte-exact captures; terminals show them alike.
  for (char c : cp850) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x20 || b == 0x7F) g_buffer.push_back(c);
    else g_buffer += cp850::ToUtf8(b);
  }
  if (g_buffer.size() > 4096) FlushOut();
}

void FlushOut() {
  if (g_buffer.empty()) return;
  WriteAll(g_buffer);
  g_buffer.clear();
}

void SetErrorsToSink(bool on) { g_errors_to_sink = on; }
bool ErrorsToSink() { return g_errors_to_sink && g_sink != nullptr; }

void SetOutSink(OutSink sink) {
  FlushOut();
  g_sink = sink;
}

}  // namespace pc
