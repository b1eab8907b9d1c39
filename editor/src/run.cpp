/*
 * Runs the built-in editor. RunEditor checks its command-line words, starts the machine and
 * toolkit, loads the text and its stored position, and warns about anything lost while loading. It
 * then hands control to KeyLoop, which redraws, reads one key and sends it to editing, search,
 * help or a way out. KeyLoop returns only once the author leaves, and a save must succeed first.
 * Afterwards the view position is stored, and a key the environment must act on is pushed back
 * into the keyboard queue.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include "editor/editor.h"
#include "help/help.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/out.h"
#include "toolkit/menu.h"
#include "toolkit/screen.h"

namespace edvxr {
namespace con = pc::console;
namespace dos = pc::dos;

namespace {

// The second command-line word must equal this for the editor to run; any other value only prints
// the banner.
constexpr std::string_view kToken = "QTW";
// The file name is cut to this many characters before it is used for the position lookup, loading
// and saving.
constexpr size_t kNameChars = 30;
constexpr uint8_t kEsc = 27, kCtrlB = 2, kCtrlS = 19;
// These are scan codes, which KeyLoop tests only when the key's character byte is zero.
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF5 = 0x3F, kF9 = 0x43, kCtrlF1 = 0x5E, kCtrlF10 = 0x67;
constexpr uint8_t kAltS = 0x1F, kAltB = 0x30;
// Keys of the environment: they end the editor and are handed back to it.
constexpr uint8_t kPassThrough[] = {0x11, 0x13, 0x17, 0x18, 0x19, 0x21, 0x26, 0x2D, 0x2E, 0x2F,
                                    0x31, 0x32, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
                                    0x70, 0x71, 0x78, 0x79, 0x7C};

// This is a linear search of the table; a match makes KeyLoop leave as Esc does and push the key
// back.
bool PassThrough(uint8_t scan) {
  return std::find(std::begin(kPassThrough), std::end(kPassThrough), scan) != std::end(kPassThrough);
}

void TextWindow() { con::Window(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom); }

// The three-item menu pops up over the full 80x25 screen: choice 1 saves, 2 discards, and any
// other value stays in the editor.
Leave ExitMenu() {
  tk::MenuTable table;
  table.item_count = 3;
  table.text_width = 15;
  table.exit_mode = 1;
  table.items = {"#Grabar cambios", "#Perder Cambios", "#Cancelar"};
  con::Window(1, 1, 80, 25);
  uint8_t choice = tk::PopupMenu(31, 10, table);
  // The popup needed the full screen, so the text window is set again before returning.
  TextWindow();
  if (choice == 1) return Leave::kSave;
  if (choice == 2) return Leave::kDiscard;
  return Leave::kStay;
}

// Unmodified text leaves at once as a discard, without asking.
Leave EscLeave(const Editor& e) { return e.modified ? ExitMenu() : Leave::kDiscard; }

// The text is written before the editor ends, so a failure keeps the
// author in the editor with the text intact.
bool SaveOrStay(Editor& e) {
  // A text cut while loading needs an S or s to be saved; any other key cancels the save and keeps
  // the editor open.
  if (e.cut) {
    uint16_t key = NoticeBox({"El texto se cort\xA2 al cargarlo: grabarlo as\xA1 pierde el resto",
                              "del fichero. \xA8Grabar el texto cortado? (S/N)"});
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    if (ch != 'S' && ch != 's') return false;
  }
  // Only kOk lets the editor end; any other code is shown with the file name, and the loop
  // continues.
  int err = SaveText(e);
  if (err == dos::kOk) return true;
  NoticeBox({"No se pudo grabar " + e.name + " (error " + std::to_string(err) + ").",
             "El texto sigue en el editor; el fichero no ha cambiado."});
  return false;
}

// The viewer shows nothing without its files; the author is told why.
void Help(std::string_view topic) {
  // Both help files are checked before the viewer starts.
  if (!dos::FileExists("AYUDA.H00") || !dos::FileExists("AYUDA.H01")) {
    NoticeBox({"No se encuentran los ficheros de ayuda AYUDA.H00 y AYUDA.H01."});
    return;
  }
  help::RunEditorHelp(topic);
}

}  // namespace

// RunEditor prints these one per line when the token is missing.
std::vector<std::string> BannerLines() {
  return {"VXR Editor V5.0", "Editor de fuentes del kit VXR para Linux",
          "Este programa necesita del entorno VXR para ejecutarse",
          "y no puede ser llamado desde la l\xA1nea de comandos."};
}

// Each pass redraws, reads a key and picks a Leave value. kStay, or a save that fails, loops
// again; any other value returns. Character keys are tested first, so the scan-code branches see
// only keys whose character byte is zero.
RunResult KeyLoop(Editor& e) {
  for (;;) {
    DrawScreen(e);
    // A key already waiting, or one that came within the same clock tick as
    // the one before, is part of a burst (a paste): it joins that key's
    // undo step. A paste larger than the keyboard buffer reaches the editor
    // in pieces, but each piece follows the last at once.
    const bool waiting = pc::KeyWaiting();
    uint16_t key;
    {
      pc::CloseKeyScope close_key;
      key = pc::ReadKey();
    }
    const uint32_t now = pc::TickCount();
    // A key already queued before the read, or one read in the same tick as the last, sets burst;
    // the first key after a pause clears it.
    e.burst = waiting || now == e.key_tick;
    e.key_tick = now;
    uint8_t ch = static_cast<uint8_t>(key & 0xFF);
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    RunResult result;
    Leave leave = Leave::kStay;
    if (ch == kEsc || key == pc::kCloseKey) {
      // Closing the window asks as Esc does, and only about unsaved text.
      leave = EscLeave(e);
    } else if (ch == kCtrlB || ch == kCtrlS) {
      // EndStep runs before each action that is not an edit: search and both kinds of help.
      EndStep(e);
      Search(e, false);
    } else if (ch != 0) {
      // Any key with a character byte goes to EditKey; a kBeep answer sounds the beep.
      if (EditKey(e, key) == KeyResult::kBeep) EditorBeep();
    } else if (scan == kF2) {
      // F2 saves and leaves; if the save fails, SaveOrStay keeps the loop running.
      leave = Leave::kSave;
    } else if (scan == kCtrlF10) {
      // Ctrl-F10 leaves without saving and without asking.
      leave = Leave::kDiscard;
    } else if (scan == kF5 || scan == kF9) {
      // F5 and F9 save modified text without asking and hand their key back with a zero character
      // byte, e.g. scan 3Fh becomes 3F00h.
      leave = e.modified ? Leave::kSave : Leave::kDiscard;
      result.put_back = static_cast<uint16_t>(scan << 8);
    } else if (PassThrough(scan)) {
      // If the author cancels, the loop continues and this pass's result, put_back included, is
      // dropped.
      leave = EscLeave(e);
      result.put_back = static_cast<uint16_t>(scan << 8);
    } else if (scan == kAltS || scan == kAltB) {
      EndStep(e);
      Search(e, true);
    } else if (scan == kF1) {
      EndStep(e);
      Help("Editor");
    } else if (scan == kCtrlF1) {
      EndStep(e);
      Help(WordAtCursor(e));
    } else if (EditKey(e, key) == KeyResult::kBeep) {
      EditorBeep();
    }
    // Search, help and the exit menu can change the console window, so it is restored on every
    // pass.
    TextWindow();
    if (leave == Leave::kStay) continue;
    // A declined or failed save keeps the author in the editor with the text unchanged.
    if (leave == Leave::kSave && !SaveOrStay(e)) continue;
    result.leave = leave;
    return result;
  }
}

// words[0] is the file name, words[1] the token, and an optional words[2] the line to open at.
int RunEditor(const std::vector<std::string>& words) {
  if (words.size() < 2 || words[1] != kToken) {
    for (const std::string& line : BannerLines()) pc::OutLine(line);
    pc::FlushOut();
    return 0;
  }
  // A failed start prints one line and returns 0, as the banner case does.
  if (!pc::StartMachine()) {
    pc::OutLine("EDVXR necesita un terminal de al menos 80x25.");
    pc::FlushOut();
    return 0;
  }
  tk::StartToolkit();
  Editor e;
  e.name = words[0].substr(0, kNameChars);
  // Keys typed before the editor started are dropped.
  tk::FlushKeys();
  tk::CursorOff();
  pc::SetDac(1, 0, 0, 20);
  pc::SetDac(5, 63, 0, 10);

  // The stored position is looked up before loading; its index is kept for SavePosition after the
  // loop.
  PositionLookUp place = LookUpPosition(e.name);
  LoadReport report = LoadText(e, e.name);
  e.view = place.position;
  if (words.size() == 3) {
    // A line past the end (a stale error) goes to the last line.
    long asked = std::strtol(words[2].c_str(), nullptr, 10);
    int line = static_cast<int>(std::clamp<long>(asked, 1, e.LineCount()));
    e.view.line = static_cast<uint16_t>(line);
    e.view.top = static_cast<uint16_t>(line <= 10 ? 1 : line - 10);
    e.view.column = 1;
    e.view.scroll = 1;
  }
  // ClampView runs after both the stored and the asked position, so the first draw sees a valid
  // view.
  ClampView(e);
  FileKind kind = ChooseFileKind(e.name);
  e.colouring = kind.colouring;
  DrawTitle(kind.title);
  TextWindow();
  e.insert = true;
  DrawScreen(e);  // the text under any warning, as the author will see it

  // A missing file is no error here; LoadText gives it one blank line.
  if (report.error != dos::kOk && report.error != dos::kFileNotFound) {
    NoticeBox({"No se pudo leer " + e.name + " (error " + std::to_string(report.error) + ").",
               "Lo que se ley\xA2 se muestra; grabarlo pedir\xA0 confirmaci\xA2n."});
  }
  // Every kind of loss found while loading goes into one notice, one line per kind, ending with
  // the warning about saving.
  if (report.lines_read > kMaxLines || !report.long_lines.empty() || report.after_end_mark ||
      report.bad_line != 0) {
    std::vector<std::string> lines;
    if (report.lines_read > kMaxLines)
      lines.push_back(e.name + " tiene " + std::to_string(report.lines_read) +
                      " l\xA1neas: s\xA2lo caben " + std::to_string(kMaxLines) + ".");
    if (!report.long_lines.empty()) {
      std::string which;
      for (size_t i = 0; i < report.long_lines.size() && i < 5; ++i)
        which += (i ? ", " : "") + std::to_string(report.long_lines[i]);
      if (report.long_lines.size() > 5) which += "...";
      lines.push_back("L\xA1neas de m\xA0s de 267 caracteres, cortadas: " + which);
    }
    if (report.after_end_mark)
      lines.push_back("El texto sigue tras un Ctrl-Z (fin de texto): no se carga.");
    if (report.bad_line != 0)
      lines.push_back("L\xA1nea " + std::to_string(report.bad_line) + ", columna " +
                      std::to_string(report.bad_column) + ": car\xA0" "cter sin forma en CP850; se carga hasta ah\xA1.");
    lines.push_back("El fichero s\xA2lo se grabar\xA0 cortado si lo confirma.");
    NoticeBox(lines);
  }

  RunResult result = KeyLoop(e);
  // The position is stored whichever way the loop ended, a discard included.
  int err = SavePosition(e.view, e.name, place.index);
  if (err != dos::kOk)
    NoticeBox({"No se pudo guardar la posici\xA2n en EDVXR.OVR (error " + std::to_string(err) + ")."});
  con::Window(1, 1, 80, 25);
  tk::CursorOff();
  // A put-back key is queued last, after the full screen window and cursor are reset.
  if (result.put_back != 0) pc::PushKey(result.put_back);
  return 0;
}

}  // namespace edvxr
