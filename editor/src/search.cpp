/*
 * Finds text in the editor. Search reads the text to look for in a boxed field and keeps it in the
 * editor as the last search. SearchText then moves the view to the nearest following or preceding
 * line that holds it. Matching ignores case through FoldSearch, applied to both sides. The search
 * starts on the line after or before the cursor's own line, so a match on that line is never
 * found.
 */
#include <algorithm>

#include "editor/editor.h"
#include "pc/machine.h"
#include "toolkit/screen.h"

namespace edvxr {
namespace {

constexpr int kBoxColumn = kWindowLeft + 32;  // column 33, row 8 of the text window
constexpr int kBoxRow = kWindowTop + 7;
// These are absolute screen coordinates, unlike the box's, which follow the text window.
constexpr int kFieldColumn = 37, kFieldRow = 13, kFieldWidth = 12;
constexpr uint8_t kBoxAttr = 0x70, kFieldCursorAttr = 0x71;

void PutCells(int column, int row, std::string_view text, uint8_t attr) {
  uint8_t* cell = pc::TextMemory() + ((row - 1) * pc::kTextColumns + (column - 1)) * 2;
  for (char c : text) {
    *cell++ = static_cast<uint8_t>(c);
    *cell++ = attr;
  }
}

void DrawPromptBox() {
  static const char* const kRows[] = {
      "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF",
      "\xB3 Teclee Texto: \xB3",
      "\xB3               \xB3",
      "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
  };
  for (int i = 0; i < 4; ++i) PutCells(kBoxColumn, kBoxRow + i, kRows[i], kBoxAttr);
  // Full-block cells to the right of and beneath the box offset it by one cell.
  for (int i = 1; i < 4; ++i) PutCells(kBoxColumn + 17, kBoxRow + i, "\xDB\xDB", kBoxAttr);
  PutCells(kBoxColumn + 1, kBoxRow + 4, std::string(18, '\xDB'), kBoxAttr);
}

void DrawField(const std::string& text, size_t cursor) {
  std::string shown = text;
  shown.resize(kFieldWidth, ' ');
  PutCells(kFieldColumn, kFieldRow, shown, kBoxAttr);
  // The cell under the cursor is redrawn in kFieldCursorAttr; the cursor never passes the trailing
  // space, so substr always has a character to show.
  PutCells(kFieldColumn + static_cast<int>(cursor), kFieldRow, shown.substr(cursor, 1), kFieldCursorAttr);
}

// The caller keeps the start column low enough for every folded byte to fall inside the line.
bool MatchesAt(const Line& line, int column, std::string_view folded) {
  for (size_t i = 0; i < folded.size(); ++i)
    if (FoldSearch(line[column - 1 + i]) != static_cast<uint8_t>(folded[i])) return false;
  return true;
}

}  // namespace

uint8_t FoldSearch(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 32);
  if (c == 0xA5) return 0xA4;  // Ñ
  if (c == 0x80) return 0x87;  // Ç
  return c;
}

bool SearchText(Editor& e, std::string_view text, bool forwards) {
  // Empty text, or text longer than a line, can never match.
  if (text.empty() || text.size() > static_cast<size_t>(kLineWidth)) return false;
  std::string folded;
  for (char c : text) folded.push_back(static_cast<char>(FoldSearch(static_cast<uint8_t>(c))));
  // This is the rightmost column a match can start at: a 3-character text can start at most at
  // kLineWidth - 2.
  int last_column = kLineWidth + 1 - static_cast<int>(folded.size());
  int step = forwards ? 1 : -1;
  for (int n = e.view.line + step; n >= 1 && n <= e.LineCount(); n += step) {
    const Line& line = e.lines[n - 1];
    for (int k = 0; k < last_column; ++k) {
      // A backward search scans each line from its right end, so the rightmost match on that line
      // is taken first.
      int column = forwards ? 1 + k : last_column - k;
      if (!MatchesAt(line, column, folded)) continue;
      Position& v = e.view;
      v.line = static_cast<uint16_t>(n);
      v.column = static_cast<uint16_t>(column);
      // The scroll changes only when the match is left of the view or 65 or more columns into it.
      // For example, a match at column 120 with scroll 1 sets scroll to 82.
      if (v.column < v.scroll) v.scroll = v.column;
      if (v.column - v.scroll >= 65) v.scroll = static_cast<uint16_t>(v.column - 38);
      // The match's line goes 8 rows below the top when there are enough lines above it.
      v.top = static_cast<uint16_t>(std::max(1, n - 8));
      return true;
    }
  }
  return false;
}

// Keys are polled and the field is redrawn on every pass. Character 13 ends input and 8 erases
// left of the cursor. Scan 53h erases under the cursor, and 4Bh and 4Dh move it left and right.
// The trailing space is never erased or passed, and is dropped before returning.
std::string ReadSearchText() {
  DrawPromptBox();
  std::string text = " ";  // always ends in the space the cursor may stand on
  size_t cursor = 0;
  tk::PolledKey key;
  for (;;) {
    if (tk::PollKey(key)) {
      if (!key.extended) {
        if (key.character == 13) break;
        if (key.character == 8) {
          if (cursor > 0) text.erase(--cursor, 1);
        } else if (key.character >= 32 && text.size() < kSearchLength + 1) {
          text.insert(cursor++, 1, static_cast<char>(key.character));
        }
      } else if (key.scan == 0x53) {
        if (cursor + 1 < text.size()) text.erase(cursor, 1);
      } else if (key.scan == 0x4B) {
        if (cursor > 0) --cursor;
      } else if (key.scan == 0x4D) {
        if (cursor + 1 < text.size()) ++cursor;
      }
    }
    DrawField(text, cursor);
  }
  text.pop_back();
  return text;
}

void Search(Editor& e, bool forwards) {
  tk::CursorOff();
  std::string answer = ReadSearchText();
  // An empty answer keeps the previous search text, so Enter alone repeats the last search.
  if (!answer.empty()) e.search = answer;
  // The searching message is drawn before the search runs and stays until the next redraw.
  PutCells(kWindowLeft + 33, kWindowTop + 9, " Buscando ...", kBoxAttr);
  // Nothing to look for (no answer and no earlier search) is a search that
  // finds nothing.
  if (!SearchText(e, e.search, forwards)) EditorBeep();
}

}  // namespace edvxr
