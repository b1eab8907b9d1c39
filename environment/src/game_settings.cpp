/*
 * Reads and writes a project's small key=value settings text, which holds its title and short name
 * and keeps every other line as it was. Decoding splits the bytes into lines and strips a trailing
 * CR from each. It takes the first usable TITULO and NOMBRE values, keeps all other lines in
 * order, and fills any gap from the directory name. Encoding writes the kept lines first and then
 * both keys, each line ending in CRLF. Load and Save wrap these two around a single file read or
 * replace.
 */
#include "environment/game_settings.h"

#include "pc/dos.h"

namespace vxr {
namespace {

// Keys are matched after Upper(Trim(...)), so a line such as "titulo = X" also sets the title.
constexpr char kTitleKey[] = "TITULO";
constexpr char kNameKey[] = "NOMBRE";

// The letter an accented CP850 letter is written with in a file name.
char PlainLetter(uint8_t c) {
  switch (c) {
    case 0xA0: case 0x85: case 0x83: case 0x84: case 0xB5: case 0xB7: case 0xB6: case 0x8E: return 'a';
    case 0x82: case 0x8A: case 0x88: case 0x89: case 0x90: case 0xD4: case 0xD2: case 0xD3: return 'e';
    case 0xA1: case 0x8D: case 0x8C: case 0x8B: case 0xD6: case 0xDE: case 0xD7: case 0xD8: return 'i';
    case 0xA2: case 0x95: case 0x93: case 0x94: case 0xE0: case 0xE3: case 0xE2: case 0x99: return 'o';
    case 0xA3: case 0x97: case 0x96: case 0x81: case 0xE9: case 0xEB: case 0xEA: case 0x9A: return 'u';
    case 0xA4: case 0xA5: return 'n';
    case 0x87: case 0x80: return 'c';
    default: return 0;
  }
}

// Only spaces are trimmed, not tabs. An all-space or empty input gives an empty string, because
// find_first_not_of returns npos.
std::string Trim(std::string_view s) {
  size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string_view::npos ? std::string() : std::string(s.substr(a, b - a + 1));
}

// Only ASCII a to z are raised; CP850 bytes above 0x7F pass through unchanged.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

}  // namespace

// Control bytes and 0x7F become spaces before trimming. After a cut to kTitleChars the result is
// trimmed again, so a cut that lands on a space leaves no trailing blank.
std::string CleanTitle(std::string_view cp850) {
  std::string out;
  for (char c : cp850) {
    auto b = static_cast<uint8_t>(c);
    out += b < 0x20 || b == 0x7F ? ' ' : c;
  }
  out = Trim(out);
  if (out.size() > kTitleChars) out = Trim(out.substr(0, kTitleChars));
  return out;
}

// Upper case is lowered, accented letters become plain, and space or '.' becomes '-'; any other
// byte is dropped. Example: " Mi Aventura.II" gives "mi-aventura-ii", since the leading '-' is
// skipped and the '.' becomes '-'.
std::string ShortNameFrom(std::string_view cp850) {
  std::string out;
  for (char ch : cp850) {
    auto c = static_cast<uint8_t>(ch);
    char letter = 0;
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-') letter = static_cast<char>(c);
    else if (c >= 'A' && c <= 'Z') letter = static_cast<char>(c + 32);
    else if (char p = PlainLetter(c); p != 0) letter = p;
    else if (c == ' ' || c == '.') letter = '-';
    if (letter == 0) continue;
    if (out.empty() && (letter == '-' || letter == '_')) continue;  // never looks like an option or hidden
    // Runs of '-' collapse to one. Runs of '_' are kept.
    if (letter == '-' && !out.empty() && out.back() == '-') continue;
    out += letter;
  }
  // The cut comes before the trailing strip, so a cut ending in '-' or '_' still loses it.
  if (out.size() > kShortNameChars) out.resize(kShortNameChars);
  while (!out.empty() && (out.back() == '-' || out.back() == '_')) out.pop_back();
  return out.empty() ? "aventura" : out;
}

GameSettings DecodeGameSettings(const std::vector<uint8_t>& bytes, std::string_view directory_name) {
  GameSettings s;
  std::string line;
  auto take = [&] {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t eq = line.find('=');
    // A line without '=' gets an empty key, which matches neither key name, so the line is kept in
    // other_lines.
    std::string key = eq == std::string::npos ? "" : Upper(Trim(line.substr(0, eq)));
    // A repeated key after a value has been taken falls into no branch and is dropped. A TITULO
    // that cleans to empty leaves the title unset, so a later TITULO can still set it.
    if (key == kTitleKey && s.title.empty()) {
      s.title = CleanTitle(line.substr(eq + 1));
    } else if (key == kNameKey && s.short_name.empty()) {
      // A blank NOMBRE is ignored, leaving the slot for a later NOMBRE line.
      std::string value = Trim(line.substr(eq + 1));
      if (!value.empty()) s.short_name = ShortNameFrom(value);
    } else if (key != kTitleKey && key != kNameKey) {
      s.other_lines.push_back(line);
    }
    line.clear();
  };
  for (uint8_t b : bytes) {
    // A 0x1A byte ends the text; nothing after it is read, not even the rest of the current line's
    // newline.
    if (b == 0x1A) break;
    if (b == '\n') {
      take();
    } else {
      line += static_cast<char>(b);
    }
  }
  // A last line with no newline is still taken.
  if (!line.empty()) take();
  while (!s.other_lines.empty() && s.other_lines.back().empty()) s.other_lines.pop_back();
  // The fallbacks apply in order: first the directory name, then the fixed "Aventura" if the name
  // cleans to nothing.
  if (s.title.empty()) s.title = CleanTitle(directory_name);
  if (s.title.empty()) s.title = "Aventura";
  if (s.short_name.empty()) s.short_name = ShortNameFrom(directory_name);
  return s;
}

// The two keys always go last, and their values are cleaned again on the way out.
std::vector<uint8_t> EncodeGameSettings(const GameSettings& settings) {
  std::string text;
  bool commented = false;
  // The header comment is added only when no kept line starts with ';'. Because the header's own
  // lines are kept on the next decode, saving again does not stack headers.
  for (const std::string& l : settings.other_lines) commented = commented || (!l.empty() && l[0] == ';');
  if (!commented)
    text += "; El juego de este proyecto: su t\xA1tulo y su nombre corto (programa,\r\n"
            "; carpeta y partidas guardadas del juego publicado: Utilidades, Publicar)\r\n";
  for (const std::string& l : settings.other_lines) text += l + "\r\n";
  text += std::string(kTitleKey) + "=" + CleanTitle(settings.title) + "\r\n";
  text += std::string(kNameKey) + "=" + ShortNameFrom(settings.short_name) + "\r\n";
  return {text.begin(), text.end()};
}

GameSettings LoadGameSettings(std::string_view file, std::string_view directory_name) {
  std::vector<uint8_t> bytes;
  // A failed read decodes as empty bytes, so every value comes from the directory name.
  if (pc::dos::ReadFile(file, &bytes, 64 * 1024) != pc::dos::kOk) bytes.clear();
  return DecodeGameSettings(bytes, directory_name);
}

// Returns ReplaceFile's result code unchanged.
int SaveGameSettings(std::string_view file, const GameSettings& settings) {
  return pc::dos::ReplaceFile(file, EncodeGameSettings(settings));
}

}  // namespace vxr
