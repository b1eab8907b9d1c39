// The diagnostics mode's status row: after every order, what the runtime
// understood and which entry of the response table answered, and the seed
// of the game's chance.
#include <algorithm>

#include "game.h"
#include "pc/machine.h"

namespace rt {

std::string Game::StatusRow() const {
  auto word = [&](const std::vector<Word>& list, uint8_t code) {
    return code == kAny ? std::string("-") : std::to_string(code) + " " + WordFor(list, code);
  };
  const int turns = st_.flags[kFlagTurns] | st_.flags[kFlagTurns + 1] << 8;
  // S, the seed of the game's chance: /SEMILLA with it plays a surprising game again.
  std::string row = "T" + std::to_string(turns) + " L" + std::to_string(st_.flags[kFlagLocation]) + " S" +
                    std::to_string(seed_);
  if (!have_order_) {
    row += " | sin orden";
  } else {
    // An adjective shows only when the order had one, so the row of an
    // adventure without them is as it was.
    auto adjective = [&](const char* tag, uint8_t code) {
      return code == kAny ? std::string() : std::string(" ") + tag + " " + word(db_->adjectives, code);
    };
    row += " | V " + word(db_->verbs, order_.verb) + " N " + word(db_->nouns, order_.noun) +
           adjective("A", order_.adjective) + " P " + word(db_->preps, order_.prep) + " N2 " +
           word(db_->nouns, order_.noun2) + adjective("A2", order_.adjective2) + " | ";
    const Process* responses = db_->processes[kResponseProcess].get();
    row += answered_entry_ >= 0 && responses ? WhereEntry(*responses, static_cast<size_t>(answered_entry_))
                                             : Cp("ninguna entrada");
  }
  return row + ShownFlagsText();
}

void Game::DrawStatus() {
  if (!diagnostics_ || !pc::HaveMachine() || headless_) return;
  std::string row = StatusRow();
  // The last picture or sound of the order that was not seen or heard; F2 has them all.
  // The count goes first: the row's end may be cut.
  if (order_media_ > 0) row += " | " + (order_media_ > 1 ? "(" + std::to_string(order_media_) + ") " : "") + last_media_;
  row.resize(80, ' ');
  for (int c = 0; c < 80; ++c) screen_.Put(24, c, static_cast<uint8_t>(row[c]), 0x30);
}

}  // namespace rt
