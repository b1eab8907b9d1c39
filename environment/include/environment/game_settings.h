// The project's game: its title and short name, kept in JUEGO.CFG in the
// project (CP850 text, CR LF lines) and used by a published game (its
// folder, program and save folder are the short name, its window shows the
// title), and by the window of a run in the project.
//
//   ; comment lines and any other lines are kept as they are
//   TITULO=La casa del jardín
//   NOMBRE=casa
//
// A missing file or field takes its default from the project directory's
// name; VXR.CFG keeps its 191 bytes as the environment always wrote them.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vxr {

constexpr char kGameSettingsFile[] = "JUEGO.CFG";
constexpr size_t kTitleChars = 60;
constexpr size_t kShortNameChars = 32;

struct GameSettings {
  std::string title;       // CP850, at most kTitleChars, no control characters
  std::string short_name;  // a-z 0-9 - _, starting with a letter or a digit
  std::vector<std::string> other_lines;  // kept when written back
};

// A title as stored: control characters as blanks, blanks at the ends
// dropped, cut to kTitleChars.
std::string CleanTitle(std::string_view cp850);
// Any text as a short name: accents dropped, lower case, blanks as '-',
// other characters dropped, cut to kShortNameChars; "aventura" when nothing
// is left.
std::string ShortNameFrom(std::string_view cp850);

GameSettings DecodeGameSettings(const std::vector<uint8_t>& bytes, std::string_view directory_name);
std::vector<uint8_t> EncodeGameSettings(const GameSettings& settings);
// From the file (DOS name) or the defaults; `directory_name` gives them.
GameSettings LoadGameSettings(std::string_view file, std::string_view directory_name);
int SaveGameSettings(std::string_view file, const GameSettings& settings);

}  // namespace vxr
