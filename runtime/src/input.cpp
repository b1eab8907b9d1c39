// The player's side: keys, the order line, walkthroughs and saved games.
//
// Saved game (<name>.SAV in the project), little-endian:
//   "VXRPARTIDA" | u16 version | u32 database signature | u16 objects |
//   u16 locations | 256 flags | per object: location, weight, u16 attributes |
//   per location: lit, 8 x (direction, destination) | 4 stacks and 4 queues:
//   u8 count + values | 4 sets: 32 bytes | u16 indicators | max objects |
//   max weight | u32 checksum of everything before it
#include <algorithm>

#include "game.h"
#include "pc/beside.h"
#include "pc/bytes.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/plain.h"
#include "pc/textfile.h"
#include "sysmess.h"

namespace rt {

namespace {

constexpr char kSaveMagic[] = "VXRPARTIDA";
constexpr size_t kSaveMagicBytes = 10;
constexpr uint16_t kSaveVersion = 1;
constexpr size_t kMaxOrderChars = 255;
constexpr uint8_t kScanF1 = 0x3B, kScanF9 = 0x43;

uint32_t Checksum(const uint8_t* p, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 16777619u;
  return h;
}

// Output and expectations compare with runs of blanks as one space, without
// regard to case or accents: wrapping and capitals must not fail a check.
std::string Normalize(std::string_view text, bool fold = true) {
  std::string folded = fold ? FoldWord(text) : std::string(text), out;
  for (char c : folded) {
    bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (blank) {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

}  // namespace

std::string LoadWalkthrough(const std::string& name, Walkthrough* out, const std::string& shown) {
  const std::string& label = shown.empty() ? name : shown;
  std::vector<uint8_t> bytes;
  int err = pc::dos::ReadFile(name, &bytes);
  if (err == pc::dos::kFileNotFound || err == pc::dos::kPathNotFound)
    return "No se encuentra el recorrido " + label;
  if (err != pc::dos::kOk) return "No se puede leer el recorrido " + label;
  return ParseWalkthrough(bytes, label, out);
}

std::string ParseWalkthrough(const std::vector<uint8_t>& bytes, const std::string& name, Walkthrough* out) {
  out->file = name;
  out->lines.clear();
  out->next = 0;
  // A Ctrl-Z ends the text, as DOS read it; then the text is UTF-8 (any
  // Linux editor) or code page 850 (a DOS one), by the rule the compilers
  // use, so orders and expectations read as the author typed them.
  std::string text(bytes.begin(), bytes.end());
  text = text.substr(0, text.find('\x1A'));
  const bool was_utf8 = pc::cp850::ValidUtf8(text);
  if (auto fault = pc::cp850::EditorTextToCp850(&text))
    return name + rt::Cp(", línea ") + std::to_string(fault->line) +
           rt::Cp(": carácter sin forma en la página de códigos 850, columna ") +
           std::to_string(fault->column);
  // UTF-8 typed into a code page 850 file would never match the game's text
  // (a "! sótano" would pass whatever the game said).
  if (!was_utf8)
    if (auto mixed = pc::cp850::FirstUtf8Stretch(text))
      return name + rt::Cp(", línea ") + std::to_string(mixed->line) +
             rt::Cp(": texto en UTF-8 en un recorrido en la página de códigos 850, columna ") +
             std::to_string(mixed->column) + rt::Cp(" (guárdalo todo en UTF-8)");
  std::string line;
  int number = 1;
  auto finish = [&]() -> std::string {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxOrderChars)
      return name + rt::Cp(", línea ") + std::to_string(number) + rt::Cp(": línea de más de 255 caracteres");
    size_t start = line.find_first_not_of(' ');
    std::string t = start == std::string::npos ? "" : line.substr(start);
    if (!t.empty() && t[0] != ';') {
      char kind = 'o';
      if (t[0] == '?' || t[0] == '!') kind = t[0];
      if (kind != 'o' || t[0] == '>') t = t.substr(1);
      size_t s = t.find_first_not_of(' ');
      t = s == std::string::npos ? "" : t.substr(s);
      if (kind != 'o' && t.empty())
        return name + rt::Cp(", línea ") + std::to_string(number) + rt::Cp(": comprobación sin texto");
      out->lines.push_back({number, kind, t});
    }
    line.clear();
    ++number;
    return "";
  };
  for (char c : text) {
    auto b = static_cast<uint8_t>(c);
    if (b == '\n') {
      if (std::string e = finish(); !e.empty()) return e;
      continue;
    }
    if (b == '\t') b = ' ';
    if (b < 32 && b != '\r')
      return name + rt::Cp(" no es un recorrido: la línea ") + std::to_string(number) +
             " tiene caracteres de control";
    line += static_cast<char>(b);
  }
  if (!line.empty())
    if (std::string e = finish(); !e.empty()) return e;
  return "";
}

// A key as the runtime counts it: the character, or the scan code of an
// extended key. Scripts and walkthroughs answer every wait with Enter.
bool Game::ScriptedWaits() const {
  // Plain-text play waits for a line while there can be one.
  if (plain_ && !plain_ended_ && !(walk_ && walk_->next < walk_->lines.size())) return false;
  return headless_ || !pc::HaveMachine() || (walk_ && walk_->next < walk_->lines.size());
}

uint16_t Game::WaitKey(int timeout_ticks) {
  if (plain_ && !ScriptedWaits()) return last_key_ = PlainKey();
  if (ScriptedWaits()) {
    last_key_ = 13;
    return 13;
  }
  DrawStatus();
  screen_.PlaceCursor();
  PresentGraphics();
  uint32_t start = pc::TickCount();
  for (;;) {
    uint16_t key = 0;
    if (pc::KeyWaiting(&key)) {
      pc::ReadKey();
      if (TestModeKey(key)) continue;
      last_key_ = static_cast<uint16_t>((key & 0xFF) ? (key & 0xFF) : (key >> 8));
      screen_.ReadDone();
      return last_key_;
    }
    if (timeout_ticks > 0 && pc::TickCount() - start >= static_cast<uint32_t>(timeout_ticks)) return 0;
  }
}

void Game::CheckExpectations() {
  if (!walk_) return;
  while (walk_->next < walk_->lines.size() && walk_->lines[walk_->next].kind != 'o') {
    const Walkthrough::Line& l = walk_->lines[walk_->next];
    std::string_view since = std::string_view(screen_.transcript).substr(std::min(mark_, screen_.transcript.size()));
    bool has = Normalize(since).find(Normalize(l.text)) != std::string::npos;
    if ((l.kind == '?') != has) {
      std::string shown = Normalize(since, false);
      if (shown.size() > 400) shown = shown.substr(0, 400) + "...";
      std::string after = last_order_.empty() ? "al empezar la partida" : rt::Cp("tras la orden «") + last_order_ + rt::Cp("»");
      // Which entry answered, where the author wrote it.
      const Process* responses = db_->processes[kResponseProcess].get();
      if (!last_order_.empty() && answered_entry_ >= 0 && responses)
        after += rt::Cp(" (respondió ") + WhereEntry(*responses, static_cast<size_t>(answered_entry_)) + ")";
      // The two texts start in one column, whichever the check was.
      failure_ = walk_->file + rt::Cp(", línea ") + std::to_string(l.number) + ": " + after + "\r\n  " +
                 (l.kind == '?' ? rt::Cp("se esperaba:    «") : rt::Cp("no se esperaba: «")) + l.text +
                 rt::Cp("»\r\n  se obtuvo:      «") + shown + rt::Cp("»");
      stop_ = Stop::kError;
      return;
    }
    ++walk_->next;
  }
}

// ---- plain-text play ----

void Game::PlainFlush() {
  if (plain_out_ >= screen_.transcript.size()) return;
  pc::plain::Write(std::string_view(screen_.transcript).substr(plain_out_));
  plain_out_ = screen_.transcript.size();
}

// The next line of standard input; false when input ended, which ends the
// game as the player leaving it would.
bool Game::PlainLine(std::string* line) {
  bool cut = false;
  if (!pc::plain::ReadLine(line, kMaxOrderChars, &cut)) {
    plain_ended_ = true;
    if (stop_ == Stop::kNone) stop_ = Stop::kExit;
    return false;
  }
  if (cut) pc::plain::Write(rt::Cp("\n[La línea tenía más de 255 caracteres: sólo cuentan los primeros.]\n"));
  return true;
}

// A key wait is answered by a line: an empty one is Enter, one character is
// that key; a longer line is an order typed ahead, so the wait takes Enter
// and the line is kept for the next prompt rather than lost.
uint16_t Game::PlainKey() {
  PlainFlush();
  bool at_line_start = screen_.transcript.empty() || screen_.transcript.back() == '\n';
  pc::plain::Write(rt::Cp(at_line_start ? "[Pulse Intro]" : "\n[Pulse Intro]"));
  std::string line;
  bool got = plain_pending_.empty() && PlainLine(&line);
  // A pipe does not echo the answer: the next text starts on a line of its own.
  if (!pc::plain::InputIsTerminal() || !got) pc::plain::Write("\n");
  screen_.ReadDone();
  if (!got || line.empty()) return 13;
  if (line.size() == 1) return static_cast<uint8_t>(line[0]);
  plain_pending_ = line;
  return 13;
}

std::string Game::ReadLine(bool is_order) {
  if (walk_) {
    CheckExpectations();
    if (stop_ != Stop::kNone) return "";
    if (walk_->next < walk_->lines.size()) {
      std::string line = walk_->lines[walk_->next++].text;
      screen_.Write(line);
      screen_.NewLine();
      screen_.ReadDone();
      last_order_ = line;
      mark_ = screen_.transcript.size();
      return line;
    }
    if (!keep_playing_) {
      stop_ = Stop::kExit;
      return "";
    }
  }
  if (plain_) {
    // Timeouts do not apply: a reader or a pipe takes the time it takes.
    std::string line;
    bool echoed = false;
    if (!plain_pending_.empty()) {
      line = std::move(plain_pending_);
      plain_pending_.clear();
    } else {
      PlainFlush();
      if (!PlainLine(&line)) return "";
      echoed = pc::plain::InputIsTerminal();
    }
    screen_.Write(line);
    screen_.NewLine();
    screen_.ReadDone();
    // The terminal showed the line as it was typed; a pipe gets it written
    // after the prompt, so the transcript reads as a dialogue.
    if (echoed) plain_out_ = screen_.transcript.size();
    last_order_ = line;
    mark_ = screen_.transcript.size();
    return line;
  }
  if (headless_ || !pc::HaveMachine()) {
    stop_ = Stop::kExit;
    return "";
  }
  TextWindow& w = screen_.Cur();
  if (w.col >= w.width) screen_.NewLine();
  const int r0 = w.row, c0 = w.col;
  std::string buf = typed_;
  typed_.clear();
  auto draw = [&] {
    int room = (w.height - r0) * w.width - c0 - 1;
    std::string_view shown(buf);
    if (static_cast<int>(shown.size()) > room) shown.remove_prefix(shown.size() - std::max(room, 0));
    int cells = (w.height - r0) * w.width - c0;
    for (int i = 0; i < cells; ++i) {
      int idx = c0 + i;
      uint8_t ch = i < static_cast<int>(shown.size()) ? static_cast<uint8_t>(shown[i]) : ' ';
      screen_.Put(w.top + r0 + idx / w.width, w.left + idx % w.width, ch, w.Attr());
    }
    int idx = c0 + static_cast<int>(shown.size());
    pc::SetCursorPosition(w.top + r0 + idx / w.width, w.left + idx % w.width);
    DrawStatus();
    PresentGraphics();
  };
  pc::SetCursorType(0x0607);
  pc::SetAwaiting(pc::Awaiting::kLine);
  draw();
  const int timeout = is_order && timeout_seconds_ ? static_cast<int>(timeout_seconds_ * pc::kTicksPerSecond) : 0;
  uint32_t start = pc::TickCount();
  for (;;) {
    uint16_t key = 0;
    if (!pc::KeyWaiting(&key)) {
      if (timeout > 0 && pc::TickCount() - start >= static_cast<uint32_t>(timeout)) {
        timed_out_ = true;
        typed_ = buf;  // what was typed comes back at the next order
        buf.clear();
        draw();
        w.row = r0;
        w.col = c0;
        screen_.NewLine();
        pc::SetAwaiting(pc::Awaiting::kKey);
        return "";
      }
      continue;
    }
    pc::ReadKey();
    if (TestModeKey(key)) {
      draw();
      continue;
    }
    uint8_t ch = static_cast<uint8_t>(key & 0xFF), scan = static_cast<uint8_t>(key >> 8);
    if (ch == 13) break;
    if (ch == 8 || ch == 127) {
      if (!buf.empty()) buf.pop_back();
    } else if (ch == 27) {
      buf.clear();
    } else if (ch == 0 && scan >= kScanF1 && scan <= kScanF9) {
      buf += db_->function_keys[scan - kScanF1];
      if (buf.size() > kMaxOrderChars) buf.resize(kMaxOrderChars);
    } else if (ch >= 32 && buf.size() < kMaxOrderChars) {
      buf += static_cast<char>(ch);
    }
    draw();
  }
  pc::SetAwaiting(pc::Awaiting::kKey);
  // The line stays on screen as typed, and goes into the transcript.
  std::string typed = buf;
  buf.clear();
  draw();
  w.row = r0;
  w.col = c0;
  screen_.Write(typed);
  screen_.NewLine();
  screen_.ReadDone();
  last_order_ = typed;
  mark_ = screen_.transcript.size();
  return typed;
}

bool Game::AskYes(int sysmess) {
  Sys(sysmess);
  std::string answer = FoldWord(ReadLine(false));
  size_t s = answer.find_first_not_of(' ');
  return s != std::string::npos && answer[s] == 's';
}

void Game::ReadOrderLine() {
  int saved = screen_.current();
  screen_.Select(input_window_);
  CheckExpectations();  // the answer to the last order ends before the prompt
  if (stop_ != Stop::kNone) return;
  // Read aloud or in braille, the prompt starts a line of its own.
  if (plain_ && !screen_.transcript.empty() && screen_.transcript.back() != '\n') screen_.NewLine();
  Sys(prompt_);
  line_ = ReadLine(true);
  if (saved != input_window_) screen_.Select(saved);
  parser_.SetLine(line_);
  line_read_ = true;
}

// The text since `transcr 1` is added to TRANSCR.TXT in the project, as a
// DOS text; a file that cannot be written is said on the screen.
void Game::FlushTranscript() {
  std::string name = (save_dir_.empty() ? "" : save_dir_ + "\\") + kTranscriptFile;
  std::vector<uint8_t> bytes;
  int err = pc::dos::ReadFile(name, &bytes);
  if (err != pc::dos::kOk && err != pc::dos::kFileNotFound) bytes.clear();
  std::string_view add = std::string_view(screen_.transcript).substr(std::min(transcript_from_, screen_.transcript.size()));
  for (char c : add) {
    if (c == '\n') bytes.push_back('\r');
    bytes.push_back(static_cast<uint8_t>(c));
  }
  transcript_from_ = screen_.transcript.size();
  if ((err != pc::dos::kOk && err != pc::dos::kFileNotFound) ||
      pc::dos::ReplaceFile(name, bytes) != pc::dos::kOk) {
    Print(rt::Cp("[No se puede escribir ") + kTranscriptFile + "]");
    screen_.NewLine();
  }
}

// ---- saved games ----

std::vector<uint8_t> Game::Serialize() const {
  pc::ByteWriter w;
  w.Bytes(kSaveMagic, kSaveMagicBytes);
  w.U16(kSaveVersion);
  w.U32(db_->signature);
  w.U16(static_cast<uint16_t>(st_.object_location.size()));
  w.U16(static_cast<uint16_t>(st_.location_lit.size()));
  w.Bytes(st_.flags.data(), st_.flags.size());
  for (size_t o = 0; o < st_.object_location.size(); ++o) {
    w.U8(st_.object_location[o]);
    w.U8(st_.object_weight[o]);
    w.U16(st_.object_attributes[o]);
  }
  for (size_t l = 0; l < st_.location_lit.size(); ++l) {
    w.U8(st_.location_lit[l]);
    for (const Exit& e : st_.exits[l]) {
      w.U8(e.direction);
      w.U8(e.destination);
    }
  }
  for (const auto* group : {&st_.stacks, &st_.queues})
    for (const auto& v : *group) {
      w.U8(static_cast<uint8_t>(v.size()));
      w.Bytes(v.data(), v.size());
    }
  for (const auto& set : st_.sets)
    for (int byte = 0; byte < 32; ++byte) {
      uint8_t b = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (set.test(byte * 8 + bit)) b = static_cast<uint8_t>(b | 1 << bit);
      w.U8(b);
    }
  w.U16(st_.indicators);
  w.U8(st_.max_objects);
  w.U8(st_.max_weight);
  w.U32(Checksum(w.bytes().data(), w.size()));
  return w.bytes();
}

bool Game::Deserialize(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < kSaveMagicBytes + 4) return false;
  if (Checksum(bytes.data(), bytes.size() - 4) != pc::GetU32(&bytes[bytes.size() - 4])) return false;
  pc::ByteReader r(bytes.data(), bytes.size() - 4);
  char magic[kSaveMagicBytes];
  r.Bytes(magic, kSaveMagicBytes);
  if (!std::equal(magic, magic + kSaveMagicBytes, kSaveMagic)) return false;
  if (r.U16() != kSaveVersion || r.U32() != db_->signature) return false;
  if (r.U16() != st_.object_location.size() || r.U16() != st_.location_lit.size()) return false;
  State s = st_;
  r.Bytes(s.flags.data(), s.flags.size());
  for (size_t o = 0; o < s.object_location.size(); ++o) {
    s.object_location[o] = r.U8();
    s.object_weight[o] = r.U8();
    s.object_attributes[o] = r.U16();
  }
  for (size_t l = 0; l < s.location_lit.size(); ++l) {
    s.location_lit[l] = r.U8() != 0;
    for (Exit& e : s.exits[l]) {
      e.direction = r.U8();
      e.destination = r.U8();
      if (e.direction != 255 && e.destination >= s.location_lit.size()) return false;
    }
  }
  for (auto* group : {&s.stacks, &s.queues})
    for (auto& v : *group) {
      uint8_t n = r.U8();
      if (n > kStackDepth) return false;
      v.resize(n);
      r.Bytes(v.data(), n);
    }
  for (auto& set : s.sets) {
    set.reset();
    for (int byte = 0; byte < 32; ++byte) {
      uint8_t b = r.U8();
      for (int bit = 0; bit < 8; ++bit)
        if (b >> bit & 1) set.set(byte * 8 + bit);
    }
  }
  s.indicators = r.U16();
  s.max_objects = r.U8();
  s.max_weight = r.U8();
  if (r.short_read() || r.remaining() != 0) return false;
  if (s.flags[kFlagLocation] >= s.location_lit.size()) return false;
  st_ = std::move(s);
  Sync();
  return true;
}

namespace {
// The file of a saved game: the name as typed, folded to a DOS name of
// letters and digits, in the project directory.
std::string SaveName(const std::string& dir, const std::string& typed) {
  std::string name;
  for (char c : FoldWord(typed))
    if (((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) && name.size() < 8)
      name += static_cast<char>(c >= 'a' ? c - 32 : c);
  if (name.empty()) return "";
  return (dir.empty() ? "" : dir + "\\") + name + ".SAV";
}
}  // namespace

void Game::SaveGame() {
  Sys(kSysFileName);
  std::string file = SaveName(save_dir_, ReadLine(false));
  if (stop_ != Stop::kNone) return;
  std::vector<uint8_t> bytes = Serialize();
  if (file.empty() || pc::dos::ReplaceFile(file, bytes) != pc::dos::kOk) {
    Sys(kSysSaveFailed);
  } else {
    Sys(kSysSaved);
  }
  screen_.NewLine();
}

void Game::LoadGame() {
  Sys(kSysFileName);
  std::string file = SaveName(save_dir_, ReadLine(false));
  if (stop_ != Stop::kNone) return;
  std::vector<uint8_t> bytes;
  if (file.empty() || pc::dos::ReadFile(file, &bytes) != pc::dos::kOk || !Deserialize(bytes)) {
    Sys(kSysBadSave);
  } else {
    Sys(kSysLoaded);
  }
  screen_.NewLine();
}

}  // namespace rt
