// The process and macro lists, and new processes and macros from their
// templates.
#include <string>
#include <vector>

#include "environment/actions.h"
#include "pc/bytes.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"
#include "toolkit/text.h"

namespace vxr {
namespace {

namespace con = pc::console;
namespace dos = pc::dos;

// ListFiles stops after this many entries, even if more files match.
constexpr size_t kMaxEntries = 256;
constexpr int kListRows = 13;  // rows 7 to 19 inside the frame
constexpr uint8_t kScanUp = 0x48, kScanDown = 0x50;

struct ListEntry {
  std::string title;  // at most 10 characters
  std::string name;   // the file name up to its first '.', cut to 5
};

// These files have their own menu items and accelerators, so the lists leave them out.
bool HasOwnMenuItem(const std::string& file) {
  for (const char* own : {"R.VXR", "1.VXR", "2.VXR", "255.VXR", "I.VXR"})
    if (file == own) return true;
  return false;
}

// The title the compiler wrote for the process, or ten dashes.
std::string Title(const std::string& stem) {
  std::vector<uint8_t> bytes;
  // The title comes from the stem's .PN file next to the source.
  if (dos::ReadFile(stem + ".PN", &bytes) != dos::kOk) return std::string(10, '-');
  // The reader is limited to the file's first 11 bytes, or fewer when the file is shorter.
  pc::ByteReader reader(bytes.data(), std::min<size_t>(bytes.size(), 11));
  pc::PString<10> title;
  title.Read(reader);
  return title.str();
}

std::vector<ListEntry> ListFiles(std::string_view kind) {
  std::vector<ListEntry> entries;
  dos::FindData found;
  // Attribute mask 0x3F asks for every kind of entry; directories and volume labels are then
  // skipped below.
  for (int e = dos::FindFirst("*." + std::string(kind), 0x3F, &found);
       e == dos::kOk && entries.size() < kMaxEntries; e = dos::FindNext(&found)) {
    if ((found.attributes & (dos::kDirectory | dos::kVolumeLabel)) != 0) continue;
    if (HasOwnMenuItem(found.name)) continue;
    // The name is cut to 5 characters after the stem. Example: "ABCDEFG.VXR" reads its title from
    // "ABCDEFG.PN" and is listed as "ABCDE".
    std::string stem = found.name.substr(0, found.name.find('.'));
    entries.push_back({Title(stem), stem.substr(0, 5)});
  }
  return entries;
}

// Draws kListRows rows starting at entry top, with the selected entry in 0x2F. Rows past the end
// are blanked with 18 spaces, the width of 11 + 2 + 5.
void DrawList(const std::vector<ListEntry>& entries, int top, int selected) {
  for (int row = 0; row < kListRows; ++row) {
    int i = top + row;
    con::GotoXY(31, 7 + row);
    if (i < static_cast<int>(entries.size())) {
      con::TextAttr(i == selected ? 0x2F : 0x70);
      con::Write(tk::PadRight(entries[i].title, 11) + "  " + tk::PadRight(entries[i].name, 5));
    } else {
      con::TextAttr(0x70);
      con::Write(std::string(18, ' '));
    }
  }
}

// Shown as ShowBaseScreen, MessageBox, ShowBaseScreen.
void Tell(std::string_view message) {
  tk::ShowBaseScreen();
  tk::MessageBox(message);
  tk::ShowBaseScreen();
}

// Every line, the last included, ends in CR LF.
std::vector<uint8_t> Lines(std::initializer_list<std::string> lines) {
  std::vector<uint8_t> bytes;
  for (const std::string& line : lines) {
    bytes.insert(bytes.end(), line.begin(), line.end());
    bytes.push_back('\r');
    bytes.push_back('\n');
  }
  return bytes;
}

// Leaves the cursor at column 6 of row 6, inside the frame, where the caller's EditLine starts.
void DialogField(int width, std::string_view title) {
  con::TextAttr(0x70);
  tk::DrawFrame(5, 5, width, 3, tk::CurrentFrameStyle);
  con::GotoXY(6, 5);
  con::Write(title);
  con::GotoXY(6, 6);
}

}  // namespace

// Returns "##" with nothing drawn when there is nothing to list, "" when Esc ends it, and
// otherwise the listed name plus "." and the kind.
std::string ChooseFromList(std::string_view kind) {
  std::vector<ListEntry> entries = ListFiles(kind);
  if (entries.empty()) return "##";
  con::TextAttr(0x70);
  tk::DrawFrame(30, 6, 20, 15, tk::CurrentFrameStyle);
  con::GotoXY(35, 6);
  con::Write(kind == "VXR" ? " PROCESOS " : "\xC4 MACROS \xC4");
  int selected = 0, top = 0;
  const int last = static_cast<int>(entries.size()) - 1;
  tk::PolledKey key;
  for (;;) {
    DrawList(entries, top, selected);
    while (!tk::PollKey(key)) {
    }
    if (key.extended) {
      if (key.scan == kScanUp) {
        if (selected > 0) --selected;
        if (selected < top) top = selected;
      } else if (key.scan == kScanDown) {
        if (selected < last) ++selected;
        // Moving down past the last visible row scrolls by one. Example: with top 0, selected
        // going from 12 to 13 exceeds 0 + 12, so top becomes 1.
        if (selected > top + kListRows - 1) ++top;
      } else {
        tk::Beep();
      }
    }
    // Only Enter (13) and Esc (27) end the list. Any other key redraws, and any other extended key
    // also beeps.
    if (key.character == 13 || key.character == 27) break;
  }
  std::string result = key.character == 13 ? entries[selected].name + "." + std::string(kind) : "";
  tk::ShowBaseScreen();
  return result;
}

void ListAndEdit(std::string_view kind) {
  // "##" is the empty-list marker from ChooseFromList. An empty result means Esc, and nothing is
  // opened.
  std::string chosen = ChooseFromList(kind).substr(0, 12);
  if (chosen == "##") Tell("NO HAY MAS PROCESOS");
  else if (!chosen.empty()) EditFile(chosen);
}

// The typed text, not the number, names the file, so "007" creates "007.VXR".
void NewProcess() {
  DialogField(12, " PROCESO ");
  std::string text;
  tk::EditLine(text, 10);
  tk::NumberRead number = tk::ReadNumber(text);
  const int n = number.value & 0xFF;  // as the reservations were always tested
  if (!number.valid) {
    Tell("NUMERO DE PROCESO INCORRECTO");
    return;
  }
  // The reserved checks test the low byte before the range check. So 256 reports the answer-table
  // message, and 320 reports the input-process message.
  if (n == 0) {
    Tell("RESERVADO TABLA DE RESPUESTAS");
    return;
  }
  if (n == 64) {
    Tell("RESERVADO PROCESO DEL INPUT");
    return;
  }
  // The kit's processes are 1 to 255: a larger or negative number would make a
  // file the compiler and the lists take for another process.
  if (number.value < 1 || number.value > 255) {
    Tell("NUMERO DE PROCESO INCORRECTO");
    return;
  }
  const std::string file = text + ".VXR";
  if (dos::FileExists(file)) {
    Tell("PROCESO EXISTE");
    return;
  }
  // A process file that cannot be created is not reported.
  dos::ReplaceFile(file, Lines({"", "; PROCESO PARSER VXR 5.02", "", "\\PROC " + text, "",
                                "-* *", "NOTDONE", ""}));
  // The new file is only created; no editor is opened for it.
  tk::ShowBaseScreen();
}

void NewMacro() {
  DialogField(9, " MACRO ");
  std::string text;
  tk::EditLine(text, 7);
  tk::ShowBaseScreen();
  // Only the first 5 typed characters name the file, while the ";MACRO:" line keeps the full text.
  const std::string stem = text.substr(0, 5);
  const std::string file = stem + ".MAC";
  if (dos::FileExists(file)) {
    Tell("MACRO EXISTE");
    return;
  }
  // ".MAC" alone names no file DOS could make.
  int error = stem.empty() ? dos::kPathNotFound
                           : dos::ReplaceFile(file, Lines({"", "; MACRO PARSER VXR 5.02", "",
                                                           ";MACRO: " + text, "",
                                                           "LET 1 @1  ; Instrucci\xA2n in\xA3til "
                                                           "que evita que la macro est\x82 vac\xA1" "a",
                                                           ""}));
  // Both a failed write and an empty name give this one message.
  if (error != dos::kOk) Tell("IMPOSIBLE CREAR MACRO");
}

}  // namespace vxr
