// The adventure's window table and function-key texts, edited in place.
//
// ADV\W.DAT, 160 bytes: 20 windows of X0, Y0, XF, YF (16-bit each).
// ADV\F.DAT, 144 bytes: F1 to F9, each a length byte and 15 characters.
#include <array>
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

constexpr const char* kWindowFile = "ADV\\W.DAT";
constexpr const char* kKeyFile = "ADV\\F.DAT";
// These counts fix the file sizes: 20 windows × 4 values × 2 bytes = 160, and 9 keys × 16 bytes =
// 144.
constexpr int kWindows = 20;
constexpr int kKeys = 9;

using Window = std::array<uint16_t, 4>;  // X0, Y0, XF, YF
using KeyText = pc::PString<15>;

// The text window the tables are drawn in. Everything written later uses coordinates relative to
// it until the full screen is restored.
void TableArea() { con::Window(3, 4, 78, 21); }

// A missing file is created from the table in memory; a failed create or
// read leaves the table as it is.
std::vector<uint8_t> ReadOrCreate(const char* name, const std::vector<uint8_t>& defaults) {
  // A missing file is first written with the defaults, so an unwritable directory simply falls
  // back to the in-memory table.
  if (!dos::FileExists(name)) dos::ReplaceFile(name, defaults);
  std::vector<uint8_t> bytes;
  // Files shorter than the table are replaced by the defaults. Longer ones are kept, but only
  // their first defaults.size() bytes are read by the callers.
  if (dos::ReadFile(name, &bytes) != dos::kOk || bytes.size() < defaults.size()) return defaults;
  return bytes;
}

// The rule line drawn above and below both tables.
std::string Line(int n) { return std::string(static_cast<size_t>(n), '\xC4'); }

// Right-aligns in four columns, so 7 becomes "   7". Values of five digits take five columns and
// push the row's later columns right.
std::string Right4(uint16_t v) {
  std::string s = std::to_string(v);
  return s.size() < 4 ? std::string(4 - s.size(), ' ') + s : s;
}

void DrawKeyTable(const std::array<KeyText, kKeys>& keys) {
  con::GotoXY(1, 1);
  con::TextAttr(0x1F);
  con::WriteLine(" Tecla       Texto asociado  ");
  con::TextAttr(0x70);
  con::WriteLine(Line(30));
  // Each key's text is padded and cut to exactly 15 characters so the columns stay aligned.
  for (int k = 1; k <= kKeys; ++k)
    con::WriteLine("   " + std::to_string(k) + "         " +
                   tk::PadRight(keys[k - 1].view(), 15).substr(0, 15) + "  ");
  con::WriteLine(Line(30));
  con::TextAttr(0x1F);
  con::WriteLine();
  con::WriteLine("Pulse una tecla de funci\xA2n o ENTER para terminar.");
}

void DrawWindowTable(const std::array<Window, kWindows>& windows) {
  con::GotoXY(1, 1);
  con::TextAttr(0x1F);
  con::WriteLine(" Window        X0  Y0  XF  YF  Window        X0  Y0  XF  YF");
  con::TextAttr(0x70);
  con::WriteLine(Line(61));
  // Two windows per row: 0 to 9 on the left and 10 to 19 on the right.
  for (int i = 0; i < 10; ++i) {
    std::string row = "   " + std::to_string(i) + "         ";
    for (uint16_t v : windows[i]) row += Right4(v);
    row += "\xB3   " + std::to_string(i + 10) + "         ";
    for (uint16_t v : windows[i + 10]) row += Right4(v);
    con::WriteLine(row + " ");
  }
  con::WriteLine(Line(61));
  con::TextAttr(0x1F);
}

// One to four decimal digits, 0 to 19; -1 otherwise.
int WindowNumber(const std::string& text) {
  // At most four digits, so the running value cannot overflow. For example, "007" gives 7, while
  // "20", "" and "1a" give -1.
  if (text.empty() || text.size() > 4) return -1;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n < kWindows ? n : -1;
}

// Asks until the value is in range; only the first 3 characters typed count.
// False when the author leaves with Esc instead.
bool AskCoordinate(const char* prompt, uint16_t low, uint16_t high, const std::string& error, uint16_t* value) {
  for (;;) {
    con::Write(prompt);
    std::string line;
    if (!con::ReadLineOrEscape(&line)) return false;
    // Only three characters are read, so typing "1000" reads as 100 and is then checked against
    // the range.
    std::string typed = line.substr(0, 3);
    tk::NumberRead number = tk::ReadNumber(typed);
    // Anything invalid, negative or outside low..high prints the error and asks again.
    if (number.valid && number.value >= 0) {
      auto v = static_cast<uint16_t>(number.value);
      if (v >= low && v <= high) {
        *value = v;
        return true;
      }
    }
    con::WriteLine(error);
  }
}

}  // namespace

void EditFunctionKeys() {
  // A missing or short F.DAT starts as nine empty texts.
  std::vector<uint8_t> bytes = ReadOrCreate(kKeyFile, std::vector<uint8_t>(kKeys * 16, 0));
  std::array<KeyText, kKeys> keys;
  pc::ByteReader reader(bytes.data(), kKeys * 16);
  for (KeyText& key : keys) key.Read(reader);

  TableArea();
  con::TextAttr(0x1F);
  con::ClrScr();
  tk::PolledKey key;
  for (;;) {
    DrawKeyTable(keys);
    for (;;) {
      tk::IdleTest();
      if (tk::PollKey(key)) break;
    }
    tk::ResetIdle();
    if (key.character == 13) break;
    // F1 to F9 arrive as extended keys with scan codes 0x3B to 0x43, so k runs 1 to 9. For
    // example, F1 (0x3B) gives k=1 and F9 (0x43) gives k=9. Other keys are ignored.
    if (key.extended && key.scan >= 0x3B && key.scan <= 0x43) {
      int k = key.scan - 0x3A;
      con::TextAttr(0x70);
      tk::DrawFrame(2, 16, 17, 3, tk::CurrentFrameStyle);
      con::GotoXY(3, 16);
      con::Write(" TEXTO PARA F" + std::to_string(k) + " ");
      con::GotoXY(3, 17);
      std::string text(keys[k - 1].view());
      tk::EditLine(text, 15);
      keys[k - 1].Assign(text);
      con::TextAttr(0x1F);
      // Clears the edit box's rows so the redrawn table is not overlaid.
      for (int row : {18, 16, 17}) {
        con::GotoXY(1, row);
        con::ClrEol();
      }
    }
  }

  // Enter is the only way out, and it always writes all nine texts back, edited or not.
  pc::ByteWriter writer;
  for (const KeyText& k : keys) k.Write(writer);
  dos::ReplaceFile(kKeyFile, writer.bytes());
  con::Window(1, 1, 80, 25);
  tk::ShowBaseScreen();
}

void EditWindowTable() {
  pc::ByteWriter defaults;
  // Each window defaults to (0, 0, 319, 199).
  for (int i = 0; i < kWindows; ++i) {
    defaults.U16(0);
    defaults.U16(0);
    defaults.U16(319);
    defaults.U16(199);
  }
  std::vector<uint8_t> bytes = ReadOrCreate(kWindowFile, defaults.bytes());
  std::array<Window, kWindows> windows;
  pc::ByteReader reader(bytes.data(), kWindows * 8);
  for (Window& w : windows)
    for (uint16_t& v : w) v = reader.U16();

  for (;;) {
    tk::ShowBaseScreen();
    TableArea();
    DrawWindowTable(windows);
    con::WriteLine("Teclee el n\xA7 de ventana a");
    con::WriteLine("modificar o pulse ENTER para");
    con::WriteLine("terminar.");
    // The cursor's position after the prompt, so that rejected input can be erased and typed again
    // in the same place.
    const int x = con::WhereX(), y = con::WhereY();
    int n = -1;
    std::string text;
    for (;;) {
      text.clear();
      con::GotoXY(x, y);
      tk::EditLine(text, 4);
      // An empty line ends editing. The check after the inner loop then leaves the outer loop as
      // well.
      if (text.empty()) break;
      n = WindowNumber(text);
      if (n >= 0) break;
      con::GotoXY(x, y);
      con::ClrEol();
    }
    if (text.empty()) break;

    tk::ShowBaseScreen();
    con::Window(1, 1, 80, 25);
    con::TextAttr(0x1F);
    tk::DrawFrame(22, 5, 37, 18, tk::CurrentFrameStyle);
    con::Window(23, 6, 57, 21);
    con::GotoXY(1, 1);
    // A reference into the table, so each accepted coordinate is stored at once.
    Window& w = windows[n];
    con::WriteLine("Window:" + std::to_string(n));
    con::WriteLine();
    con::WriteLine("(" + std::to_string(w[0]) + "," + std::to_string(w[1]) + "," +
                   std::to_string(w[2]) + "," + std::to_string(w[3]) + ")");
    con::WriteLine();
    con::WriteLine("Introduzca coordenadas:");
    // Each value goes into the table as soon as it is accepted; Esc in any
    // of the four leaves the window as it was before the box opened.
    const Window before = w;
    // XF and YF take the just-accepted X0 and Y0 as their lower bound. For example, X0=100 allows
    // XF from 100 to 639. Y0 is limited to 399 while YF may go up to 479.
    if (!AskCoordinate("X0:", 0, 639, "Error: Debe estar en el rango 0-639", &w[0]) ||
        !AskCoordinate("Y0:", 0, 399, "Error: Debe estar en el rango 0-399", &w[1]) ||
        !AskCoordinate("XF:", w[0], 639, "Error:Debe estar en rango " + std::to_string(w[0]) + "-639", &w[2]) ||
        !AskCoordinate("YF:", w[1], 479, "Error:Debe estar en rango " + std::to_string(w[1]) + "-479", &w[3]))
      w = before;
    con::ClrScr();
    TableArea();
  }

  // All 20 windows are written back in order as 160 bytes when the author leaves with Enter.
  pc::ByteWriter writer;
  for (const Window& w : windows)
    for (uint16_t v : w) writer.U16(v);
  dos::ReplaceFile(kWindowFile, writer.bytes());
  con::Window(1, 1, 80, 25);
  tk::ShowBaseScreen();
}

}  // namespace vxr
