#include "pc/plain.h"

#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>

#include "host/host.h"
#include "machine_state.h"
#include "pc/cp850.h"
#include "pc/out.h"

namespace pc::plain {
namespace {

constexpr int kColumns = 80, kRows = 25;
// A UTF-8 character takes at most 4 bytes: keeping that many per character
// kept is enough to decode a cut line's first max_chars characters.
constexpr size_t kBytesPerChar = 4;

bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0';
}

// Box-drawing and block characters as a screen reader or a braille line
// can take them: the lines as ASCII, the shades and blocks as blanks.
char BoxAsAscii(uint8_t c) {
  if (c >= 0xB0 && c <= 0xB2) return ' ';
  if (c >= 0xDB && c <= 0xDF) return ' ';
  switch (c) {
    case 0xB3: case 0xBA: return '|';
    case 0xC4: case 0xCD: return '-';
    case 0xB4: case 0xB9: case 0xBB: case 0xBC: case 0xBF: case 0xC0: case 0xC1: case 0xC2:
    case 0xC3: case 0xC5: case 0xC8: case 0xC9: case 0xCA: case 0xCB: case 0xCC: case 0xCE:
    case 0xD9: case 0xDA:
      return '+';
    default:
      return 0;
  }
}

uint32_t CodePointOf(uint8_t c) {
  const auto* s = reinterpret_cast<const unsigned char*>(cp850::ToUtf8(c));
  size_t n = std::strlen(reinterpret_cast<const char*>(s));
  if (n == 1) return s[0];
  if (n == 2) return (s[0] & 0x1Fu) << 6 | (s[1] & 0x3Fu);
  if (n == 3) return (s[0] & 0x0Fu) << 12 | (s[1] & 0x3Fu) << 6 | (s[2] & 0x3Fu);
  return '?';
}

std::string Decode(std::string_view bytes, Charset charset) {
  std::string utf8;
  if (charset == Charset::kLatin1) {
    for (char ch : bytes) {
      auto b = static_cast<uint8_t>(ch);
      if (b < 0x80) {
        utf8 += ch;
      } else {
        utf8 += static_cast<char>(0xC0 | b >> 6);
        utf8 += static_cast<char>(0x80 | (b & 0x3F));
      }
    }
    bytes = utf8;
  }
  std::string out;
  cp850::FromUtf8(bytes, &out, '?');
  // A line is text: no byte of it may act on a terminal or end a DOS text.
  for (char& ch : out) {
    auto b = static_cast<uint8_t>(ch);
    if (b < 0x20 || b == 0x7F) ch = ' ';
  }
  return out;
}

}  // namespace

Screen ScreenFor() {
  // Whether PreferWindow or VXKIT_FRONTEND chose the window.
  auto WindowChosen = [] {
    const char* frontend = std::getenv("VXKIT_FRONTEND");
    return internal::WindowPreferred() || (frontend != nullptr && std::strcmp(frontend, "window") == 0);
  };
  if (Set(internal::kMachineVariable)) return Screen::kInherited;
  if (host::HasOwnDisplay()) return Screen::kOwn;
  if (WindowChosen() && (Set("DISPLAY") || Set("WAYLAND_DISPLAY"))) return Screen::kOwn;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return Screen::kNone;
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0) return Screen::kNone;
  // A terminal that does not know its size (a serial line, a bare pty) or
  // is too small would show only a request to grow: plain text reads on it.
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col < kColumns || ws.ws_row < kRows) return Screen::kNone;
  return Screen::kOwn;
}

Charset LocaleCharset() {
  static const Charset charset = [] {
    // Only the character type is taken from the locale: nothing else of the
    // kit may change with it.
    const char* name = std::setlocale(LC_CTYPE, "");
    Charset c = Charset::kUtf8;
    if (name != nullptr) {
      std::string set = nl_langinfo(CODESET);
      for (char& ch : set) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (set == "ISO-8859-1" || set == "ISO-8859-15" || set == "ISO8859-1" || set == "ISO8859-15")
        c = Charset::kLatin1;
    }
    std::setlocale(LC_CTYPE, "C");
    return c;
  }();
  return charset;
}

void LineSplitter::Feed(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (bytes[i] == '\n') {
      Finish();
      continue;
    }
    if (pending_.size() < max_chars_ * kBytesPerChar + kBytesPerChar) {
      pending_.push_back(static_cast<char>(bytes[i]));
    } else {
      dropped_ = true;
    }
  }
}

void LineSplitter::End() {
  if (!pending_.empty() || dropped_) Finish();
}

void LineSplitter::Finish() {
  if (!dropped_ && !pending_.empty() && pending_.back() == '\r') pending_.pop_back();
  Line line{Decode(pending_, charset_), dropped_};
  if (line.text.size() > max_chars_) {
    line.text.resize(max_chars_);
    line.cut = true;
  }
  ready_.push_back(std::move(line));
  pending_.clear();
  dropped_ = false;
}

bool LineSplitter::Next(std::string* line, bool* cut) {
  if (ready_.empty()) return false;
  *line = std::move(ready_.front().text);
  if (cut != nullptr) *cut = ready_.front().cut;
  ready_.pop_front();
  return true;
}

bool InputIsTerminal() { return isatty(STDIN_FILENO) != 0; }

bool ReadLine(std::string* cp850, size_t max_chars, bool* cut) {
  static LineSplitter splitter(max_chars, LocaleCharset());
  static bool ended = false;
  while (!splitter.Next(cp850, cut)) {
    if (ended) return false;
    uint8_t buffer[4096];
    ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ended = true;
      splitter.End();
      continue;
    }
    splitter.Feed(buffer, static_cast<size_t>(n));
  }
  return true;
}

std::string Encode(std::string_view cp850, Charset charset) {
  std::string out;
  out.reserve(cp850.size());
  for (char ch : cp850) {
    auto b = static_cast<uint8_t>(ch);
    if (b == '\n') {
      out += '\n';
    } else if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else if (char a = BoxAsAscii(b); a != 0) {
      out += a;
    } else if (b < 0x80) {
      out += ch;
    } else if (charset == Charset::kUtf8) {
      out += cp850::ToUtf8(b);
    } else {
      uint32_t cp = CodePointOf(b);
      out += cp <= 0xFF ? static_cast<char>(cp) : '?';
    }
  }
  return out;
}

void Write(std::string_view cp850) {
  FlushOut();
  std::string bytes = Encode(cp850, LocaleCharset());
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;  // the reader went away: nothing left to tell
    done += static_cast<size_t>(w);
  }
}

}  // namespace pc::plain
