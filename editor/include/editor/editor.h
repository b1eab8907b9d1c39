// EDVXR: the line-oriented source editor. One file per run, lines of fixed
// width, a whole-window redraw after every key.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "editor/position.h"

namespace edvxr {

constexpr int kLineWidth = 269;    // columns 1-269 of every line buffer
constexpr int kLoadedWidth = 267;  // what loading keeps of a longer line
constexpr int kMaxLines = 1500;
constexpr int kShownColumns = 75;
constexpr int kShownRows = 17;
constexpr int kLastShownColumn = 268;
constexpr int kWindowLeft = 3, kWindowTop = 4, kWindowRight = 78, kWindowBottom = 21;
constexpr int kSearchLength = 10;

using Line = std::array<uint8_t, kLineWidth>;  // [0] is column 1

enum class Colouring { kNone, kProcesses, kConstants, kDefinitions };

struct FileKind {
  Colouring colouring = Colouring::kNone;
  std::string title;  // CP850, at most 30 characters
};
// Reads the process name file of a process for its title.
FileKind ChooseFileKind(std::string_view name);

// Text attribute of each colouring state 0-7.
extern const std::array<uint8_t, 8> kStateColours;
// The colouring state after `c`, from `state`.
int NextState(Colouring mode, int state, uint8_t c);

// One undoable change: cells of one line, or a whole line inserted or removed.
// Changes of one step (a typed run, a deleted run, a paste...) share a group;
// Ctrl+Z and Ctrl+Y take a whole group.
struct Change {
  enum Kind : uint8_t { kCells, kInsertLine, kDeleteLine } kind = kCells;
  uint32_t group = 0;
  uint16_t line = 1;
  uint16_t column = 1;  // first changed column (kCells)
  std::string before;   // kCells: the old cells; kDeleteLine: the removed line
  std::string after;    // kCells: the new cells
  Position view_before, view_after;
};

struct LoadReport {
  int error = 0;                // DOS error of opening or reading; 2 = no such file
  int lines_read = 0;           // lines the file holds
  std::vector<int> long_lines;  // lines over 267 characters (line numbers)
  bool after_end_mark = false;  // bytes follow the Ctrl-Z that ends a text file
  // A UTF-8 file's first character with no code page 850 form; the lines
  // before it are loaded.
  int bad_line = 0, bad_column = 0;
  bool Cut() const {
    return lines_read > kMaxLines || !long_lines.empty() || after_end_mark || bad_line != 0 ||
           (error != 0 && error != 2);
  }
};

struct Editor {
  std::vector<Line> lines;  // never empty once loaded
  Position view;            // cursor column and line, top, scroll
  bool insert = true;
  bool modified = false;
  bool cut = false;  // the text in memory lacks part of the file
  std::string search;  // the previous search text
  Colouring colouring = Colouring::kNone;
  std::string name;  // as on the command line, at most 30 characters
  // Read from UTF-8 (with its byte order mark or not); saved the same way.
  bool utf8 = false;
  bool byte_order_mark = false;
  std::vector<Change> undo, redo;
  // Undo grouping. The key loop says when the key came (the machine's clock)
  // and whether it was already waiting behind the previous one (a paste, a
  // typed-ahead burst): such a key joins the open step whatever it does.
  uint32_t key_tick = 0;
  bool burst = false;
  enum class Run : uint8_t { kNone, kTyping, kBackspace, kDelete, kLines } run = Run::kNone;
  uint32_t group = 0;        // the open step, 0 when the next change starts one
  uint32_t groups = 0;       // the last group number given
  uint32_t change_tick = 0;  // when the open step last changed

  int LineCount() const { return static_cast<int>(lines.size()); }
  Line& CurrentLine() { return lines[view.line - 1]; }
  const Line& CurrentLine() const { return lines[view.line - 1]; }
};

// ---- text (text.cpp) ----
Line BlankLine();
// Column of the last non-blank character, 0 for a blank line.
int LastNonBlank(const Line& line);
LoadReport LoadText(Editor& editor, std::string_view name);
// The lines with trailing spaces removed, each followed by CR LF.
std::string SavedBytes(const Editor& editor);
// Writes the whole text through a staged file: all of it or nothing.
int SaveText(const Editor& editor);
// A position valid for the text: cursor on an existing line and column,
// and shown in the window.
void ClampView(Editor& editor);

// ---- keys (keys.cpp) ----
enum class KeyResult { kHandled, kIgnored, kBeep };
// Movement and editing keys (no searches, help or exits). `key` as the BIOS
// gives it: scan << 8 | character.
KeyResult EditKey(Editor& editor, uint16_t key);
// Each takes back (or does again) one step: all the changes of a group.
bool Undo(Editor& editor);
bool Redo(Editor& editor);
constexpr size_t kUndoLimit = 10000;  // changes; the oldest tenth goes when full
// A pause this long (about a second) ends a typed run at the next word
// boundary, and a deleted run at once.
constexpr uint32_t kPauseTicks = 18;
// Closes the open step: a movement, a search or help between two edits.
void EndStep(Editor& editor);
// The topic Ctrl+F1 asks help for.
std::string WordAtCursor(const Editor& editor);

// ---- searching (search.cpp) ----
// True when found (the cursor moved); `text` is the answer (may be empty).
bool SearchText(Editor& editor, std::string_view text, bool forwards);
// Case folding of the search: A-Z, Ñ and Ç.
uint8_t FoldSearch(uint8_t c);
// The prompt box and field; returns the typed text (may be empty).
std::string ReadSearchText();
void Search(Editor& editor, bool forwards);

// ---- screen (screen.cpp) ----
void DrawTitle(std::string_view title);
void DrawScreen(const Editor& editor);
void EditorBeep();
// A red box with up to three lines over the text window until a key;
// returns the key. The screen under it comes back.
uint16_t NoticeBox(const std::vector<std::string>& lines);

// ---- the run (run.cpp) ----
enum class Leave { kStay, kSave, kDiscard };
struct RunResult {
  Leave leave = Leave::kDiscard;
  uint16_t put_back = 0;  // scan << 8 of the key handed back, 0 for none
};
// Start-up with the command line's words; returns the exit code (always 0).
int RunEditor(const std::vector<std::string>& words);
// The key loop until a key ends the run (the text is saved then, when asked).
RunResult KeyLoop(Editor& editor);
std::vector<std::string> BannerLines();

}  // namespace edvxr
