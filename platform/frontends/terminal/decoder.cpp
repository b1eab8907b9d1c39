/*
 * Turns terminal input bytes into BIOS key events and mouse reports. Decode walks the bytes once.
 * An ESC starts a CSI (parsed by ParseCsi into a Csi, then handled by Dispatch), an SS3, the Linux
 * console's ESC [ [ form or an Alt prefix; any other bytes are UTF-8, sent on as pasted text, C0
 * controls or characters. Every key path ends in Emitter, which folds in the prefix-key count,
 * builds a key name from the modifiers and pushes an InputEvent. DecoderState carries the prefix
 * count, paste mode, the CR seen in a paste and the held mouse buttons across calls, so the caller
 * passes the same state each time and feeds back the unused tail.
 */
#include "decoder.h"

#include "../../src/keys.h"
#include "../../src/machine_state.h"
#include "pc/cp850.h"

namespace pc::terminal {
namespace {

using internal::kAltFlag;
using internal::kCtrlFlag;
using internal::kShiftFlag;

constexpr char kEsc = 0x1B;
// Ctrl-] arrives as this C0 byte in the legacy encoding, and Control counts it as the prefix, like
// F12.
constexpr uint8_t kPrefixControl = 0x1D;  // Ctrl-]

// xterm's modifier parameter: 1 + (shift 1 | alt 2 | ctrl 4 | meta 8).
uint8_t Modifiers(int param) {
  // A missing parameter or 1 means no modifier; for example 6 gives bits 5, that is Shift and
  // Ctrl.
  if (param < 2) return 0;
  int bits = param - 1;
  uint8_t m = 0;
  if (bits & 1) m |= kShiftFlag;
  if (bits & (2 | 8)) m |= kAltFlag;  // meta counts as Alt
  if (bits & 4) m |= kCtrlFlag;
  return m;
}

// Maps the decoder's modifier flags to the BIOS shift byte; Shift is always reported as the left
// Shift.
uint8_t BiosShift(uint8_t mods) {
  uint8_t f = 0;
  if (mods & kShiftFlag) f |= kLeftShift;
  if (mods & kCtrlFlag) f |= kCtrl;
  if (mods & kAltFlag) f |= kAlt;
  return f;
}

// Builds the name prefix for KeyForName, always in the order Ctrl, Alt, Shift; Ctrl with Alt gives
// "Ctrl-Alt-".
std::string ModifierNames(uint8_t mods) {
  std::string s;
  if (mods & kCtrlFlag) s += "Ctrl-";
  if (mods & kAltFlag) s += "Alt-";
  if (mods & kShiftFlag) s += "Shift-";
  return s;
}

// Turns decoded keys into InputEvents and applies the prefix count kept in DecoderState; every key
// path resets that count, so a prefix applies to the next key only.
class Emitter {
 public:
  Emitter(DecoderState* st, std::vector<InputEvent>* out) : st_(st), out_(out) {}

  // A named key (F1, Up, Enter ...) with modifiers.
  void Named(std::string_view name, uint8_t mods) {
    if (name == "F12") {  // the prefix
      // The count stops at 3, so further presses of the prefix do nothing.
      if (st_->prefix < 3) ++st_->prefix;
      return;
    }
    // One prefix adds Alt and two add Ctrl, through TakePrefix.
    mods |= TakePrefix();
    // An Esc that the terminal itself reports with modifiers is dropped the same way.
    if (name == "Esc" && mods != 0) return;  // Esc after the prefix cancels it
    Push(internal::KeyForName(ModifierNames(mods) + std::string(name)), mods);
  }

  // A character (Unicode) with modifiers.
  void Character(uint32_t cp, uint8_t mods) {
    if (st_->prefix == 3) {  // prefix three times: a digit is a function key
      st_->prefix = 0;
      // Indexed by digit: '0' is F10 and '1' to '9' are F1 to F9. Any other character after three
      // prefixes is dropped, and the prefix is cleared.
      static const char* kF[] = {"F10", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9"};
      if (cp >= '0' && cp <= '9') Named(kF[cp - '0'], mods);
      return;
    }
    // Keys that have a name of their own go through Named so the modifiers reach them; a space
    // without Ctrl or Alt falls through as a plain character.
    switch (cp) {
      case 13: return Named("Enter", mods);
      case 9: return Named("Tab", mods);
      case 27: return Named("Esc", mods);
      case 127: case 8: return Named("Backspace", mods);
      case 32: if (mods & (kCtrlFlag | kAltFlag)) return Named("Space", mods | TakePrefix()); break;
      default: break;
    }
    mods |= TakePrefix();
    // ASCII passes through unchanged; any other code point becomes its code page 850 byte, and the
    // result is negative when there is none, so nothing is sent.
    int c = cp < 0x80 ? static_cast<int>(cp) : cp850::FromCodePoint(cp);
    if (c < 0) return;
    if ((mods & kShiftFlag) && !(mods & (kCtrlFlag | kAltFlag)))
      c = cp850::DosUpper(static_cast<uint8_t>(c));  // kitty reports the unshifted key
    // Without Ctrl or Alt the character itself is the key, and Shift shows only in the shift
    // flags.
    if ((mods & (kCtrlFlag | kAltFlag)) == 0) {
      Push(internal::CharacterKey(static_cast<uint8_t>(c)), mods);
      return;
    }
    if (c >= 0x80) return;  // no Alt or Ctrl form on a PC
    // Shift is left out of the name, so Ctrl-Shift-a looks up "Ctrl-a" while Shift stays in the
    // flags.
    std::string name = ModifierNames(mods & (kCtrlFlag | kAltFlag));
    name.push_back(static_cast<char>(c));
    Push(internal::KeyForName(name), mods);
  }

  // A C0 control character typed on its own (legacy encoding).
  void Control(uint8_t c) {
    // Ctrl-] counts as the prefix, the same as F12.
    if (c == kPrefixControl) {
      if (st_->prefix < 3) ++st_->prefix;
      return;
    }
    // After three prefixes only a digit has a meaning, and a control byte is not a digit, so it is
    // dropped.
    if (st_->prefix == 3) {
      st_->prefix = 0;
      return;
    }
    if (c == 13) return Named("Enter", 0);
    if (c == 9) return Named("Tab", 0);
    // The terminal's erase byte is checked before the fixed 8 and 0x7F. Whichever of the two it is
    // gives plain Backspace, and the other gives Ctrl-Backspace.
    if (c == st_->erase) return Named("Backspace", 0);
    if (c == 8 || c == 0x7F) return Named("Backspace", kCtrlFlag);
    // An LF on its own becomes Ctrl-Enter.
    if (c == 10) return Named("Enter", kCtrlFlag);
    // Every remaining control byte is a Ctrl key, and a pending prefix adds Alt or Ctrl on top.
    uint8_t mods = kCtrlFlag | TakePrefix();
    if (c == 0) return Push(0x0300, mods);
    // Bytes 1 to 26 are Ctrl with a letter: 1 is A, so 3 looks up "Ctrl-C". Bytes 8, 9, 10 and 13
    // never get this far.
    if (c >= 1 && c <= 26) {
      std::string name = ModifierNames(mods);
      name.push_back(static_cast<char>('A' + c - 1));
      return Push(internal::KeyForName(name), mods);
    }
    // The table is indexed from 0x1C. The 0x1D slot is zero because that byte is the prefix and
    // returns earlier, and Push drops a zero key anyway.
    static constexpr uint16_t kOthers[] = {0x2B1C, 0, 0x071E, 0x0C1F};  // 1C-1F
    if (c >= 0x1C && c <= 0x1F) Push(kOthers[c - 0x1C], mods);
  }

  // Pasted text is typed exactly as it comes, with no prefix, no modifiers and no commands.
  void Pasted(uint32_t cp) {
    bool after_cr = st_->pasted_cr;
    // This flag is kept across calls, so a CR at the end of one read and its LF at the start of
    // the next still make a single Enter.
    st_->pasted_cr = cp == 13;
    int c = cp < 0x80 ? static_cast<int>(cp) : cp850::FromCodePoint(cp);
    // A CR, or an LF not right after a CR, makes one key, and a tab has its own key. Other control
    // bytes, and characters with no code page 850 byte, are dropped.
    if (cp == 13 || (cp == 10 && !after_cr)) Push(0x1C0D, 0);
    else if (cp == 9) Push(0x0F09, 0);
    else if (c >= 32 && c != 127) Push(internal::CharacterKey(static_cast<uint8_t>(c)), 0);
  }

  // Mouse reports do not go through Push: they carry no key and no shift flags.
  void Mouse(int column, int row, int buttons) {
    InputEvent e;
    e.kind = InputEvent::kMouse;
    e.column = column;
    e.row = row;
    e.buttons = buttons;
    out_->push_back(e);
  }

 private:
  uint8_t TakePrefix() {
    // Three prefixes give no modifier here, because the digit case in Character deals with them
    // first.
    uint8_t m = st_->prefix == 1 ? kAltFlag : st_->prefix == 2 ? kCtrlFlag : 0;
    st_->prefix = 0;
    return m;
  }
  void Push(uint16_t key, uint8_t mods) {
    // A zero key means there is nothing to send, so a lookup that yields zero sends nothing.
    if (key == 0) return;
    InputEvent e;
    e.key = key;
    e.shift = BiosShift(mods);
    out_->push_back(e);
  }
  DecoderState* st_;
  std::vector<InputEvent>* out_;
};

// Length of the UTF-8 sequence led by b, 0 for a byte that cannot lead.
size_t Utf8Length(uint8_t b) {
  // Continuation bytes 0x80-0xBF, the lead bytes 0xC0 and 0xC1, and bytes from 0xF5 up all return
  // 0. Decode then skips that single byte.
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b < 0xE0) return 2;
  if (b >= 0xE0 && b < 0xF0) return 3;
  if (b >= 0xF0 && b < 0xF5) return 4;
  return 0;
}

// Builds the code point from the payload bits of each byte, given exactly Utf8Length bytes; for
// example C3 A9 gives (3 << 6) | 0x29 = 0xE9.
uint32_t Utf8Value(std::string_view s) {
  auto u = [&](size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(s[i])); };
  switch (s.size()) {
    case 1: return u(0);
    case 2: return ((u(0) & 0x1F) << 6) | (u(1) & 0x3F);
    case 3: return ((u(0) & 0x0F) << 12) | ((u(1) & 0x3F) << 6) | (u(2) & 0x3F);
    default: return ((u(0) & 0x07) << 18) | ((u(1) & 0x3F) << 12) | ((u(2) & 0x3F) << 6) | (u(3) & 0x3F);
  }
}

// One control sequence as parsed. Each parameter is a group of colon-separated sub-parameters, and
// an empty sub-parameter is stored as -1.
struct Csi {
  char private_mark = 0;  // '<', '?', '>' or '='
  std::vector<std::vector<int>> params;
  char final = 0;
  int Param(size_t i, int fallback = 0) const {
    // Only the first sub-parameter counts. An absent, empty or -1 value gives the fallback; for
    // example, in "CSI ;5A" parameter 0 falls back.
    return i < params.size() && !params[i].empty() && params[i][0] >= 0 ? params[i][0] : fallback;
  }
};

// Parses the CSI starting after "ESC [". Returns the bytes used, 0 when cut
// short, or -1 when malformed (then `bad` bytes are to be dropped).
long ParseCsi(std::string_view s, Csi* csi) {
  // For "1;5A" the groups are {1} and {5}, the final byte is 'A', and 4 bytes are used.
  size_t i = 0;
  if (i < s.size() && (s[i] == '<' || s[i] == '?' || s[i] == '>' || s[i] == '=')) csi->private_mark = s[i++];
  // There is always at least one group, so "CSI A" has one empty parameter and Param returns the
  // fallback.
  csi->params.assign(1, {});
  int* current = nullptr;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      if (current == nullptr) {
        csi->params.back().push_back(0);
        current = &csi->params.back().back();
      }
      // Growth stops at the cap, so a long run of digits cannot overflow int; any later digits are
      // ignored.
      if (*current < 100000000) *current = *current * 10 + (c - '0');
    } else if (c == ';') {
      csi->params.emplace_back();
      current = nullptr;
    } else if (c == ':') {
      // A colon with no digits before it records -1, which keeps the later sub-parameters in their
      // places.
      if (current == nullptr) csi->params.back().push_back(-1);
      current = nullptr;
    } else if (c >= 0x20 && c <= 0x2F) {
      // intermediates: none of ours use them
    } else if (c >= 0x40 && c <= 0x7E) {
      csi->final = c;
      return static_cast<long>(i + 1);
    } else {
      // Any other byte, such as a control byte, ends the sequence as malformed. The negative count
      // includes that byte, so Decode drops it along with the rest.
      return -static_cast<long>(i + 1);
    }
  }
  // The bytes ran out before a final byte: 0 tells Decode to wait for more.
  return 0;
}

// Keys sent as CSI code ~. Codes not in the table send nothing, and Home and End each appear under
// two codes.
void TildeKey(int code, uint8_t mods, Emitter* em) {
  static constexpr struct {
    int code;
    const char* name;
  } kKeys[] = {{1, "Home"}, {2, "Ins"},  {3, "Del"},  {4, "End"},  {5, "PgUp"}, {6, "PgDn"},
               {7, "Home"}, {8, "End"},  {11, "F1"},  {12, "F2"},  {13, "F3"},  {14, "F4"},
               {15, "F5"},  {17, "F6"},  {18, "F7"},  {19, "F8"},  {20, "F9"},  {21, "F10"},
               {23, "F11"}, {24, "F12"}};
  for (const auto& k : kKeys)
    if (k.code == code) return em->Named(k.name, mods);
}

// Final bytes shared by the CSI and SS3 forms, such as CSI 1;5 C and ESC O C; anything else gives
// nullptr.
const char* LetterKey(char final) {
  switch (final) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'H': return "Home";
    case 'F': return "End";
    case 'P': return "F1";
    case 'Q': return "F2";
    case 'R': return "F3";
    case 'S': return "F4";
    default: return nullptr;
  }
}

void Dispatch(const Csi& csi, DecoderState* st, Emitter* em) {
  // SGR mouse report: the button code b, then the 1-based column and row. M is a press or a
  // motion, and m is a release.
  if (csi.private_mark == '<' && (csi.final == 'M' || csi.final == 'm')) {
    int b = csi.Param(0), column = csi.Param(1, 1) - 1, row = csi.Param(2, 1) - 1;
    if ((b & 64) == 0) {  // not a wheel
      static constexpr int kBit[4] = {1, 4, 2, 0};  // left, middle, right
      // The low two bits pick the button, and 3 maps to 0, which changes nothing. Bit 32 marks
      // motion, which reports the position with the held buttons unchanged. For example, CSI <
      // 0;10;5 M sets bit 1 and reports column 9, row 4.
      int bit = kBit[b & 3];
      if ((b & 32) == 0) {
        if (csi.final == 'M') st->mouse_buttons |= bit;
        else st->mouse_buttons &= ~bit;
      }
      // Positions below 1 are clamped to 0.
      em->Mouse(column < 0 ? 0 : column, row < 0 ? 0 : row, st->mouse_buttons);
    }
    return;
  }
  if (csi.private_mark != 0) return;  // replies to queries
  // Parameter 1 carries the modifiers for every remaining form, and a missing one means none.
  uint8_t mods = Modifiers(csi.Param(1, 1));
  switch (csi.final) {
    case '~': {
      int code = csi.Param(0);
      // 200 opens a bracketed paste; its end, 201, is checked in Decode, because nothing inside a
      // paste reaches Dispatch. Code 27 is modifyOtherKeys, whose third parameter is the
      // character.
      if (code == 200) st->pasting = true;
      else if (code == 27) em->Character(static_cast<uint32_t>(csi.Param(2)), Modifiers(csi.Param(1, 1)));
      else TildeKey(code, mods, em);
      return;
    }
    case 'u': {
      // kitty: code[:shifted] ; modifiers[:event] ; text. Releases are not keys.
      if (csi.params.size() > 1 && csi.params[1].size() > 1 && csi.params[1][1] == 3) return;
      int code = csi.Param(0);
      if (code >= 57344) return;  // modifier keys and the like on their own
      em->Character(static_cast<uint32_t>(code), mods);
      return;
    }
    // CSI Z is Shift-Tab, and any other modifiers are kept as well.
    case 'Z': em->Named("Tab", kShiftFlag | mods); return;
    default:
      if (const char* name = LetterKey(csi.final)) em->Named(name, mods);
  }
}

}  // namespace

// Each pass of the loop takes one event or skips bytes, moving i forward. A break leaves i at the
// start of an unfinished sequence, so the caller keeps those bytes for the next call.
size_t Decode(std::string_view s, bool final, DecoderState* st, std::vector<InputEvent>* out) {
  Emitter em(st, out);
  size_t i = 0;
  while (i < s.size()) {
    std::string_view rest = s.substr(i);
    auto b = static_cast<uint8_t>(rest[0]);
    if (b == kEsc) {
      // An ESC that is the last byte may begin a sequence still on its way. Only when final is it
      // the Esc key, and inside a paste it is dropped.
      if (rest.size() == 1) {
        if (!final) break;
        if (!st->pasting) em.Named("Esc", 0);
        ++i;
        continue;
      }
      char next = rest[1];
      if (next == '[') {
        // The Linux console's F1-F5: ESC [ [ A..E.
        if (rest.size() >= 3 && rest[2] == '[') {
          if (rest.size() < 4) {
            if (!final) break;
            i = s.size();
            continue;
          }
          // Any other byte after ESC [ [ is dropped together with it.
          if (rest[3] >= 'A' && rest[3] <= 'E' && !st->pasting) {
            static const char* kF[] = {"F1", "F2", "F3", "F4", "F5"};
            em.Named(kF[rest[3] - 'A'], 0);
          }
          i += 4;
          continue;
        }
        Csi csi;
        long used = ParseCsi(rest.substr(2), &csi);
        if (used == 0) {
          if (!final) break;
          i = s.size();  // cut short for good: dropped
          continue;
        }
        if (used < 0) {
          // Drops ESC [ and every byte up to and including the one that broke the sequence.
          i += 2 + static_cast<size_t>(-used);
          continue;
        }
        i += 2 + static_cast<size_t>(used);
        // Sequences are still parsed during a paste so that CSI 201 ~ can end it.
        if (st->pasting) {
          if (csi.final == '~' && csi.Param(0) == 201) st->pasting = false;
          continue;  // nothing inside a paste is a command
        }
        Dispatch(csi, st, &em);
        continue;
      }
      if (st->pasting) {  // a lone Esc inside pasted text is dropped
        ++i;
        continue;
      }
      // SS3 is ESC O and then a final letter, with one optional modifier digit before it.
      if (next == 'O') {
        // When ESC O is alone at the end and final, the two bytes are taken as Alt with the letter
        // O.
        if (rest.size() < 3) {
          if (!final) break;
          em.Character('O', kAltFlag);
          i += 2;
          continue;
        }
        size_t k = 2;
        uint8_t mods = 0;
        if (rest[k] >= '1' && rest[k] <= '9') {  // old form: ESC O 5 P
          // The digit is the xterm modifier parameter, so 5 means Ctrl.
          mods = Modifiers(rest[k] - '0');
          if (rest.size() < 4) {
            if (!final) break;
            i = s.size();
            continue;
          }
          ++k;
        }
        // An unknown letter is consumed and sends nothing.
        if (const char* name = LetterKey(rest[k])) em.Named(name, mods);
        i += k + 1;
        continue;
      }
      if (next == kEsc) {  // Esc typed twice, or Alt-Esc: one Esc now
        em.Named("Esc", 0);
        // Only the first ESC is consumed; the second starts the next pass, where it may begin a
        // sequence.
        ++i;
        continue;
      }
      auto nb = static_cast<uint8_t>(next);
      if (nb >= 0x20 && nb < 0x7F) {
        // Alt with a printable ASCII byte, so ESC p is Alt with p.
        em.Character(nb, kAltFlag);
        i += 2;
        continue;
      }
      // Alt with a control or non-ASCII key: no PC key; drop the Esc and
      // let the rest decode alone.
      ++i;
      continue;
    }
    size_t len = Utf8Length(b);
    // A byte that cannot lead a UTF-8 sequence is skipped on its own.
    if (len == 0) {
      ++i;
      continue;
    }
    // A UTF-8 sequence split across reads waits for the rest of its bytes unless final.
    if (rest.size() < len) {
      if (!final) break;
      i = s.size();
      continue;
    }
    uint32_t cp = Utf8Value(rest.substr(0, len));
    i += len;
    // Inside a paste every character goes to Pasted. Outside one, C0 controls and DEL go to
    // Control and everything else goes to Character.
    if (st->pasting) em.Pasted(cp);
    else if (cp < 0x20 || cp == 0x7F) em.Control(static_cast<uint8_t>(cp));
    else em.Character(cp, 0);
  }
  return i;
}

}  // namespace pc::terminal
