// The step-by-step mode: before an instruction runs, a panel over the lower
// rows of the screen shows it as VXR.CON names it, where it stands, the flags
// and the order, and waits for a key that says how far to go.
#include <algorithm>

#include "game.h"
#include "pc/machine.h"

namespace rt {

namespace {

constexpr int kPanelTop = 15;  // rows 15-24
constexpr int kFlagsPerRow = 10;
constexpr int kFlagRows = 4;
constexpr int kFlagsPerPage = kFlagsPerRow * kFlagRows;
constexpr int kFlagPages = (256 + kFlagsPerPage - 1) / kFlagsPerPage;
constexpr uint8_t kPanelAttr = 0x1F, kTitleAttr = 0x30, kChangedAttr = 0x1E;
constexpr uint16_t kProcessCode = 103, kStopCode = 268, kWriteCode = 276;
constexpr uint16_t kScanPgUp = 0x49, kScanPgDn = 0x51;

}  // namespace

std::string Game::InstrText(const Process& p, const Instr& in) const {
  std::string s = in.code < kCommandCount ? kCommands[in.code].name : "?";
  if (in.code == kWriteCode) return s;  // its text has rows of its own
  const char* sig = in.code < kCommandCount ? kCommands[in.code].signature : "0";
  for (int i = 0; i < in.count && i < 3; ++i) {
    const Param& q = in.p[i];
    const char kind = i < 2 && sig[0] && sig[1 + i] ? sig[1 + i] : '1';
    s += ' ';
    if (kind == '4') {
      s += q.value < p.names.size() ? p.names[q.value] : "?";
    } else if (q.indirect) {
      // The value the flag holds now is what the instruction will use.
      s += "@" + std::to_string(q.value & 0xFF) + "(=" + std::to_string(st_.flags[q.value & 0xFF]) + ")";
    } else {
      s += std::to_string(q.value);
    }
  }
  return s;
}

void Game::DrawStepPanel(const Process& p, const Instr& in) {
  auto row = [&](int r, std::string text, uint8_t attr) {
    text.resize(pc::kTextColumns, ' ');
    for (int c = 0; c < pc::kTextColumns; ++c) screen_.Put(r, c, static_cast<uint8_t>(text[c]), attr);
  };
  row(kPanelTop,
      " Paso a paso: " + p.file + " entrada " + std::to_string(in.entry) + " byte " + std::to_string(in.offset) +
          " nivel " + std::to_string(depth_),
      kTitleAttr);
  row(kPanelTop + 1, " " + InstrText(p, in), kPanelAttr);
  // A write text may run to thousands of characters: two rows of it.
  std::string text;
  if (in.code == kWriteCode && in.p[0].value < p.texts.size()) {
    const std::string& t = p.texts[in.p[0].value];
    for (char ch : t) text += static_cast<unsigned char>(ch) < 32 ? ' ' : ch;
    constexpr size_t kRoom = 2 * 80 - 4;
    if (text.size() > kRoom) text = text.substr(0, kRoom - 3) + "...";
    text = " {" + text + "}";
  }
  row(kPanelTop + 2, text.substr(0, std::min<size_t>(text.size(), 80)), kPanelAttr);
  row(kPanelTop + 3, text.size() > 80 ? text.substr(80) : "", kPanelAttr);
  for (int r = 0; r < kFlagRows; ++r) {
    row(kPanelTop + 4 + r, "", kPanelAttr);
    for (int k = 0; k < kFlagsPerRow; ++k) {
      int flag = flag_page_ * kFlagsPerPage + r * kFlagsPerRow + k;
      if (flag > 255) break;
      std::string number = std::to_string(flag), value = std::to_string(st_.flags[flag]);
      std::string cell = std::string(3 - number.size(), ' ') + number + "=" + value + std::string(4 - value.size(), ' ');
      uint8_t attr = st_.flags[flag] != step_flags_[flag] ? kChangedAttr : kPanelAttr;
      for (int c = 0; c < 8; ++c) screen_.Put(kPanelTop + 4 + r, k * 8 + c, static_cast<uint8_t>(cell[c]), attr);
    }
  }
  auto word = [&](const std::vector<Word>& list, uint8_t code) {
    return code == kAny ? std::string("-") : std::to_string(code) + " " + WordFor(list, code);
  };
  row(kPanelTop + 8,
      " Orden: V " + word(db_->verbs, st_.flags[kFlagVerb]) + " N " + word(db_->nouns, st_.flags[kFlagNoun]) +
          " P " + word(db_->preps, st_.flags[kFlagPrep]) + " N2 " + word(db_->nouns, st_.flags[kFlagNoun2]) +
          " L " + std::to_string(st_.flags[kFlagLocation]),
      kPanelAttr);
  row(kPanelTop + 9, Cp(" Intro paso  P sin entrar  E entrada  C hasta STOP  RePág/AvPág flags"), kTitleAttr);
}

// Answers whether the player was asked for a key.
bool Game::StepAt(const Process& p, const Instr& in, bool entry_start) {
  bool halt = in.code == kStopCode;
  switch (step_mode_) {
    case StepMode::kStep: halt = true; break;
    case StepMode::kOver: halt = halt || depth_ <= step_depth_; break;
    case StepMode::kEntry: halt = halt || entry_start; break;
    case StepMode::kRun: break;
  }
  if (!halt || headless_ || !pc::HaveMachine() || (walk_ && walk_->next < walk_->lines.size())) return false;
  step_mode_ = StepMode::kStep;
  // Open on the page of the first flag that changed since the last halt.
  for (int flag = 0; flag < 256; ++flag)
    if (st_.flags[flag] != step_flags_[flag]) {
      flag_page_ = flag / kFlagsPerPage;
      break;
    }
  const int rows = pc::kTextRows - kPanelTop;
  std::vector<std::pair<uint8_t, uint8_t>> under(static_cast<size_t>(rows) * pc::kTextColumns);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < pc::kTextColumns; ++c)
      under[r * pc::kTextColumns + c] = {screen_.Char(kPanelTop + r, c), screen_.Attr(kPanelTop + r, c)};
  const bool diag = diagnostics_;
  diagnostics_ = false;  // the status row would cover the panel's keys
  for (bool asking = true; asking;) {
    DrawStepPanel(p, in);
    const uint16_t saved_key = last_key_;
    uint16_t key = WaitKey();
    last_key_ = saved_key;  // the stepper's keys are not the game's
    switch (key) {
      case 13: case ' ': asking = false; break;
      case 'p': case 'P': step_mode_ = StepMode::kOver; step_depth_ = depth_; asking = false; break;
      case 'e': case 'E': step_mode_ = StepMode::kEntry; asking = false; break;
      case 'c': case 'C': step_mode_ = StepMode::kRun; asking = false; break;
      case kScanPgUp: flag_page_ = (flag_page_ + kFlagPages - 1) % kFlagPages; break;
      case kScanPgDn: flag_page_ = (flag_page_ + 1) % kFlagPages; break;
      default: break;
    }
  }
  diagnostics_ = diag;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < pc::kTextColumns; ++c) {
      auto [ch, attr] = under[r * pc::kTextColumns + c];
      screen_.Put(kPanelTop + r, c, ch, attr);
    }
  step_flags_ = st_.flags;
  return true;
}

}  // namespace rt
