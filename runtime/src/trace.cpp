// What the diagnostics and step-by-step modes add to a played game: the
// flags `showflag` chose, one line for each picture or sound the screen or
// the machine cannot give, the history of the orders and those lines (F2), the runtime's
// help page (F1), and the text screen lent over mode 13h while a panel or a
// page is up.
#include <algorithm>
#include <cstring>

#include "diagscreen.h"
#include "game.h"
#include "pc/audio.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "stepkeys.h"

namespace rt {

namespace {

constexpr size_t kShownFlags = 4;
constexpr size_t kHistoryLines = 500;
constexpr uint8_t kScanF1 = 0x3B, kScanF2 = 0x3C;
constexpr const char* kHelpPages[] = {
#include "runtime_help.inc"
};

// A page of lines over the whole text screen, scrolled by the author; the
// screen under it comes back when it is closed (Esc, Enter, F1, F2).
void ShowPage(const std::string& title, const std::vector<std::string>& lines) {
  constexpr int kCols = pc::kTextColumns, kRows = pc::kTextRows - 2;
  uint8_t* cells = pc::TextMemory();
  std::vector<uint8_t> under(cells, cells + pc::kTextBytes);
  const uint16_t cursor = pc::CursorType();
  auto put = [&](int row, const std::string& text, uint8_t attr) {
    for (int c = 0; c < kCols; ++c) {
      cells[(row * kCols + c) * 2] = c < static_cast<int>(text.size()) ? static_cast<uint8_t>(text[c]) : ' ';
      cells[(row * kCols + c) * 2 + 1] = attr;
    }
  };
  const int last_top = std::max(0, static_cast<int>(lines.size()) - kRows);
  int top = 0;
  pc::SetCursorType(0x2000);
  for (;;) {
    std::string where = static_cast<int>(lines.size()) > kRows
                            ? "  (" + std::to_string(top + 1) + "-" +
                                  std::to_string(std::min<int>(top + kRows, static_cast<int>(lines.size()))) + " de " +
                                  std::to_string(lines.size()) + ")"
                            : "";
    put(0, title + where, 0x1F);
    for (int r = 0; r < kRows; ++r) {
      const size_t i = static_cast<size_t>(top + r);
      put(1 + r, i < lines.size() ? lines[i] : std::string(), 0x07);
    }
    put(kRows + 1, Cp(" \x18\x19 RePág AvPág Inicio Fin: recorrer   Esc: volver"), 0x70);
    const uint16_t key = pc::ReadKey();
    const uint8_t ch = key & 0xFF, scan = key >> 8;
    if (ch == 27 || ch == 13) break;
    if (ch == 0 || ch == 0xE0) {
      if (scan == kScanF1 || scan == kScanF2) break;
      switch (scan) {
        case 0x48: --top; break;
        case 0x50: ++top; break;
        case 0x49: top -= kRows; break;
        case 0x51: top += kRows; break;
        case 0x47: top = 0; break;
        case 0x4F: top = last_top; break;
        default: break;
      }
      top = std::clamp(top, 0, last_top);
    }
  }
  std::copy(under.begin(), under.end(), cells);
  pc::SetCursorType(cursor);
}

}  // namespace

std::vector<std::string> RuntimeHelpLines() {
  std::vector<std::string> out;
  for (const char* page : kHelpPages) {
    if (!out.empty()) out.push_back("");
    std::string text = page, line;
    text += '\n';
    for (char ch : text) {
      if (ch == '\r') continue;
      if (ch != '\n') {
        line += ch;
        continue;
      }
      if (line.starts_with("@")) {  // the page's topic line
        line.clear();
        continue;
      }
      // Links read as plain words; "||" shows one bar.
      std::string shown;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '|') shown += line[i];
        else if (i + 1 < line.size() && line[i + 1] == '|') shown += line[i++];
      }
      out.push_back(Cp(shown));
      line.clear();
    }
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

std::string Game::ShownFlagsText() const {
  std::string s;
  for (size_t i = 0; i < shown_flags_.size(); ++i)
    s += (i ? " F" : " | F") + std::to_string(shown_flags_[i]) + "=" + std::to_string(st_.flags[shown_flags_[i]]);
  return s;
}

// The rows have room for a few: the oldest shown gives way.
void Game::ShowFlag(uint8_t flag) {
  if (!diagnostics_ && !stepper_) return;
  std::erase(shown_flags_, flag);
  shown_flags_.push_back(flag);
  if (shown_flags_.size() > kShownFlags) shown_flags_.erase(shown_flags_.begin());
}

void Game::AddHistory(std::string line) {
  if (history_.size() >= kHistoryLines) history_.erase(history_.begin());
  history_.push_back(std::move(line));
  ++history_added_;
}

void Game::SetHistory(size_t added, std::string line) {
  const size_t dropped = history_added_ - history_.size();
  if (added >= dropped && added < history_added_) history_[added - dropped] = std::move(line);
}

std::string Game::OrderTraceLine() const { return Cp("«") + last_order_ + Cp("» ") + StatusRow(); }

// Called after each media command has done what it could: when what it ran
// was not seen or heard, one line says what would have been.
// Plain-text play says each picture, animation, song and sound in one
// bracketed line; a picture drawn again while it is up is not said again.
void Game::PlainMediaLine(uint16_t code, int n) {
  std::string what;
  switch (code) {
    case 123:  // display
    case 243:  // picat
      if (code == 123 && !media_.picture_shown) return;
      if (code == 123) n = media_.picture;
      if (n == plain_picture_) return;
      plain_picture_ = n;
      what = "imagen";
      break;
    case 128: what = Cp("animación"); break;  // anim
    case 124:  // music
    case 126:  // sound
      if (!media_.sounds_on) return;
      what = code == 124 ? Cp("música") : "sonido";
      break;
    default: return;
  }
  if (!screen_.transcript.empty() && screen_.transcript.back() != '\n') screen_.NewLine();
  screen_.Write("[" + what + " " + std::to_string(n) + "]");
  screen_.NewLine();
}

void Game::MediaRan(uint16_t code, int a, int b, int c) {
  if (plain_) PlainMediaLine(code, a);
  if (!diagnostics_ && !stepper_) return;
  const std::string n = std::to_string(a);
  auto picture_file = [&] {
    return pc::dos::FileExists(n + ".TWK") ? n + ".TWK" : pc::dos::FileExists(n + ".GRF") ? n + ".GRF" : n + ".TWK";
  };
  auto size = [](int w, int h) { return " " + std::to_string(w) + "x" + std::to_string(h); };
  const bool seen = gfx_.active() && !headless_ && pc::HaveMachine();
  // A picture that could not be read leaves the one before loaded: its size
  // comes from reading the file again.
  auto picture_size = [&] {
    Picture p;
    if (!LoadPicture(a, &p).empty()) return std::string();
    loaded_picture_ = a;
    return size(p.width, p.height);
  };
  std::string line;
  switch (code) {
    case cmd::kPicture:
      if (seen) return;
      line = "picture " + n + ": " + picture_file() + picture_size() + ", no se ve en la pantalla de texto";
      break;
    case cmd::kDisplay:
      if (seen || a == 0 || !gfx_.loaded()) return;
      line = "display 1: dibujo " + std::to_string(loaded_picture_) + size(gfx_.picture().width, gfx_.picture().height) +
             ", no se ve en la pantalla de texto";
      break;
    case cmd::kPicat:
      if (seen) return;
      line = "picat " + n + " " + std::to_string(b) + " " + std::to_string(c) + ": " + picture_file() + picture_size() +
             ", no se ve en la pantalla de texto";
      break;
    case cmd::kAnim:
      if (seen) return;
      line = "anim " + n + ": " + n + ".FLI, no se ve en la pantalla de texto";
      break;
    case cmd::kDrawicon: {
      if (seen || a < 0 || a >= kStacks || !media_.icon_loaded[a]) return;
      const Icon& icon = icon_data_[a];
      line = "drawicon " + std::to_string(a + 1) + " " + std::to_string(b) + " " + std::to_string(c) + ": " +
             std::to_string(media_.icons[a]) + ".ICN" + size(icon.width, icon.height) +
             ", no se ve en la pantalla de texto";
      break;
    }
    case cmd::kMusic:
    case cmd::kSound: {
      if (!media_.sounds_on) return;  // the adventure silenced itself
      const bool heard = !headless_ && !walk_ && pc::HaveMachine() && pc::audio::Audible();
      if (heard) return;
      const bool song = code == cmd::kMusic;
      const std::string file = n + (song ? ".SBM" : ".SFX");
      int64_t bytes = 0;
      pc::dos::File f;
      if (pc::dos::Open(file, pc::dos::Access::kRead, &f) == pc::dos::kOk) bytes = std::max<int64_t>(0, f.OpenedSize());
      line = (song ? "music " : "sound ") + n + ": " + file + (bytes ? " " + std::to_string(bytes) + " bytes" : "") +
             ", no suena (sin salida de sonido)";
      break;
    }
    default: return;
  }
  line = Cp("» ") + line;
  AddHistory(line);
  if (stepper_) step_media_.push_back(line);
  ++order_media_;
  last_media_ = line;
  if (diagnostics_ && headless_) status_log_.push_back(line);
}

void Game::ShowRuntimeHelp() {
  TextOverGraphics(true);
  ShowPage(Cp(" Ayuda del probador"), FindingLines(RuntimeHelpLines()));
  TextOverGraphics(false);
}

void Game::ShowTraceHistory() {
  TextOverGraphics(true);
  std::vector<std::string> lines = FindingLines(history_);
  if (lines.empty()) lines.push_back(Cp("Todavía no hay nada en la traza."));
  ShowPage(Cp(" Traza: órdenes y medios que no se ven ni se oyen"), lines);
  TextOverGraphics(false);
}

// F1 and F2 belong to the test modes; elsewhere they are the adventure's.
bool Game::TestModeKey(uint16_t key) {
  if (!diagnostics_ && !stepper_) return false;
  const uint8_t ch = key & 0xFF, scan = key >> 8;
  if (ch != 0 && ch != 0xE0) return false;
  if (scan == kScanF1) ShowRuntimeHelp();
  else if (scan == kScanF2) ShowTraceHistory();
  else return false;
  return true;
}

// A key for the stepper as the BIOS gives it: its panels tell PgUp from 'I'.
uint16_t Game::ReadStepKey() { return pc::ReadKey(); }

// Mode 13h has 40 columns and the picture under them: a panel or page needs
// the text screen. The game's cells stay as they are and the picture comes
// back when the last one is closed.
void Game::TextOverGraphics(bool on) {
  if (!gfx_.active() || !pc::HaveMachine()) return;
  if (on && text_over_++ > 0) return;
  if (!on && (text_over_ == 0 || --text_over_ > 0)) return;
  uint8_t* cells = pc::TextMemory();
  std::vector<uint8_t> keep(cells, cells + pc::kTextBytes);
  if (on)
    for (int i = 0; i < 256; ++i) pc::GetDac(static_cast<uint8_t>(i), &dac_[i][0], &dac_[i][1], &dac_[i][2]);
  pc::SetVideoMode(on ? 3 : 0x13);
  std::copy(keep.begin(), keep.end(), pc::TextMemory());
  if (on) return;
  // The palette as it was, faded or not; then the frame again.
  for (int i = 0; i < 256; ++i) pc::SetDac(static_cast<uint8_t>(i), dac_[i][0], dac_[i][1], dac_[i][2]);
  gfx_.Present(screen_);
}

}  // namespace rt
