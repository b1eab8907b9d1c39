/*
 * Draws the diagnostics findings straight into text-mode video memory and lets the player scroll
 * through them. FindingLines wraps each finding into 80-column screen lines, and ShowFindings
 * paints a title row, a 23-row window onto those lines and a row of keys, then loops on keys. The
 * loop ends on Enter or Esc; either way the whole screen is blanked and the cursor shape restored
 * before it answers.
 */
#include "diagscreen.h"

#include <algorithm>

#include "adventure.h"
#include "pc/machine.h"

namespace rt {

namespace {

constexpr int kCols = 80;
constexpr int kListTop = 1, kListRows = 23;  // row 0 title, row 24 keys
constexpr uint8_t kTitleAttr = 0x1F, kListAttr = 0x07, kKeysAttr = 0x70;

void PutRow(int row, const std::string& text, uint8_t attr) {
  uint8_t* cells = pc::TextMemory();
  for (int c = 0; c < kCols; ++c) {
    // Each cell is two bytes, the character and then its attribute; the row past the text is
    // blanked so a longer earlier row leaves nothing behind.
    cells[(row * kCols + c) * 2] = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
    cells[(row * kCols + c) * 2 + 1] = attr;
  }
}

}  // namespace

std::vector<std::string> FindingLines(const std::vector<std::string>& findings) {
  std::vector<std::string> out;
  for (const std::string& f : findings) {
    std::string rest = f;
    bool first = true;
    do {
      const size_t room = first ? kCols : kCols - 2;
      // Cuts at the last blank within room; a piece with no blank there, or with its only blank at
      // the start, is cut hard at room columns.
      size_t cut = rest.size() <= room ? rest.size() : rest.rfind(' ', room);
      if (cut == std::string::npos || cut == 0) cut = std::min(room, rest.size());
      out.push_back((first ? "" : "  ") + rest.substr(0, cut));
      rest = rest.substr(cut);
      // The blank the cut fell on is dropped, so a continuation begins with the two-blank indent
      // only. Example: a 100-character finding whose only blank is at 75 gives a 75-character line
      // and a 24-character continuation.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      first = false;
    } while (!rest.empty());
  }
  return out;
}

bool ShowFindings(const std::vector<std::string>& findings, bool playable) {
  std::vector<std::string> lines = FindingLines(findings);
  if (lines.empty()) lines.push_back(Cp("No se ha encontrado nada que revisar."));
  const int count = static_cast<int>(findings.size());
  const std::string title =
      Cp(" Diagnóstico de la aventura: ") +
      (findings.empty() ? std::string("nada que revisar")
                        : std::to_string(count) + (count == 1 ? Cp(" aviso") : Cp(" avisos")));
  const std::string keys = playable ? Cp(" \x18\x19 RePág AvPág Inicio Fin: recorrer   Intro: jugar   Esc: salir")
                                    : Cp(" \x18\x19 RePág AvPág Inicio Fin: recorrer   Intro o Esc: salir");
  // The highest first row that still fills the window; 0 when every line fits. Example: 30 lines
  // give 7.
  const int last_top = std::max(0, static_cast<int>(lines.size()) - kListRows);
  int top = 0;
  pc::SetCursorType(0x2000);  // no cursor on a list
  for (;;) {
    std::string where = lines.size() > kListRows ? "  (" + std::to_string(top + 1) + "-" +
                                                       std::to_string(std::min<int>(top + kListRows, lines.size())) +
                                                       " de " + std::to_string(lines.size()) + ")"
                                                 : "";
    PutRow(0, title + where, kTitleAttr);
    for (int r = 0; r < kListRows; ++r) {
      size_t i = static_cast<size_t>(top + r);
      PutRow(kListTop + r, i < lines.size() ? lines[i] : std::string(), kListAttr);
    }
    PutRow(kListTop + kListRows, keys, kKeysAttr);
    const uint16_t key = pc::ReadKey();
    const uint8_t ch = key & 0xFF, scan = key >> 8;
    // Esc leaves at once; Enter plays only when the database loaded, and otherwise leaves too.
    if (ch == 27) break;
    if (ch == 13) {
      if (playable) {
        for (int r = 0; r < pc::kTextRows; ++r) PutRow(r, "", 0x07);
        pc::SetCursorType(0x0607);
        return true;
      }
      break;
    }
    // Extended keys arrive with character 0 or 0xE0 and are told apart by their scan code; any
    // other key only redraws.
    if (ch == 0 || ch == 0xE0) {
      switch (scan) {
        case 0x48: --top; break;              // up
        case 0x50: ++top; break;              // down
        case 0x49: top -= kListRows; break;   // page up
        case 0x51: top += kListRows; break;   // page down
        case 0x47: top = 0; break;            // home
        case 0x4F: top = last_top; break;     // end
        default: break;
      }
      // Clamping after every move keeps top within 0 to last_top, whichever key moved it.
      top = std::clamp(top, 0, last_top);
    }
  }
  for (int r = 0; r < pc::kTextRows; ++r) PutRow(r, "", 0x07);
  pc::SetCursorType(0x0607);
  return false;
}

}  // namespace rt
