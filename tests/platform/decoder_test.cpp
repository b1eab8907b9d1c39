// Terminal bytes → BIOS keys and mouse reports.
#include "../../platform/frontends/terminal/decoder.h"

#include <gtest/gtest.h>

#include "pc/machine.h"

#include <string>
#include <vector>

namespace {

using pc::terminal::Decode;
using pc::terminal::DecoderState;
using pc::terminal::InputEvent;

// Decodes in one call with a fresh state and keeps only key events, each a BIOS word with the scan
// code high and the character low, so 0x1E61 is a.
std::vector<uint16_t> Keys(std::string_view bytes, bool final = true, uint8_t erase = 0x7F) {
  DecoderState st;
  st.erase = erase;
  std::vector<InputEvent> out;
  // With final set no more bytes follow, so a pending Esc or cut sequence is resolved now and
  // every byte must be used.
  size_t used = Decode(bytes, final, &st, &out);
  std::vector<uint16_t> keys;
  for (const auto& e : out)
    if (e.kind == InputEvent::kKey) keys.push_back(e.key);
  if (final) {
    EXPECT_EQ(used, bytes.size());
  }
  return keys;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<uint16_t> keys;
};

TEST(KeyDecoder, EveryKeyOfTheKitFromEachEncoding) {
  // Alt and function keys carry character 0; inside a bracketed paste the Esc bytes give no key, O
  // and P arrive as plain letters and CR LF as one Enter.
  const Case cases[] = {
      // Text and Spanish characters as CP850 with their scan codes.
      {"letters", "aZ", {0x1E61, 0x2C5A}},
      {"ñ Ñ", "\xC3\xB1\xC3\x91", {0x27A4, 0x27A5}},
      {"º ¿ ¡", "\xC2\xBA\xC2\xBF\xC2\xA1", {0x29A7, 0x0DA8, 0x0DAD}},
      {"á é í ó ú ü", "\xC3\xA1\xC3\xA9\xC3\xAD\xC3\xB3\xC3\xBA\xC3\xBC",
       {0x1EA0, 0x1282, 0x17A1, 0x18A2, 0x16A3, 0x1681}},
      {"no CP850 form", "\xE2\x82\xAC", {}},
      // Controls.
      {"Enter", "\r", {0x1C0D}},
      {"Tab", "\t", {0x0F09}},
      {"Backspace is the erase character", "\x7F", {0x0E08}},
      {"Ctrl-Backspace is the other", "\x08", {0x0E7F}},
      {"Ctrl-letters", "\x01\x13\x1A", {0x1E01, 0x1F13, 0x2C1A}},
      {"lone Esc at the timeout", "\x1B", {0x011B}},
      {"Esc twice", "\x1B\x1B", {0x011B, 0x011B}},
      // Alt by Esc prefix (metaSendsEscape).
      {"Alt-P", "\x1Bp", {0x1900}},
      {"Alt-X upper", "\x1BX", {0x2D00}},
      {"Alt-1 Alt-5", "\x1B" "1\x1B" "5", {0x7800, 0x7C00}},
      // Cursor and editing keys, xterm and tmux forms.
      {"arrows", "\x1B[A\x1B[B\x1B[C\x1B[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"application arrows", "\x1BOA\x1BOD", {0x4800, 0x4B00}},
      {"Home End", "\x1B[H\x1B[F\x1B[1~\x1B[4~\x1BOH", {0x4700, 0x4F00, 0x4700, 0x4F00, 0x4700}},
      {"Ins Del PgUp PgDn", "\x1B[2~\x1B[3~\x1B[5~\x1B[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"Ctrl-arrows", "\x1B[1;5D\x1B[1;5C", {0x7300, 0x7400}},
      {"Ctrl-Home End PgUp PgDn", "\x1B[1;5H\x1B[1;5F\x1B[5;5~\x1B[6;5~", {0x7700, 0x7500, 0x8400, 0x7600}},
      {"Shift-Tab", "\x1B[Z", {0x0F00}},
      // Function keys: xterm, vt220, the Linux console.
      {"F1-F4 SS3", "\x1BOP\x1BOQ\x1BOR\x1BOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"F5-F10", "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~",
       {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
      {"F1 vt220", "\x1B[11~", {0x3B00}},
      {"Linux console F1 F5", "\x1B[[A\x1B[[E", {0x3B00, 0x3F00}},
      {"Ctrl-F1 Ctrl-F10", "\x1B[1;5P\x1B[21;5~", {0x5E00, 0x6700}},
      {"Alt-F1 Alt-F4 Alt-F10", "\x1B[1;3P\x1B[1;3S\x1B[21;3~", {0x6800, 0x6B00, 0x7100}},
      {"Shift-F5", "\x1B[15;2~", {0x5800}},
      {"old SS3 modifier", "\x1BO5P", {0x5E00}},
      // xterm modifyOtherKeys level 2.
      {"mok Ctrl-Backspace", "\x1B[27;5;127~", {0x0E7F}},
      {"mok Alt-p", "\x1B[27;3;112~", {0x1900}},
      {"mok Ctrl-a", "\x1B[27;5;97~", {0x1E01}},
      {"mok Shift-Tab", "\x1B[27;2;9~", {0x0F00}},
      {"mok Ctrl-Enter", "\x1B[27;5;13~", {0x1C0A}},
      // kitty keyboard protocol.
      {"kitty Esc", "\x1B[27u", {0x011B}},
      {"kitty Alt-p", "\x1B[112;3u", {0x1900}},
      {"kitty Ctrl-s", "\x1B[115;5u", {0x1F13}},
      {"kitty Ctrl-Backspace", "\x1B[127;5u", {0x0E7F}},
      {"kitty Backspace", "\x1B[127u", {0x0E08}},
      {"kitty shifted letter", "\x1B[97;2u", {0x1E41}},
      {"kitty release ignored", "\x1B[97;1:3u", {}},
      {"kitty lone modifier ignored", "\x1B[57441;2u", {}},
      {"kitty Alt-1", "\x1B[49;3u", {0x7800}},
      // The prefix key: F12 or Ctrl-].
      {"F12 F4 is Alt-F4", "\x1B[24~\x1BOS", {0x6B00}},
      {"F12 p is Alt-P", "\x1B[24~p", {0x1900}},
      {"F12 F12 F1 is Ctrl-F1", "\x1B[24~\x1B[24~\x1BOP", {0x5E00}},
      {"Ctrl-] Ctrl-] Left is Ctrl-Left", "\x1D\x1D\x1B[D", {0x7300}},
      {"Ctrl-] 2 is Alt-2", "\x1D" "2", {0x7900}},
      {"Ctrl-] Ctrl-] PgDn", "\x1D\x1D\x1B[6~", {0x7600}},
      {"prefix three times then 1 is F1", "\x1D\x1D\x1D" "1", {0x3B00}},
      {"prefix three times then 0 is F10", "\x1B[24~\x1B[24~\x1B[24~" "0", {0x4400}},
      {"prefix three times then a letter is nothing", "\x1D\x1D\x1Dxa", {0x1E61}},
      {"prefix then Esc cancels", "\x1D\x1B[27u" "a", {0x1E61}},
      // Bracketed paste: text, never commands.
      {"paste", "\x1B[200~a\x1B\x1BOP\r\nb\x1B[201~c", {0x1E61, 0x184F, 0x1950, 0x1C0D, 0x3062, 0x2E63}},
      // Noise that is not a key.
      {"focus and replies", "\x1B[I\x1B[O\x1B[?1u\x1B[>1;2c", {}},
      {"F11 has no PC key here", "\x1B[23~", {}},
      {"malformed CSI", "\x1B[1\x01x", {0x2D78}},
  };
  // Each case starts from its own decoder state, so no prefix or paste mode leaks between cases.
  for (const auto& c : cases) EXPECT_EQ(Keys(c.bytes), c.keys) << c.what;
}

// The erase setting swaps which of 08h and 7Fh is Backspace, 0x0E08, and which is Ctrl-Backspace,
// 0x0E7F.
TEST(KeyDecoder, EraseCharacterChoosesBackspace) {
  EXPECT_EQ(Keys("\x08", true, 0x08), std::vector<uint16_t>{0x0E08});
  EXPECT_EQ(Keys("\x7F", true, 0x08), std::vector<uint16_t>{0x0E7F});
}

// Not final: an unfinished sequence at the end is left unconsumed, the return value counting only
// the bytes used, and yields no event.
TEST(KeyDecoder, CutSequencesWaitForMoreUnlessTimedOut) {
  const char* cut[] = {"\x1B", "\x1B[", "\x1B[1;5", "\x1BO", "\x1B[[", "\xC3", "\x1B[<0;10"};
  for (const char* bytes : cut) {
    DecoderState st;
    std::vector<InputEvent> out;
    EXPECT_EQ(Decode(bytes, false, &st, &out), 0u) << bytes + 1;
    EXPECT_TRUE(out.empty());
  }
  // The rest comes in the next read: decoded once whole.
  DecoderState st;
  std::vector<InputEvent> out;
  std::string in = "a\x1B[1;5";
  size_t used = Decode(in, false, &st, &out);
  EXPECT_EQ(used, 1u);
  in = in.substr(used) + "D";
  EXPECT_EQ(Decode(in, false, &st, &out), in.size());
  ASSERT_EQ(out.size(), 2u);
  // out keeps growing across calls: out[0] is a, out[1] the completed Ctrl-Left.
  EXPECT_EQ(out[1].key, 0x7300);
  EXPECT_EQ(out[1].shift, pc::kCtrl);
}

// Modifier 3 gives Alt and 2 left Shift; the Esc prefix gives Alt too.
TEST(KeyDecoder, ShiftFlagsFollowTheModifiers) {
  DecoderState st;
  std::vector<InputEvent> out;
  Decode("\x1B[1;3P\x1B[1;2A\x1Bp", true, &st, &out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].shift, pc::kAlt);
  EXPECT_EQ(out[1].shift, pc::kLeftShift);
  EXPECT_EQ(out[2].shift, pc::kAlt);
}

// One-based SGR cells become zero-based, and buttons are the set held after each report, left 1,
// right 2, middle 4; the wheel report gives no event, so six reports make five.
TEST(KeyDecoder, SgrMouseReportsBecomeCellsAndButtonBits) {
  DecoderState st;
  std::vector<InputEvent> out;
  // Left press at column 10 row 5, drag, right press, left release, wheel,
  // right release.
  std::string in = "\x1B[<0;10;5M\x1B[<32;11;5M\x1B[<2;11;5M\x1B[<0;11;5m\x1B[<64;11;5M\x1B[<2;12;6m";
  // Every report is complete, so even without final all bytes are used.
  EXPECT_EQ(Decode(in, false, &st, &out), in.size());
  std::vector<InputEvent> want;
  auto mouse = [](int c, int r, int b) {
    InputEvent e;
    e.kind = InputEvent::kMouse;
    e.column = c;
    e.row = r;
    e.buttons = b;
    return e;
  };
  want = {mouse(9, 4, 1), mouse(10, 4, 1), mouse(10, 4, 3), mouse(10, 4, 2), mouse(11, 5, 0)};
  EXPECT_EQ(out, want);
  // Middle button.
  out.clear();
  // The right release left no button held, so the middle press reports 4 alone.
  Decode("\x1B[<1;1;1M", true, &st, &out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].buttons, 4);
}

}  // namespace
