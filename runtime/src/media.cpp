// Media commands: pictures, animations, fonts and the screen mode.
#include <algorithm>
#include <memory>
#include <utility>

#include "fli.h"
#include "game.h"
#include "palette_fx.h"
#include "pc/dos.h"
#include "pc/machine.h"

namespace rt {

// Each once: a process that asks every turn for a missing file must not
// grow the list for ever.
void Game::MediaNote(std::string why) {
  if (std::find(media_.notes.begin(), media_.notes.end(), why) != media_.notes.end()) return;
  // A walkthrough also gets the note in the text where it happens, so that
  // "! Aviso" after an order checks that its media were there and sound.
  if (walk_) {
    screen_.Write("Aviso: " + why);
    screen_.NewLine();
  }
  media_.notes.push_back(std::move(why));
}

// Graphics only where a player looks: never in scripts or walkthroughs,
// whose transcript is the text screen.
bool Game::CanShowGraphics() const { return !headless_ && !walk_ && pc::HaveMachine(); }

void Game::PictureCommand(int n) {
  media_.picture = static_cast<uint16_t>(n);
  if (std::string why = gfx_.Load(n); !why.empty()) MediaNote(why);
}

void Game::DisplayCommand(bool on, int x, int y) {
  media_.picture_shown = on;
  if (!on) plain_picture_ = -1;
  if (on && !gfx_.loaded()) {
    MediaNote("no hay dibujo cargado para mostrar (dibujo " + std::to_string(media_.picture) + ")");
    return;
  }
  gfx_.Show(on, x, y);
  if (on && CanShowGraphics()) EnterGraphics("dibujo " + std::to_string(media_.picture));
}

void Game::BorderCommand(int colour) {
  media_.border = static_cast<uint8_t>(colour);
  if (CanShowGraphics()) pc::SetBorderColour(media_.border);
}

// What is on the screen flashes: the graphics frame is brought up to date first.
void Game::FlashCommand(int times) {
  if (!CanShowGraphics()) return;
  PresentGraphics();
  FlashScreen(times);
}

void Game::FontCommand(int n) {
  media_.font = static_cast<uint8_t>(n);
  if (std::string why = gfx_.LoadFont(n); !why.empty()) MediaNote(why);
}

// Played through on a screen that can show it, else only read, so that a
// damaged file is noted in the diagnostics all the same.
void Game::AnimCommand(int n) {
  media_.anim = static_cast<uint16_t>(n);
  const std::string name = std::to_string(n) + ".FLI";
  std::vector<uint8_t> bytes;
  if (pc::dos::ReadFile(name, &bytes) != pc::dos::kOk) {
    MediaNote("no se encuentra la animaci\xA2n " + name);
    return;
  }
  FliHeader head;
  if (std::string why = ReadFliHeader(bytes.data(), bytes.size(), &head); !why.empty()) {
    MediaNote(name + ": " + why);
    return;
  }
  bool show = CanShowGraphics() && EnterGraphics("animaci\xA2n " + name);
  auto screen = std::make_unique<FliScreen>();
  int frames = 0;
  // Frames keep to a schedule from the first one, so time spent drawing
  // (a slow terminal) is not added to every frame's wait.
  const uint64_t start = pc::ClockMicroseconds();
  const uint64_t frame_us = static_cast<uint64_t>(FliFrameMs(head)) * 1000;
  std::string why = PlayFli(bytes.data(), bytes.size(), screen.get(), [&](const FliScreen& s, int) {
    ++frames;
    if (!show) return;
    for (int i = 0; i < 256; ++i)
      pc::SetDac(static_cast<uint8_t>(i), s.palette[i * 3], s.palette[i * 3 + 1], s.palette[i * 3 + 2]);
    gfx_.Blit(s.pixels.data(), kFliWidth, kFliHeight);
    const uint64_t due = start + frames * frame_us, now = pc::ClockMicroseconds();
    if (now < start) {
      pc::Delay(FliFrameMs(head));  // the clock passed midnight
    } else if (now < due) {
      pc::Delay(static_cast<int>((due - now + 500) / 1000));
    } else {
      pc::Delay(0);  // late: show the next frame at once, still taking keys
    }
  });
  if (!why.empty()) MediaNote(name + ": " + why);
  if (show && frames > 0) {
    Picture last;
    last.width = kFliWidth;
    last.height = kFliHeight;
    last.pixels.assign(screen->pixels.begin(), screen->pixels.end());
    last.palette = screen->palette;
    gfx_.Keep(std::move(last));
    gfx_.Present(screen_);
  }
}

void Game::LoadIconCommand(int slot, int n) {
  media_.icons[slot] = static_cast<uint16_t>(n);
  std::string why = LoadIcon(n, &icon_data_[slot]);
  media_.icon_loaded[slot] = why.empty();
  if (!why.empty()) MediaNote(why);
}

// Over the picture in graphics mode; the text screen has no place for it.
void Game::DrawIconCommand(int slot, int x, int y) {
  if (!media_.icon_loaded[slot] || icon_data_[slot].width == 0) {
    MediaNote("b\xA3" "fer de icono " + std::to_string(slot + 1) + " vac\xA1o");
    return;
  }
  if (gfx_.active()) gfx_.AddIcon(icon_data_[slot], x, y);
}

void Game::PresentGraphics() {
  if (gfx_.active() && text_over_ == 0) gfx_.Present(screen_);
}

}  // namespace rt
