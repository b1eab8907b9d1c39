/*
 * Runs the full-screen adapter picker. An existing SVGA.CFG, if present, sets the starting row.
 * The screen is drawn straight into text memory, and the up and down arrows move one row at a
 * time. Enter stores the row, deleting the file for row 0, and Esc leaves without storing. Both
 * restore the cursor and clear the screen, but a failed store shows its message and returns at
 * once. CfgPath decides on each call whether the file lives under ADV or in the current directory.
 */
#include "vidsel.h"

#include <string>
#include <string_view>
#include <vector>

#include "adapters.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "svga_cfg.h"

namespace svga {
namespace {

constexpr uint8_t kBarAttr = 0x1F;
constexpr uint8_t kListAttr = 0x07;
constexpr int kListRow = 10;
constexpr int kMessageRow = 12;
constexpr uint8_t kDownArrow = 25;
constexpr uint8_t kUpArrow = 24;
constexpr uint8_t kScanUp = 0x48;
constexpr uint8_t kScanDown = 0x50;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint16_t kHiddenCursor = 0x2000;
constexpr uint16_t kColourCursor = 0x0607;
constexpr uint16_t kMonoCursor = 0x0B0C;
constexpr std::string_view kDiskMessage = "Disco protegido o lleno. No se grab\xA2 la configuraci\xA2n.";

// Rows and columns are 1-based and callers keep them in range. Each cell is a character byte
// followed by its attribute byte, so with 80 columns, row 2 column 1 is at byte offset 160.
void Put(int row, int column, uint8_t ch, uint8_t attr) {
  uint8_t* cell = pc::TextMemory() + ((row - 1) * pc::kTextColumns + (column - 1)) * 2;
  cell[0] = ch;
  cell[1] = attr;
}

void FillRow(int row, uint8_t attr) {
  for (int c = 1; c <= pc::kTextColumns; ++c) Put(row, c, ' ', attr);
}

// A text of length n starts at column 40 - n div 2.
void Centred(int row, std::string_view text, uint8_t attr) {
  // A 20-character text starts at column 30 and ends at 49. Columns outside the screen are
  // skipped, so a long text is clipped rather than wrapped.
  int column = 40 - static_cast<int>(text.size()) / 2;
  for (char ch : text) {
    if (column >= 1 && column <= pc::kTextColumns) Put(row, column, static_cast<uint8_t>(ch), attr);
    ++column;
  }
}

// The arrows show which ways still have rows: no down arrow on the last row and no up arrow on row
// 0.
void DrawList(int row) {
  FillRow(kListRow, kListAttr);
  int last = static_cast<int>(Adapters().size()) - 1;
  if (row != last) Put(kListRow, 1, kDownArrow, kListAttr);
  if (row != 0) Put(kListRow, pc::kTextColumns, kUpArrow, kListAttr);
  const Adapter& a = Adapters()[row];
  Centred(kListRow, std::string(a.name) + " [" + std::string(a.identifier) + "]", kListAttr);
}

void DrawScreen(int row) {
  for (int r = 1; r <= pc::kTextRows; ++r) FillRow(r, kListAttr);
  pc::SetCursorType(kHiddenCursor);
  FillRow(1, kBarAttr);
  Centred(1, "CONFIGURACION SVGA", kBarAttr);
  FillRow(pc::kTextRows, kBarAttr);
  Centred(pc::kTextRows, "Use cursor arriba y cursor abajo para seleccionar su SVGA.", kBarAttr);
  DrawList(row);
}

// BIOS video mode 7 is the monochrome text mode, whose cursor uses different scan lines.
void RestoreCursor() { pc::SetCursorType(pc::VideoMode() == 7 ? kMonoCursor : kColourCursor); }

// The row a present SVGA.CFG selects; no file or an unreadable one is row 0.
int StartRow() {
  std::vector<uint8_t> bytes;
  if (pc::dos::ReadFile(CfgPath(), &bytes) != pc::dos::kOk) return 0;
  Choice choice;
  if (!ReadCfg(bytes, &choice)) return 0;
  return RowOfChoice(choice.mode, choice.function, choice.row);
}

// Row 0 is the default, kept as no file: a file that is already gone is
// what was asked for.
bool Store(int row) {
  // Deleting keeps "no file" as the only form of the default, which is also how StartRow reads a
  // missing file.
  if (row == 0) {
    int error = pc::dos::Delete(CfgPath());
    return error == pc::dos::kOk || error == pc::dos::kFileNotFound;
  }
  const Adapter& a = Adapters()[row];
  return pc::dos::ReplaceFile(CfgPath(), CfgBytes(a.mode, a.function, row)) == pc::dos::kOk;
}

}  // namespace

std::string CfgPath() {
  uint8_t attributes = 0;
  // Checked on every call, so the path follows the directory current at that moment.
  if (pc::dos::GetAttributes(kProjectAdv, &attributes) == pc::dos::kOk && (attributes & pc::dos::kDirectory))
    return std::string(kProjectAdv) + "\\" + std::string(kCfgName);
  return std::string(kCfgName);
}

std::string StoredMessage(int row) {
  std::string shown = CfgPath();
  for (char& c : shown)
    if (c == '\\') c = '/';
  if (row == 0) return "Configuraci\xA2n por defecto (VESA 640x400): sin " + shown + ".";
  const Adapter& a = Adapters()[row];
  // Rows with an empty name, the two VESA rows, show only the bracketed identifier.
  std::string name = std::string(a.name).empty() ? "" : std::string(a.name) + " ";
  return "Configuraci\xA2n grabada en " + shown + ": " + name + "[" + std::string(a.identifier) + "].";
}

int RunVidsel() {
  int row = StartRow();
  bool told = false;
  int last = static_cast<int>(Adapters().size()) - 1;
  DrawScreen(row);
  for (;;) {
    uint16_t key = pc::ReadKey();
    uint8_t ch = key & 0xFF, scan = key >> 8;
    if (ch == kEsc) break;
    if (ch == kEnter) {
      if (Store(row)) {
        // The message is kept only when the file sits under ADV, that is, when the path differs
        // from the bare file name.
        told = CfgPath() != kCfgName;
        break;
      }
      // The screen stays as it is, and the author reads why before it goes.
      RestoreCursor();
      pc::console::Window(1, 1, pc::kTextColumns, pc::kTextRows);
      pc::console::TextAttr(kListAttr);
      pc::console::GotoXY(1, kMessageRow);
      pc::OutLine(kDiskMessage);
      pc::FlushOut();
      pc::ReadKey();
      return kExitNotSaved;
    }
    // Extended keys arrive with character byte 0 or 0xE0 and the scan code in the high byte. The
    // bounds tests stop movement at either end instead of wrapping.
    bool extended = ch == 0 || ch == 0xE0;
    if (extended && scan == kScanUp && row > 0) --row;
    if (extended && scan == kScanDown && row < last) ++row;
    // The list line is redrawn after every key, even an ignored one.
    DrawList(row);
  }
  // Restoring the cursor and the full window before clearing leaves the terminal usable as a
  // normal console afterwards.
  RestoreCursor();
  pc::console::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  pc::console::TextAttr(kListAttr);
  pc::console::ClrScr();
  if (told) pc::OutLine(StoredMessage(row));
  return kExitSaved;
}

}  // namespace svga
