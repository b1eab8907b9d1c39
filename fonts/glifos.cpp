#include "glifos.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "game_font.h"
#include "glifos_data.h"
#include "glifos_screen.h"
#include "glyph_tools.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/mouse.h"
#include "pc/out.h"

namespace fonts {
namespace {

using screen::Pen;

constexpr int kGraphicsMode = 0x13;
constexpr int kPlatformMouseButtons = 3;  // the platform's mouse: left, right, middle
constexpr int kClickHz = 2000;
constexpr int kClickMs = 3;
constexpr int kPointerMaxX = 311, kPointerMaxY = 191;
constexpr int kMoveEvent = 1;
constexpr int kLeft = 1, kRight = 2;
constexpr size_t kScreenBytes = size_t{pc::kFrameWidth} * pc::kFrameHeight;

struct Editor {
  GlifosData data;
  GameFont font;
  std::string set;
  GameFont saved;  // the set as its file holds it (or as made new)
  int code = kFirstCode;
  Glyph glyph{};
  bool sound = true;
  bool quit = false;
  int start_mode = 3;
  screen::Pointer pointer;
  int mouse_x = 0, mouse_y = 0;  // the pointer's position on the 320x200 screen
};

Editor* g_editor = nullptr;

int Slot(const Editor& e) { return SlotOfCode(e.code); }
int Width(const Editor& e) { return UsableWidth(e.font, Slot(e)); }

void OnMouseMove(int events, int buttons, int x, int y) {
  if (g_editor == nullptr) return;
  g_editor->mouse_x = x / 2;
  g_editor->mouse_y = y;
  g_editor->pointer.MoveTo(g_editor->mouse_x, g_editor->mouse_y);
}

void ReadMouse(Editor& e, int* buttons) {
  int x, y;
  pc::MouseState(&x, &y, buttons);
  e.mouse_x = x / 2;
  e.mouse_y = y;
  e.pointer.MoveTo(e.mouse_x, e.mouse_y);
}

void Click() {
  pc::Sound(kClickHz);
  pc::Delay(kClickMs);
  pc::NoSound();
}

// Errors leave the text mode of the start with the message on its top line.
std::vector<std::string> WrapWords(std::string_view text, size_t width) {
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = std::min(text.find(' ', at), text.size());
    std::string_view word = text.substr(at, end - at);
    at = end + 1;
    if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width) lines.emplace_back();
    if (!lines.back().empty()) lines.back() += ' ';
    lines.back() += word;
  }
  return lines;
}

int Fail(int start_mode, int code, std::string_view message) {
  pc::SetMouseHandler(0, nullptr);
  pc::SetVideoMode(start_mode);
  pc::console::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  pc::console::TextAttr(0x07);
  // Words stay whole: a message longer than a row goes on the next ones.
  // Printed as standard output, so that started from a shell it stays on
  // the terminal after the run, with what to do next.
  int row = 1;
  for (const std::string& line : WrapWords(message, pc::kTextColumns - 1)) {
    pc::console::GotoXY(1, row++);
    pc::console::ClrEol();
    pc::OutLine(line);
  }
  pc::FlushOut();
  pc::ReadKey();
  return code;
}

// False when the author left with Esc.
bool EntryText(std::string* typed) {
  std::string& text = *typed;
  text.clear();
  Pen pen{192, 80, 15, 0, 7};
  pc::FlushKeyboard();
  for (;;) {
    Pen at = pen;
    screen::DrawText(g_editor->data.font, &at, text + " ");
    uint16_t key = pc::ReadKey();
    uint8_t ch = key & 0xFF;
    if (ch == 27) return false;
    if (ch == 13) break;
    if (ch == 8 && !text.empty()) text.pop_back();
    if (ch >= 32 && text.empty()) text.push_back(static_cast<char>(ch));
  }
  return true;
}

int Decimal(const std::string& text) {
  if (text.empty()) return 0;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    v = v * 10 + (c - '0');
  }
  return v;
}

// False when the author left with Esc: no set is made.
bool NewSetDialog(Editor& e) {
  const GameFont& ui = e.data.font;
  Pen title{0, 0, 32, 0, 7};
  screen::DrawText(ui, &title, kTitleLine);
  Pen heading{0, 32, 4, 0, 7};
  screen::DrawText(ui, &heading, "Juego de Caracteres nuevo.");
  for (;;) {
    Pen ask{0, 80, 15, 0, 7};
    screen::DrawText(ui, &ask, "Teclee el Ancho en pixels (4-8):");
    std::string typed;
    if (!EntryText(&typed)) return false;
    int width = Decimal(typed);
    bool ok = width >= 1 && width <= 8;
    if (!ok) {
      Pen error{0, 96, 15, 0, 7};
      screen::DrawText(ui, &error, "ERROR: El ancho debe estar entre 1 y 8 pixels.");
      pc::ReadKey();
    }
    screen::FillRect(0, 80, 319, 198, 0);
    if (ok) {
      e.font = GameFont::Blank(kEditorHeight, static_cast<uint8_t>(width));
      return true;
    }
  }
}

void LoadWorking(Editor& e, int code) {
  std::memcpy(e.glyph.data(), e.font.Slot(SlotOfCode(code)), e.glyph.size());
}

void DrawStatus(Editor& e) {
  screen::DrawStatusLine(e.data.font, screen::StatusText(e.set, e.code, e.font.widths[0], Width(e)));
}

void DrawGlyph(Editor& e) {
  screen::DrawGrid(e.glyph, Width(e));
  screen::DrawPreview(e.glyph, Width(e));
}

void DrawEditorScreen(Editor& e) {
  pc::SetVideoMode(kGraphicsMode);
  pc::SetDisplayEnabled(false);
  screen::DrawAllPictures(e.data);
  screen::DrawTitleBar(e.data.font);
  screen::DrawChart(e.font);
  screen::DrawStatusBand();
  screen::DrawWidthFrame(Width(e), screen::kFrameColour);
  screen::DrawChartCode(e.font, e.code, screen::kCurrentPaper);
  DrawStatus(e);
  pc::SetDisplayEnabled(true);
}

// The two boxes keep the whole screen and put it back.
struct SavedScreen {
  std::vector<uint8_t> bytes{pc::FrameBuffer(), pc::FrameBuffer() + kScreenBytes};
  ~SavedScreen() { std::copy(bytes.begin(), bytes.end(), pc::FrameBuffer()); }
};

bool Confirm(Editor& e) {
  e.pointer.Hide();
  bool yes;
  {
    SavedScreen saved;
    screen::FillRect(111, 91, 208, 108, 7);
    screen::FillRect(110, 90, 209, 90, 8);
    screen::FillRect(110, 109, 209, 109, 8);
    screen::FillRect(110, 90, 110, 109, 8);
    screen::FillRect(209, 90, 209, 109, 8);
    screen::FillRect(110, 90, 209, 90, 15);
    screen::FillRect(209, 90, 209, 109, 15);
    Pen pen{120, 95, 8, 7, 7};
    screen::DrawText(e.data.font, &pen, "\xA8Seguro? (S/N)");
    pc::FlushKeyboard();
    uint8_t ch = pc::ReadKey() & 0xFF;
    yes = ch == 'S' || ch == 's';
  }
  e.pointer.Show(e.mouse_x, e.mouse_y);
  return yes;
}

// Until the press that was handled is let go. A new quick click meanwhile
// (during the click's sound, say) is not swallowed here: the event loop
// reads it next.
// The pointer follows through the movement handler meanwhile.
void WaitRelease(Editor&) {
  while (pc::MouseButtonsHeld() != 0) {
  }
}

void MessageBox(Editor& e, std::string_view text) {
  e.pointer.Hide();
  {
    SavedScreen saved;
    screen::FillRect(71, 141, 248, 159, 7);
    screen::FillRect(70, 140, 249, 140, 15);
    screen::FillRect(70, 160, 249, 160, 15);
    screen::FillRect(70, 140, 70, 160, 15);
    screen::FillRect(249, 140, 249, 160, 15);
    screen::FillRect(70, 141, 70, 160, 8);
    screen::FillRect(71, 160, 250, 160, 8);
    Pen pen{83, 146, 8, 7, 7};
    screen::DrawText(e.data.font, &pen, text);
    e.pointer.Show(e.mouse_x, e.mouse_y);
    // The press that saved is still down: only a new one closes the box,
    // or it would vanish before it could be read.
    WaitRelease(e);
    for (int buttons = 0; (buttons & kLeft) == 0;) ReadMouse(e, &buttons);
    e.pointer.Hide();
  }
  e.pointer.Show(e.mouse_x, e.mouse_y);
  WaitRelease(e);
}

// Work a close would lose: the set changed since it was read or saved, or a
// drawing in the grid that is not the stored glyph of its code.
bool Unsaved(const Editor& e) {
  const GameFont& a = e.font;
  const GameFont& b = e.saved;
  if (a.height != b.height || a.widths != b.widths || a.pixels != b.pixels) return true;
  return std::memcmp(e.glyph.data(), a.Slot(Slot(e)), e.glyph.size()) != 0;
}

void Save(Editor& e) {
  // A failed save keeps the font in memory and the old file whole.
  int error = SaveGameFont("ADV\\" + e.set + ".FNT", e.font);
  if (error == pc::dos::kOk) e.saved = e.font;
  MessageBox(e, error == pc::dos::kOk ? kSavedMessage : kNotSavedMessage);
}

void SelectCode(Editor& e, int code) {
  screen::EraseFrameEdges(Width(e));
  screen::DrawChartCode(e.font, e.code, screen::kPaper);
  e.code = code;
  screen::DrawWidthFrame(Width(e), screen::kFrameColour);
  LoadWorking(e, code);
  screen::DrawChartCode(e.font, e.code, screen::kCurrentPaper);
  DrawGlyph(e);
  DrawStatus(e);
}

void WidthKey(Editor& e, uint8_t ch) {
  int w = Width(e);
  if (ch == '+' && w < 8) {
    e.pointer.Hide();
    screen::FillRect(screen::kFrameLeft + 9 * w, screen::kFrameTop + 1, screen::kFrameLeft + 9 * w,
                     screen::kFrameBottom - 1, 0);
    e.font.widths[Slot(e)] = static_cast<uint8_t>(w + 1);
    for (int row = 1; row <= 8; ++row) {
      At(e.glyph, w + 1, row) = 0;
      e.font.Pixel(Slot(e), w, row - 1) = 0;
    }
  } else if (ch == '-' && w > 1) {
    e.pointer.Hide();
    screen::EraseLastColumnFrame(w);
    e.font.widths[Slot(e)] = static_cast<uint8_t>(w - 1);
  } else {
    return;
  }
  // The chart and the preview follow the width too, so no dropped column
  // stays on show.
  screen::DrawWidthFrame(Width(e), screen::kFrameColour);
  screen::DrawChartCode(e.font, e.code, screen::kCurrentPaper);
  DrawGlyph(e);
  DrawStatus(e);
  e.pointer.Show(e.mouse_x, e.mouse_y);
}

struct Area {
  int x0, x1, y0, y1;
  bool Has(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

constexpr Area kExit{304, 319, 119, 133}, kSave{304, 319, 135, 149}, kSound{304, 319, 151, 165};
constexpr Area kStore{1, 15, 119, 133}, kClear{17, 31, 119, 133}, kShadow{1, 15, 135, 149},
    kFill{17, 31, 135, 149}, kUp{1, 15, 151, 165}, kDown{17, 31, 151, 165}, kLeftShift{1, 15, 167, 181},
    kRightShift{17, 31, 167, 181}, kBold{1, 15, 183, 199}, kSlant{17, 31, 183, 199};

int ChartCode(int x, int y) {
  if (y < 12 || y > 94 || x % 16 >= 8) return -1;
  int code = x / 16 + 20 * ((y - 12) / 8) + kFirstCode;
  return code >= kFirstCode && code <= kLastCode ? code : -1;
}

// One press of a button at (x, y); false when nothing answers there.
bool Press(Editor& e, int button, int x, int y, bool* always_click) {
  bool left = button == kLeft;
  int w = Width(e);
  auto tool = [&](Tool t) { ApplyTool(t, w, &e.glyph); };
  if (left && kExit.Has(x, y)) {
    e.quit = Confirm(e);
    return false;
  }
  if (left && kSave.Has(x, y)) {
    Save(e);
  } else if (left && kSound.Has(x, y)) {
    e.sound = !e.sound;
    *always_click = true;
  } else if (left && kStore.Has(x, y)) {
    std::memcpy(e.font.Slot(Slot(e)), e.glyph.data(), e.glyph.size());
    screen::DrawChartCode(e.font, e.code, screen::kCurrentPaper);
  } else if (left && kClear.Has(x, y)) {
    e.glyph.fill(0);
  } else if (kShadow.Has(x, y)) {
    tool(left ? Tool::kShadowLeft : Tool::kShadowRight);
  } else if (left && kFill.Has(x, y)) {
    e.glyph.fill(1);
  } else if (left && kUp.Has(x, y)) {
    tool(Tool::kShiftUp);
  } else if (left && kDown.Has(x, y)) {
    tool(Tool::kShiftDown);
  } else if (left && kLeftShift.Has(x, y)) {
    tool(Tool::kShiftLeft);
  } else if (left && kRightShift.Has(x, y)) {
    tool(Tool::kShiftRight);
  } else if (kBold.Has(x, y)) {
    tool(left ? Tool::kBoldLeft : Tool::kBoldRight);
  } else if (kSlant.Has(x, y)) {
    tool(left ? Tool::kSlantBackward : Tool::kSlantForward);
  } else if (x >= 201 && x <= 199 + 9 * w && y >= 119 && y <= 189) {
    int i = (x - 201) / 9 + 1, j = (y - 119) / 9 + 1;
    if (left) ToggleInk(&e.glyph, i, j);
    else ToggleShadow(&e.glyph, i, j);
  } else if (int code = ChartCode(x, y); code >= 0) {
    if (left) SelectCode(e, code);
    else LoadWorking(e, code);
  } else {
    return false;
  }
  return true;
}

void HandleButton(Editor& e, int button) {
  int x = e.mouse_x, y = e.mouse_y;
  e.pointer.Hide();
  bool always_click = false;
  bool acted = Press(e, button, x, y, &always_click);
  if (acted) {
    DrawGlyph(e);
    DrawStatus(e);
  }
  e.pointer.Show(e.mouse_x, e.mouse_y);
  if (!acted) return;
  if (always_click || e.sound) Click();
  WaitRelease(e);
}

void EventLoop(Editor& e) {
  while (!e.quit) {
    int buttons = 0;
    ReadMouse(e, &buttons);
    // The buttons first: a look at the keyboard may wait, and a press read
    // before it is acted on at once.
    if (buttons & kRight) HandleButton(e, kRight);
    if (!e.quit && (buttons & kLeft)) HandleButton(e, kLeft);
    uint16_t key = 0;
    bool got = false;
    if (!e.quit) {
      pc::CloseKeyScope close_key;
      got = pc::KeyWaiting(&key);
    }
    if (!got) continue;
    pc::ReadKey();
    if (key == pc::kCloseKey) {
      // Closing the window asks as the exit button does, when work would be lost.
      e.quit = !Unsaved(e) || Confirm(e);
    } else {
      WidthKey(e, key & 0xFF);
    }
  }
}

}  // namespace

int RunGlifos(const std::vector<std::string>& words, const std::string& data_path) {
  Editor e;
  g_editor = &e;
  e.start_mode = pc::VideoMode();
  bool mouse = pc::MousePresent();
  int buttons = mouse ? kPlatformMouseButtons : 0;
  pc::FlushKeyboard();
  std::vector<uint8_t> bytes;
  if (pc::dos::ReadFile(data_path, &bytes) != pc::dos::kOk || !ParseGlifosData(bytes, &e.data))
    return Fail(e.start_mode, kErrorNoData, kNoDataMessage);
  if (words.size() != 1) return Fail(e.start_mode, kErrorArguments, kArgumentsMessage);
  if (buttons != 2 && buttons != 3) return Fail(e.start_mode, kErrorNoMouse, kNoMouseMessage);
  pc::MousePresent();
  pc::SetMouseHandler(kMoveEvent, OnMouseMove);
  e.set = words[0];
  pc::SetVideoMode(kGraphicsMode);
  if (!pc::GraphicsShown()) return Fail(e.start_mode, kErrorNoGraphics, kNoGraphicsMessage);
  std::string name = "ADV\\" + e.set + ".FNT";
  if (pc::dos::FileExists(name)) {
    FontForm form;
    int error = ReadGameFontFile(name, &e.font, &form);
    if (error == pc::dos::kOk && form == FontForm::kInvalid)
      return Fail(e.start_mode, kErrorInvalidFont, kInvalidFontMessage);
    if (error != pc::dos::kOk) {
      pc::SetVideoMode(e.start_mode);
      pc::dos::RunError(error);
    }
  } else if (!NewSetDialog(e)) {
    // The box would otherwise hold the author until a width is typed.
    pc::MousePresent();
    pc::SetVideoMode(e.start_mode);
    pc::OutLine(kClosingLine);
    g_editor = nullptr;
    return 0;
  }
  e.saved = e.font;
  e.code = kFirstCode;
  LoadWorking(e, e.code);
  DrawEditorScreen(e);
  pc::MouseSetLimits(0, 2 * kPointerMaxX, 0, kPointerMaxY);
  int b;
  ReadMouse(e, &b);
  e.pointer.Show(e.mouse_x, e.mouse_y);
  e.pointer.Hide();
  DrawGlyph(e);
  e.pointer.Show(e.mouse_x, e.mouse_y);
  EventLoop(e);
  pc::MousePresent();
  pc::SetVideoMode(e.start_mode);
  pc::OutLine(kClosingLine);
  g_editor = nullptr;
  return 0;
}

}  // namespace fonts
