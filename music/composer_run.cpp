// The composer's start-up and main loop.
#include <algorithm>
#include <string>

#include "composer.h"
#include "fm_access.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "toolkit/dialog.h"

namespace pautas {
namespace {

// Registered with pc::dos::AddExitHook in StartComposer, and also called directly when
// RunComposer's loop ends.
void SilenceOnExit() { music::FmSilenceAll(); }

// Waits for the retrace as the screen's redraw did, so it never tears.
void Redraw(Editor& ed) {
  // The pointer is hidden only while the editor is drawn, and only when a mouse driver was found.
  pc::WaitRetrace();
  if (ed.mouse) pc::MouseHide();
  DrawEditor(ed);
  if (ed.mouse) pc::MouseShow();
}

}  // namespace

// Scans the bank's 1024-byte head up to the first 0x1A byte, splitting it into lines at CR or LF
// and dropping bytes below 32. A line whose first non-space text is a number from 1 to 255
// followed by a space names that instrument with the rest of the line, so "  12 Piano" sets
// names[12] to "Piano". A later line with the same number overwrites the earlier one.
void ParseInstrumentNames(const std::vector<uint8_t>& bank, std::array<std::string, 256>* names) {
  size_t end = std::min<size_t>(bank.size(), music::kBankHeadBytes);
  auto take = [names](const std::string& l) {
    size_t i = l.find_first_not_of(' ');
    if (i == std::string::npos) return;
    size_t j = i;
    int n = 0;
    while (j < l.size() && l[j] >= '0' && l[j] <= '9' && n < 1000) n = n * 10 + (l[j++] - '0');
    if (j == i || n < 1 || n > 255 || j >= l.size() || l[j] != ' ') return;
    (*names)[n] = l.substr(j + 1);
  };
  std::string line;
  for (size_t i = 0; i < end && bank[i] != 0x1A; ++i) {
    if (bank[i] == '\r' || bank[i] == '\n') {
      take(line);
      line.clear();
    } else if (bank[i] >= 32) {
      line.push_back(static_cast<char>(bank[i]));
    }
  }
  // The last line may end at 0x1A or at the end of the head without a line break.
  take(line);
}

void StartComposer(Editor& ed) {
  tk::StartToolkit();
  // This result also decides whether ExportWavDialog reloads the composer's default instruments.
  ed.fm_present = music::FmDetect(music::FmForm::kComposer);
  if (ed.fm_present) {
    music::FmInit();
    for (int c = 1; c <= music::kChannels; ++c)
      music::FmLoadInstrument(music::FmForm::kComposer, c, music::kComposerDefaultInstrument);
  }
  pc::dos::AddExitHook(SilenceOnExit);
  // Without a driver the keyboard does it all; the mouse is never asked.
  ed.mouse = pc::MousePresent();
  ed.song = music::Song{};
  // The count is derived from the bank's size. If ReadFile fails below, every instrument simply
  // has no name.
  pc::dos::Check(music::BankInstrumentCount(music::kBankName, &ed.instrument_count));
  std::vector<uint8_t> bank;
  if (pc::dos::ReadFile(music::kBankName, &bank) == pc::dos::kOk) ParseInstrumentNames(bank, &ed.instrument_names);
  tk::SetSavedSize(80, 25, ed.saved);
  ed.song.instruments.fill(0);
  ed.song.tempo = 1;
  ed.song.increment = 1;
  ed.first_row = 1;
  ed.block_channel = ed.block_start = ed.block_end = ed.block_pattern = 0;
  ed.cursor_row = ed.cursor_channel = 1;
  pc::console::Window(1, 1, 80, 25);
  pc::console::TextAttr(0x07);
  pc::console::ClrScr();
  DrawTitleAndMenu();
  ed.song.default_octave = 1;
  ed.unsaved = false;
  tk::CursorOff();
  DrawEditor(ed);
  if (ed.mouse) pc::MouseShow();
}

int RunComposer() {
  Editor ed;
  StartComposer(ed);
  tk::PolledKey polled;
  while (!ed.quit) {
    int x = 0, y = 0, buttons = 0;
    if (ed.mouse) pc::MouseState(&x, &y, &buttons);
    bool got;
    {
      pc::CloseKeyScope close_key;
      got = tk::PollKey(polled);
    }
    // A close request arrives as a key whose scan code, shifted into the high byte, equals
    // pc::kCloseKey. It is handled before any click in the same pass.
    if (got && polled.scan << 8 == pc::kCloseKey) {
      // Closing the window: the exit question when the song has unsaved
      // changes, else the same way out without it.
      if (ed.unsaved ? ExitDialog(ed) : (LeaveScreen(ed), true)) ed.quit = true;
      else Redraw(ed);
      continue;
    }
    // The scan code goes in the high byte and the character in the low byte; 0 means no key.
    Key key = got ? static_cast<Key>(polled.scan << 8 | polled.character) : 0;
    if (buttons & 1) {
      bool wait_release = false;
      // Mouse coordinates are divided by 8 to give text cells. The click's key replaces any key
      // polled in the same pass.
      key = HandleClick(ed, x / 8, y / 8, &wait_release);
      if (wait_release) {
        // Waits until both the left and right buttons are released, so a single press is not
        // handled again on the next pass.
        for (int b = buttons; b & 3;) pc::MouseState(&x, &y, &b);
      }
    } else if (!got) {
      // With neither a click nor a key, nothing changes, so the loop polls again without
      // redrawing.
      continue;
    }
    if (key != 0) HandleKey(ed, key);
    if (!ed.quit) Redraw(ed);
  }
  // Silences the chip before returning, on top of the exit hook.
  music::FmSilenceAll();
  return 0;
}

}  // namespace pautas
