// Editing and movement keys on the line table, driven by tables of cases:
// keys in, cursor, view and text out.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor/editor.h"
#include "pc/rig.h"
#include "test_dir.h"

namespace {

using edvxr::Editor;
using edvxr::KeyResult;
using edvxr::Position;

// Builds an editor with one blank line per string and the string copied over its start, cut at
// kLineWidth; view and insert mode are set, and every other member keeps what a default Editor
// gives it.
Editor Make(const std::vector<std::string>& text, Position view = {}, bool insert = true) {
  Editor e;
  for (const std::string& s : text) {
    edvxr::Line line = edvxr::BlankLine();
    std::copy_n(s.begin(), std::min<size_t>(s.size(), edvxr::kLineWidth), line.begin());
    e.lines.push_back(line);
  }
  e.view = view;
  e.insert = insert;
  return e;
}

// Returns line n, counted from 1, up to its last non-blank cell, so padding and trailing spaces
// never show in comparisons.
std::string Text(const Editor& e, int n) {
  const edvxr::Line& line = e.lines[n - 1];
  return std::string(line.begin(), line.begin() + edvxr::LastNonBlank(line));
}

// The whole table as trimmed strings, the form in which every case states its expected text.
std::vector<std::string> All(const Editor& e) {
  std::vector<std::string> out;
  for (int n = 1; n <= e.LineCount(); ++n) out.push_back(Text(e, n));
  return out;
}

// Lines "L1" to "Lcount", each different, so a moved or lost line shows in the result.
std::vector<std::string> Numbered(int count) {
  std::vector<std::string> text;
  for (int i = 1; i <= count; ++i) text.push_back("L" + std::to_string(i));
  return text;
}

// Feeds each named key through EditKey and returns the last result. An unknown name fails the
// test, but its zero code is still fed; an empty list gives kIgnored.
KeyResult Press(Editor& e, std::initializer_list<std::string_view> keys) {
  KeyResult last = KeyResult::kIgnored;
  for (std::string_view k : keys) {
    uint16_t code = pc::rig::KeyByName(k);
    EXPECT_NE(code, 0) << k;
    last = edvxr::EditKey(e, code);
  }
  return last;
}

// One movement case: the keys pressed from `from` must leave the view at `to`.
struct MoveCase {
  const char* what;
  int lines;  // numbered lines "L1".."Ln", or 0 for `line` alone
  const char* line;
  Position from;
  std::initializer_list<std::string_view> keys;
  Position to;  // column, line, top, scroll
};

TEST(EditorKeys, MovementAndTheViewThatFollows) {
  std::string wide(200, 'x');
  std::string full(edvxr::kLineWidth, 'x');
  // Worked limits: Right stops at 268 with scroll 268 - 74 = 194, and End on a 200-character line
  // goes to column 201 with scroll 201 - 60 = 141.
  const MoveCase cases[] = {
      {"Up stops at line 1", 5, "", {1, 1, 1, 1}, {"Up"}, {1, 1, 1, 1}},
      {"Up above the top moves the top", 40, "", {1, 20, 20, 1}, {"Up"}, {1, 19, 19, 1}},
      {"Down stops at the last line", 3, "", {1, 3, 1, 1}, {"Down"}, {1, 3, 1, 1}},
      {"Down past row 17 moves the top", 40, "", {1, 17, 1, 1}, {"Down"}, {1, 18, 2, 1}},
      {"PgUp stops at line 1", 40, "", {4, 7, 3, 1}, {"PgUp"}, {4, 1, 1, 1}},
      {"PgDn ten lines, top follows", 40, "", {1, 10, 1, 1}, {"PgDn"}, {1, 20, 4, 1}},
      {"PgDn stops at the last line", 25, "", {1, 20, 10, 1}, {"PgDn"}, {1, 25, 10, 1}},
      {"Left stops at column 1", 1, "", {1, 1, 1, 1}, {"Left"}, {1, 1, 1, 1}},
      {"Left of the scroll column scrolls", 1, "", {10, 1, 1, 10}, {"Left"}, {9, 1, 1, 9}},
      {"Right scrolls at the window's edge", 1, "", {75, 1, 1, 1}, {"Right"}, {76, 1, 1, 2}},
      {"Right stops at column 268", 1, "", {268, 1, 1, 194}, {"Right"}, {268, 1, 1, 194}},
      {"Home", 1, "", {90, 1, 1, 30}, {"Home"}, {1, 1, 1, 1}},
      {"End after the text", 0, "LET 1 2", {1, 1, 1, 1}, {"End"}, {8, 1, 1, 1}},
      {"End of a blank line", 0, "", {30, 1, 1, 1}, {"End"}, {1, 1, 1, 1}},
      {"End of a long line scrolls 60 back", 0, wide.c_str(), {1, 1, 1, 1}, {"End"}, {201, 1, 1, 141}},
      {"Ctrl+Left to the word's start", 0, "LET  foo bar", {11, 1, 1, 1}, {"Ctrl-Left"}, {10, 1, 1, 1}},
      {"Ctrl+Left over spaces", 0, "LET  foo bar", {10, 1, 1, 1}, {"Ctrl-Left"}, {6, 1, 1, 1}},
      {"Ctrl+Left to column 1", 0, "LET  foo bar", {3, 1, 1, 1}, {"Ctrl-Left"}, {1, 1, 1, 1}},
      {"Ctrl+Left on a blank start", 0, "   x", {4, 1, 1, 1}, {"Ctrl-Left"}, {2, 1, 1, 1}},
      {"Ctrl+Left scrolls back", 0, "LET  foo bar", {10, 1, 1, 9}, {"Ctrl-Left"}, {6, 1, 1, 6}},
      {"Ctrl+Right to the next word", 0, "LET  foo bar", {1, 1, 1, 1}, {"Ctrl-Right"}, {5, 1, 1, 1}},
      {"Ctrl+Right from a space", 0, "LET  foo bar", {5, 1, 1, 1}, {"Ctrl-Right"}, {6, 1, 1, 1}},
      {"Ctrl+Right stops at 269", 0, full.c_str(), {260, 1, 1, 200}, {"Ctrl-Right"}, {269, 1, 1, 200}},
      {"Ctrl+Right scrolls", 0, "a b", {74, 1, 1, 1}, {"Ctrl-Right"}, {75, 1, 1, 1}},
      {"Ctrl+Right scrolls at the edge", 0, "", {75, 1, 1, 1}, {"Ctrl-Right"}, {76, 1, 1, 2}},
      {"Ctrl+Home", 40, "", {9, 30, 20, 5}, {"Ctrl-Home"}, {1, 1, 1, 1}},
      {"Ctrl+End", 40, "", {9, 3, 1, 5}, {"Ctrl-End"}, {1, 40, 40, 1}},
  };
  // Movement alone must never mark the text modified.
  for (const MoveCase& c : cases) {
    Editor e = c.lines ? Make(Numbered(c.lines), c.from) : Make({c.line}, c.from);
    Press(e, c.keys);
    EXPECT_EQ(e.view, c.to) << c.what << ": got " << e.view.column << "," << e.view.line << ","
                            << e.view.top << "," << e.view.scroll;
    EXPECT_FALSE(e.modified) << c.what;
  }
}

// One editing case: text, view and mode before, keys, and the expected result of the last key,
// text, view and modified flag after.
struct EditCase {
  const char* what;
  std::vector<std::string> text;
  Position from;
  bool insert;
  std::initializer_list<std::string_view> keys;
  KeyResult result;  // of the last key
  std::vector<std::string> after;
  Position to;
  bool modified;
};

// An insert into to266 still fits, while one into to267 breaks the line, as the cases below show.
TEST(EditorKeys, TypingAndDeleting) {
  std::string to267(267, 'y');
  std::string to266(266, 'y');
  std::vector<std::string> sixteen_then_full = Numbered(16);
  sixteen_then_full.push_back(to267);
  const EditCase cases[] = {
      {"insert pushes the rest right", {"abc"}, {1, 1, 1, 1}, true, {"X"}, KeyResult::kHandled, {"Xabc"}, {2, 1, 1, 1}, true},
      {"overwrite replaces", {"abc"}, {2, 1, 1, 1}, false, {"X"}, KeyResult::kHandled, {"aXc"}, {3, 1, 1, 1}, true},
      {"typing scrolls at the window's edge", {""}, {74, 1, 1, 1}, true, {"a", "b"}, KeyResult::kHandled,
       {std::string(73, ' ') + "ab"}, {76, 1, 1, 2}, true},
      // What a line cannot take goes on a new line; nothing typed is lost.
      {"overwrite at 268, then 269 goes on a new line", {"", "next"}, {268, 1, 1, 200}, false, {"a", "b"},
       KeyResult::kHandled, {std::string(267, ' ') + "a", "b", "next"}, {2, 2, 1, 1}, true},
      {"insert into a line full to 267 breaks it at the cursor", {to267}, {5, 1, 1, 1}, true, {"z"},
       KeyResult::kHandled, {"yyyy", "z" + std::string(263, 'y')}, {2, 2, 1, 1}, true},
      {"the break at the window's foot moves the top", sixteen_then_full,
       {200, 17, 1, 130}, true, {"z", "w"}, KeyResult::kHandled, {}, {3, 18, 2, 1}, true},
      {"at column 1 of a full line the new line goes above", {"a", to267}, {1, 2, 1, 1}, true, {"z", "w"},
       KeyResult::kHandled, {"a", "zw", to267}, {3, 2, 1, 1}, true},
      {"insert fills column 267", {to266}, {1, 1, 1, 1}, true, {"z"}, KeyResult::kHandled,
       {"z" + to266}, {2, 1, 1, 1}, true},
      {"insert never pushes text out of column 269", {std::string(267, ' ') + "q"}, {1, 1, 1, 1}, true, {"z"},
       KeyResult::kHandled, {"z", std::string(267, ' ') + "q"}, {2, 1, 1, 1}, true},
      {"Backspace at column 1 does nothing", {"abc"}, {1, 1, 1, 1}, true, {"Backspace"}, KeyResult::kHandled,
       {"abc"}, {1, 1, 1, 1}, false},
      {"Backspace joins nothing, pulls the rest", {"abc", "d"}, {3, 1, 1, 1}, true, {"Backspace"},
       KeyResult::kHandled, {"ac", "d"}, {2, 1, 1, 1}, true},
      {"Backspace left of the scroll column", {"abc"}, {10, 1, 1, 10}, true, {"Backspace"}, KeyResult::kHandled,
       {"abc"}, {9, 1, 1, 9}, true},
      {"Del at 269 does nothing", {"abc"}, {269, 1, 1, 200}, true, {"Del"}, KeyResult::kHandled, {"abc"},
       {269, 1, 1, 200}, false},
      {"Del pulls the rest onto the cursor", {"abcd"}, {2, 1, 1, 1}, true, {"Del"}, KeyResult::kHandled, {"acd"},
       {2, 1, 1, 1}, true},
      {"Enter keeps the line whole", {"LET 1 2", "X"}, {4, 1, 1, 1}, true, {"Enter"}, KeyResult::kHandled,
       {"LET 1 2", "", "X"}, {1, 2, 1, 1}, true},
      {"Enter at the window's foot moves the top", Numbered(20), {9, 17, 1, 5}, true, {"Enter"},
       KeyResult::kHandled, {}, {1, 18, 2, 1}, true},
      {"Ctrl+Backspace on the only line blanks it", {"abc"}, {3, 1, 1, 1}, true, {"Ctrl-Backspace"},
       KeyResult::kHandled, {""}, {1, 1, 1, 1}, true},
      {"Ctrl+Backspace removes the line", {"a", "b", "c"}, {2, 2, 1, 1}, true, {"Ctrl-Backspace"},
       KeyResult::kHandled, {"a", "c"}, {2, 2, 1, 1}, true},
      {"Ctrl+Backspace on the last line", {"a", "b", "c"}, {1, 3, 3, 1}, true, {"Ctrl-Backspace"},
       KeyResult::kHandled, {"a", "b"}, {1, 2, 2, 1}, true},
      {"Ins toggles the mode", {"abc"}, {1, 1, 1, 1}, true, {"Ins", "X"}, KeyResult::kHandled, {"Xbc"},
       {2, 1, 1, 1}, true},
      {"other keys do nothing", {"abc"}, {1, 1, 1, 1}, true, {"F7", "Tab", "Ctrl-A"}, KeyResult::kIgnored,
       {"abc"}, {1, 1, 1, 1}, false},
  };
  // An empty `after` skips the text check where only the view and the flags matter.
  for (const EditCase& c : cases) {
    Editor e = Make(c.text, c.from, c.insert);
    EXPECT_EQ(Press(e, c.keys), c.result) << c.what;
    if (!c.after.empty()) {
      EXPECT_EQ(All(e), c.after) << c.what;
    }
    EXPECT_EQ(e.view, c.to) << c.what << ": got " << e.view.column << "," << e.view.line << ","
                            << e.view.top << "," << e.view.scroll;
    EXPECT_EQ(e.modified, c.modified) << c.what;
  }
}

TEST(EditorKeys, TheTableHoldsAtMost1500Lines) {
  // A 1500-line table with the cursor in the window's last row: top 1484 is 1500 - 16.
  Editor full = Make(Numbered(1500), {1, 1500, 1484, 1});
  EXPECT_EQ(Press(full, {"Enter"}), KeyResult::kBeep);
  EXPECT_EQ(Press(full, {"a"}), KeyResult::kHandled);  // line 1500 is edited as any other
  EXPECT_EQ(Text(full, 1500), "aL1500");
  // Above line 1499 too: the table never grows past 1500 lines.
  full.view = {1, 10, 1, 1};
  EXPECT_EQ(Press(full, {"Enter"}), KeyResult::kBeep);
  EXPECT_EQ(full.LineCount(), 1500);

  // Only a full table refuses a character its line cannot take.
  Editor full_lines = Make(Numbered(1500), {268, 1500, 1484, 200}, false);
  // Overwriting at 268 takes the a; the b would need a new line, so it beeps and leaves the cursor
  // at 269.
  EXPECT_EQ(Press(full_lines, {"a", "b"}), KeyResult::kBeep);
  EXPECT_EQ(full_lines.LineCount(), 1500);
  EXPECT_EQ(full_lines.view.column, 269);

  Editor short_one = Make(Numbered(1499), {1, 1499, 1483, 1});
  EXPECT_EQ(Press(short_one, {"Enter"}), KeyResult::kBeep);  // cursor on line 1499
  short_one.view = {1, 1498, 1483, 1};
  EXPECT_EQ(Press(short_one, {"Enter"}), KeyResult::kHandled);
  EXPECT_EQ(short_one.LineCount(), 1500);
}

// Undoing every step must give back the first text and view, and redoing as many steps must give
// back the last.
TEST(EditorKeys, UndoAndRedoRetraceEveryChange) {
  Editor e = Make({"LET 1 2", "WRITE hola", "END"}, {4, 1, 1, 1});
  const std::vector<std::string> original = All(e);
  std::vector<std::pair<std::vector<std::string>, Position>> states = {{All(e), e.view}};
  // Traced: Enter mid-line adds an empty line below without splitting, so the text grows to four
  // lines; the Ctrl-Backspaces then remove lines one by one, the last only blanking the sole line.
  for (auto keys : {std::initializer_list<std::string_view>{"x", "y"}, {"Enter"}, {"a", "b", "c"},
                    {"Up"}, {"Backspace"}, {"Down", "Down"}, {"Ctrl-Backspace"}, {"Ctrl-Backspace"},
                    {"Home", "Del"}, {"Ctrl-Backspace"}, {"Ctrl-Backspace"}, {"Ctrl-Backspace"}}) {
    Press(e, keys);
    states.push_back({All(e), e.view});
  }
  EXPECT_EQ(All(e), std::vector<std::string>{""});
  const std::vector<std::string> final_text = All(e);
  const Position final_view = e.view;

  // Undo returns false once nothing is left; the count is how many steps the changes made.
  int undone = 0;
  while (edvxr::Undo(e)) ++undone;
  EXPECT_EQ(All(e), original);
  EXPECT_EQ(e.view, (Position{4, 1, 1, 1}));
  EXPECT_TRUE(e.modified);  // never cleared in a run
  EXPECT_EQ(Press(e, {"Ctrl-Z"}), KeyResult::kBeep);  // nothing left

  // Redo must take exactly as many steps forward as Undo took back.
  for (int i = 0; i < undone; ++i) EXPECT_EQ(Press(e, {"Ctrl-Y"}), KeyResult::kHandled);
  EXPECT_EQ(All(e), final_text);
  EXPECT_EQ(e.view, final_view);
  EXPECT_EQ(Press(e, {"Ctrl-Y"}), KeyResult::kBeep);

  // A new change after an undo ends what could be redone.
  Press(e, {"Ctrl-Z", "q"});
  EXPECT_EQ(Press(e, {"Ctrl-Y"}), KeyResult::kBeep);
  // The oldest steps go when the log is full; the newest still undo.
  Editor many = Make({""});
  // Each pass logs two changes. The log stays within kUndoLimit yet keeps at least nine tenths of
  // it, so the check allows the oldest steps to be dropped up to a tenth at a time.
  for (size_t i = 0; i < edvxr::kUndoLimit + 5; ++i) Press(many, {"Enter", "Ctrl-Backspace"});
  EXPECT_LE(many.undo.size(), edvxr::kUndoLimit);
  EXPECT_GE(many.undo.size(), edvxr::kUndoLimit * 9 / 10);
  // The newest step was a Ctrl-Backspace, so undoing it brings the second line back.
  EXPECT_TRUE(edvxr::Undo(many));
  EXPECT_EQ(many.LineCount(), 2);
  // A change is stored, not the text: typing on a long line keeps a few bytes.
  Editor big = Make(Numbered(1500), {1, 700, 690, 1});
  Press(big, {"z"});
  ASSERT_EQ(big.undo.size(), 1u);
  EXPECT_LT(big.undo[0].before.size() + big.undo[0].after.size(), 16u);
}

// Undo steps as authors know them from other editors. Keys come `gap` ticks
// apart on the machine's clock; a burst is a paste.
struct Typed {
  std::string keys;   // characters; "\r" Enter, "\b" Backspace, "\x7f" Del, "<" Left
  uint32_t gap = 2;   // ticks before the first key; the others follow 2 apart (a burst: 0)
  bool burst = false;
};

// Plays the keys on the editor's clock: the first adds t.gap ticks, the rest 2 each, or 0 in a
// burst, so {"ab", 30} adds 30 then 2. e.burst is set before every key; a character with no key
// code fails and stops the feed.
void Feed(Editor& e, const Typed& t) {
  bool first = true;
  for (char c : t.keys) {
    e.key_tick += first ? t.gap : t.burst ? 0 : 2;
    first = false;
    e.burst = t.burst;
    const char* name = c == '\r' ? "Enter" : c == '\b' ? "Backspace" : c == '\x7f' ? "Del" : c == '<' ? "Left" : nullptr;
    uint16_t key = name ? pc::rig::KeyByName(name) : pc::rig::KeyByName(std::string(1, c));
    ASSERT_NE(key, 0) << c;
    edvxr::EditKey(e, key);
  }
}

TEST(EditorUndo, StepsAsAuthorsExpect) {
  const std::string x300(300, 'x');
  struct Case {
    const char* what;
    std::vector<std::string> text;
    Position from;
    std::vector<Typed> typed;
    // The text after each Ctrl+Z, back to where it started.
    std::vector<std::vector<std::string>> undone;
  };
  // A gap of 30 against the default 2 counts as a pause. Typed runs, deletions, cursor moves and
  // Enter make separate steps, except that a paste is one step and a line broken by typing stays
  // in its run.
  const Case cases[] = {
      {"a typed line is one step and its Enter another", {""}, {1, 1, 1, 1}, {{"LET 1 2 ; pone la bandera"}, {"\r"}},
       {{"LET 1 2 ; pone la bandera"}, {""}}},
      {"Enter then a typed line", {"END"}, {4, 1, 1, 1}, {{"\rWRITE 'hola'"}}, {{"END", ""}, {"END"}}},
      {"a pause ends a run where the next word starts", {""}, {1, 1, 1, 1}, {{"LET 1"}, {" 2", 30}},
       {{"LET 1"}, {""}}},
      {"a pause inside a word does not cut it", {""}, {1, 1, 1, 1}, {{"WRI"}, {"TE", 30}}, {{""}}},
      {"a deleted run is one step", {"hola mundo"}, {11, 1, 1, 1}, {{"\b\b\b\b\b"}}, {{"hola mundo"}}},
      {"Del runs too", {"hola mundo"}, {1, 1, 1, 1}, {{"\x7f\x7f\x7f\x7f\x7f"}}, {{"hola mundo"}}},
      {"a pause splits a deleted run", {"hola mundo"}, {11, 1, 1, 1}, {{"\b\b"}, {"\b\b", 30}},
       {{"hola mun"}, {"hola mundo"}}},
      {"typing then deleting are two steps", {""}, {1, 1, 1, 1}, {{"abc\b"}}, {{"abc"}, {""}}},
      {"a cursor movement ends a step", {""}, {1, 1, 1, 1}, {{"ab<c"}}, {{"ab"}, {""}}},
      {"a paste is one step, lines and all", {"END"}, {1, 1, 1, 1}, {{"LET 1 2\rWRITE 'x'\r", 0, true}},
       {{"END"}}},
      {"a pasted line too long for one line is one step", {""}, {1, 1, 1, 1}, {{x300, 0, true}}, {{""}}},
      {"a line broken by typing is part of the run", {std::string(265, 'y')}, {266, 1, 1, 200}, {{"abcd"}},
       {{std::string(265, 'y')}}},
  };
  for (const Case& c : cases) {
    Editor e = Make(c.text, c.from);
    for (const Typed& t : c.typed) Feed(e, t);
    const std::vector<std::string> final_text = All(e);
    const Position final_view = e.view;
    std::vector<std::vector<std::string>> undone;
    while (edvxr::Undo(e)) undone.push_back(All(e));
    EXPECT_EQ(undone, c.undone) << c.what;
    // After the last undo the cursor is back where the case began.
    EXPECT_EQ(e.view, c.from) << c.what;
    // Redo mirrors: the same steps forwards, back to the end.
    for (size_t i = undone.size(); i-- > 1;) {
      // i walks from the last index down to 1, each Redo giving undone[i - 1]; with undone {A, B},
      // the loop gives A and the final Redo the text before any undo.
      ASSERT_TRUE(edvxr::Redo(e)) << c.what;
      EXPECT_EQ(All(e), undone[i - 1]) << c.what;
    }
    ASSERT_TRUE(edvxr::Redo(e)) << c.what;
    EXPECT_EQ(All(e), final_text) << c.what;
    EXPECT_EQ(e.view, final_view) << c.what;
    EXPECT_FALSE(edvxr::Redo(e)) << c.what;
  }
}

// A step keeps the cells it changed once, however many keys made it.
TEST(EditorUndo, MemoryFollowsTheChange) {
  Editor e = Make(Numbered(1500), {3, 700, 690, 1});
  Feed(e, {std::string(30, 'z')});  // after "L700"... at column 3: "L7zzz...00"
  ASSERT_EQ(e.undo.size(), 1u);
  // The 30 typed cells and the 2 it pushed right, before and after.
  EXPECT_EQ(e.undo[0].before.size() + e.undo[0].after.size(), 2u * 32);
  Editor paste = Make({""});
  // 600 x's pasted at once spill over three lines; the logged bytes must stay within twice the
  // pasted cells plus 2 × 267.
  Feed(paste, {std::string(600, 'x'), 0, true});  // three lines' worth
  EXPECT_EQ(paste.LineCount(), 3);
  size_t bytes = 0;
  for (const edvxr::Change& c : paste.undo) bytes += c.before.size() + c.after.size();
  EXPECT_LE(bytes, 2u * 600 + 2 * 267);
}

// From any column of a word the topic is the whole word. From column 4 of "LET 1 2" it is LET,
// byte 0xF5 and 1, and a blank line gives 0xF5 alone. A 26-letter word gives 20 characters:
// columns 5-24 from column 5 and columns 7-26 from column 22.
TEST(EditorKeys, WordAtTheCursorForHelp) {
  struct Case {
    const char* line;
    int column;
    const char* topic;
  } cases[] = {
      {"  NOTDONE 3", 4, "NOTDONE"},
      {"  NOTDONE 3", 3, "NOTDONE"},
      {"a\xA4o", 1, "a\xA4o"},
      {"LET 1 2", 4, "LET\xF5" "1"},
      {"   ", 2, "\xF5"},
      {"abcdefghijklmnopqrstuvwxyz", 5, "efghijklmnopqrstuvwx"},
      {"abcdefghijklmnopqrstuvwxyz", 22, "ghijklmnopqrstuvwxyz"},
  };
  for (const Case& c : cases) {
    Editor e = Make({c.line}, {static_cast<uint16_t>(c.column), 1, 1, 1});
    EXPECT_EQ(edvxr::WordAtCursor(e), c.topic) << c.line << " at " << c.column;
  }
}

// One search case: text and view before, the text sought and its direction, whether it is found,
// and the view after.
struct SearchCase {
  const char* what;
  std::vector<std::string> text;
  Position from;
  const char* search;
  bool forwards;
  bool found;
  Position to;
};

TEST(EditorSearch, FindsWithoutRegardToCase) {
  std::vector<std::string> many = Numbered(60);
  many[49] = std::string(100, ' ') + "Fin";
  const SearchCase cases[] = {
      {"forwards, other case", {"x", "a write", "b WRITE"}, {1, 1, 1, 1}, "write", true, true, {3, 2, 1, 1}},
      {"the cursor's line is skipped", {"x", "a write", "b WRITE"}, {1, 2, 1, 1}, "write", true, true, {3, 3, 1, 1}},
      {"backwards from line 1 finds nothing", {"write", "write"}, {1, 1, 1, 1}, "write", false, false, {1, 1, 1, 1}},
      {"backwards takes the last in a line", {"ab ab ab", "x"}, {1, 2, 1, 1}, "AB", false, true, {7, 1, 1, 1}},
      {"\xA5 and \x80 fold", {"x", "NI\xA5O \x80"}, {1, 1, 1, 1}, "ni\xA4o \x87", true, true, {1, 2, 1, 1}},
      {"not found leaves the cursor", {"abc", "def"}, {2, 1, 1, 1}, "zz", true, false, {2, 1, 1, 1}},
      {"an empty text finds nothing", {"abc", "def"}, {2, 1, 1, 1}, "", true, false, {2, 1, 1, 1}},
      {"far right: scroll and top follow", many, {1, 1, 1, 1}, "fin", true, true, {101, 50, 42, 63}},
      {"left of the scroll column", {"x", "ab"}, {1, 1, 1, 30}, "b", true, true, {2, 2, 1, 2}},
      {"spaces of the padding match", {"x", "ab"}, {1, 1, 1, 1}, "b  ", true, true, {2, 2, 1, 1}},
  };
  for (const SearchCase& c : cases) {
    Editor e = Make(c.text, c.from);
    // SearchText returns whether a match was found and moves the view onto it; a miss leaves the
    // view as it was.
    EXPECT_EQ(edvxr::SearchText(e, c.search, c.forwards), c.found) << c.what;
    EXPECT_EQ(e.view, c.to) << c.what << ": got " << e.view.column << "," << e.view.line << ","
                            << e.view.top << "," << e.view.scroll;
  }
}

TEST(EditorSearch, PromptFieldTakesTenCharactersAndTheLastAnswerStays) {
  // The typed text and keys are queued before Search runs and are read by its prompt.
  pc::rig::StartHeadless();
  Editor e = Make({"uno", "dos", "Write x", "tres", "write y"}, {1, 1, 1, 1});
  pc::rig::TypeText("writeXXXXXXX");  // 12 typed, 10 kept
  pc::rig::PushKeys({"Left", "Left", "Del", "Home", "Backspace", "Esc", "Enter"});
  edvxr::Search(e, true);
  EXPECT_EQ(e.search, "writeXXX");  // Del and Backspace took an X each; Home and Esc nothing
  EXPECT_EQ(pc::rig::SoundCount(), 1);  // not found

  pc::rig::TypeText("WRITE\r");
  edvxr::Search(e, true);
  EXPECT_EQ(e.view, (Position{1, 3, 1, 1}));
  pc::rig::PushKeys({"Enter"});  // empty answer: the previous text
  edvxr::Search(e, true);
  EXPECT_EQ(e.view, (Position{1, 5, 1, 1}));
  EXPECT_EQ(e.search, "WRITE");
  // The Buscando message is left on row 13, columns 35-47.
  EXPECT_EQ(pc::rig::Row(13).substr(35, 13), " Buscando ...");
}

// Each digit is an index into kStateColours for the character drawn at that place on row 4, from
// the scroll column on.
TEST(EditorScreen, ColouringStateMachine) {
  struct Case {
    edvxr::Colouring mode;
    const char* text;
    int scroll;
    const char* states;  // one digit per shown character
  } cases[] = {
      {edvxr::Colouring::kProcesses, "LET 1 ; x", 1, "000020444"},
      {edvxr::Colouring::kProcesses, "LET 1 ; x", 7, "444"},
      {edvxr::Colouring::kProcesses, "LET 1 ; x", 8, "00"},
      {edvxr::Colouring::kProcesses, "@12 x", 1, "11100"},
      {edvxr::Colouring::kProcesses, "-5 a 7", 1, "320002"},
      {edvxr::Colouring::kProcesses, "-ab cd", 1, "333333"},
      {edvxr::Colouring::kProcesses, "\\nom 1", 1, "555552"},
      {edvxr::Colouring::kProcesses, "#K 1 @", 1, "777771"},
      {edvxr::Colouring::kProcesses, "; -#@\\1", 1, "4444444"},
      {edvxr::Colouring::kProcesses, "{x}", 1, "000"},
      {edvxr::Colouring::kConstants, "K 1 ; c", 1, "0000444"},
      {edvxr::Colouring::kConstants, "@1 -2", 1, "00000"},
      {edvxr::Colouring::kDefinitions, "a{b}c;1", 1, "0606000"},
      {edvxr::Colouring::kNone, "; @1 {", 1, "000000"},
  };
  pc::rig::StartHeadless();
  for (const Case& c : cases) {
    // States are worked out from the first shown column: from scroll 7 the ';' starts a comment,
    // but from scroll 8 the text starts at the space after it and shows plain. A state runs on
    // through a space, as in "-ab cd" and the backslash run.
    Editor e = Make({c.text}, {static_cast<uint16_t>(c.scroll), 1, 1, static_cast<uint16_t>(c.scroll)});
    e.colouring = c.mode;
    edvxr::DrawScreen(e);
    std::string states = c.states;
    for (size_t i = 0; i < states.size(); ++i)
      EXPECT_EQ(pc::rig::AttrAt(3 + static_cast<int>(i), 4), edvxr::kStateColours[states[i] - '0'])
          << c.text << " from " << c.scroll << " at " << i;
    // The rest of the row is cleared.
    EXPECT_EQ(pc::rig::CharAt(3 + static_cast<int>(states.size()), 4), ' ');
    // Column 78 of row 4, past the text, still carries attribute 0x1F.
    EXPECT_EQ(pc::rig::AttrAt(78, 4), 0x1F);
  }
}

TEST(EditorScreen, StatusFieldsWindowAndCursor) {
  pc::rig::StartHeadless();
  std::vector<std::string> text = Numbered(30);
  text[19] = std::string(300, 'w');
  Editor e = Make(text, {210, 20, 10, 200});
  e.insert = false;
  edvxr::DrawScreen(e);
  EXPECT_EQ(pc::rig::CharAt(4, 23), ' ');  // left alone while unmodified
  // Row 23 shows line:column, then the 0xCD rule; columns 24-33 are the mode field, rule in
  // overwrite and " Insertar " in insert mode.
  EXPECT_EQ(pc::rig::Row(23).substr(5, 13), " 20:210 \xCD\xCD\xCD\xCD\xCD");
  EXPECT_EQ(pc::rig::Row(23).substr(24, 10), std::string(10, '\xCD'));
  EXPECT_EQ(pc::rig::Row(4).substr(2, 76), std::string(76, ' '));  // line 10 is left of column 200
  // Line 20 shows columns 200-268, never 269.
  EXPECT_EQ(pc::rig::Row(14).substr(2, 76), std::string(69, 'w') + std::string(7, ' '));
  EXPECT_EQ(pc::rig::Row(20).substr(2, 3), "   ");  // line 26 is short
  EXPECT_EQ(pc::rig::Row(21), std::string(80, ' '));  // row 21 is not drawn
  EXPECT_EQ(pc::rig::CursorColumn(), 2 + 11);
  EXPECT_EQ(pc::rig::CursorRow(), 3 + 11);
  EXPECT_TRUE(pc::rig::CursorVisible());

  e.modified = true;
  e.insert = true;
  e.view = {1, 1, 1, 1};
  edvxr::DrawScreen(e);
  // Once modified, column 4 of row 23 shows character 0x0F in attribute 0x1F.
  EXPECT_EQ(pc::rig::CharAt(4, 23), 0x0F);
  EXPECT_EQ(pc::rig::AttrAt(4, 23), 0x1F);
  EXPECT_EQ(pc::rig::Row(23).substr(5, 10), " 1:1 \xCD\xCD\xCD\xCD\xCD");
  EXPECT_EQ(pc::rig::Row(23).substr(24, 10), " Insertar ");
}

}  // namespace

namespace {

class EditorLeaving : public TempDirTest {};

TEST_F(EditorLeaving, KeysThatEndTheRunAndTheKeyHandedBack) {
  // Each case reloads 5.VXR as "uno\n", queues its keys and runs KeyLoop until it leaves. put_back
  // is the key handed back, scan code in the high byte and zero low byte, or 0 for Esc, F2 and
  // Ctrl-F10.
  pc::rig::StartHeadless();
  struct Case {
    std::vector<std::string_view> keys;
    edvxr::Leave leave;
    uint16_t put_back;
  } cases[] = {
      {{"Alt-W"}, edvxr::Leave::kDiscard, 0x1100}, {{"Alt-R"}, edvxr::Leave::kDiscard, 0x1300},
      {{"Alt-I"}, edvxr::Leave::kDiscard, 0x1700}, {{"Alt-O"}, edvxr::Leave::kDiscard, 0x1800},
      {{"Alt-P"}, edvxr::Leave::kDiscard, 0x1900}, {{"Alt-F"}, edvxr::Leave::kDiscard, 0x2100},
      {{"Alt-L"}, edvxr::Leave::kDiscard, 0x2600}, {{"Alt-X"}, edvxr::Leave::kDiscard, 0x2D00},
      {{"Alt-C"}, edvxr::Leave::kDiscard, 0x2E00}, {{"Alt-V"}, edvxr::Leave::kDiscard, 0x2F00},
      {{"Alt-N"}, edvxr::Leave::kDiscard, 0x3100}, {{"Alt-M"}, edvxr::Leave::kDiscard, 0x3200},
      {{"Alt-F1"}, edvxr::Leave::kDiscard, 0x6800}, {{"Alt-F2"}, edvxr::Leave::kDiscard, 0x6900},
      {{"Alt-F3"}, edvxr::Leave::kDiscard, 0x6A00}, {{"Alt-F4"}, edvxr::Leave::kDiscard, 0x6B00},
      {{"Alt-F5"}, edvxr::Leave::kDiscard, 0x6C00}, {{"Alt-F6"}, edvxr::Leave::kDiscard, 0x6D00},
      {{"Alt-F7"}, edvxr::Leave::kDiscard, 0x6E00}, {{"Alt-F8"}, edvxr::Leave::kDiscard, 0x6F00},
      {{"Alt-F9"}, edvxr::Leave::kDiscard, 0x7000}, {{"Alt-F10"}, edvxr::Leave::kDiscard, 0x7100},
      {{"Alt-1"}, edvxr::Leave::kDiscard, 0x7800}, {{"Alt-2"}, edvxr::Leave::kDiscard, 0x7900},
      {{"Alt-5"}, edvxr::Leave::kDiscard, 0x7C00}, {{"F5"}, edvxr::Leave::kDiscard, 0x3F00},
      {{"F9"}, edvxr::Leave::kDiscard, 0x4300}, {{"Esc"}, edvxr::Leave::kDiscard, 0},
      {{"F2"}, edvxr::Leave::kSave, 0}, {{"Ctrl-F10"}, edvxr::Leave::kDiscard, 0},
      // Other Alt keys are no keys of the editor.
      {{"Alt-A", "Alt-Q", "Alt-3", "Alt-F"}, edvxr::Leave::kDiscard, 0x2100},
      // Changed text: F5 and F9 save, the environment's keys ask first.
      {{"x", "F5"}, edvxr::Leave::kSave, 0x3F00},
      {{"x", "Alt-P", "Enter"}, edvxr::Leave::kSave, 0x1900},
      {{"x", "Alt-P", "Down", "Enter"}, edvxr::Leave::kDiscard, 0x1900},
      {{"x", "Alt-P", "Esc", "Alt-P", "Up", "Enter", "Ctrl-F10"}, edvxr::Leave::kDiscard, 0},
      {{"x", "Esc", "Esc", "Ctrl-F10"}, edvxr::Leave::kDiscard, 0},
  };
  // With changed text, Alt-P asks first: Enter saves, Down then Enter discards, and Esc goes back
  // to editing.
  for (const Case& c : cases) {
    WriteRaw(dir_ + "/5.VXR", "uno\n");
    Editor e;
    e.name = "5.VXR";
    edvxr::LoadText(e, e.name);
    for (std::string_view k : c.keys) pc::rig::PushKey(k);
    edvxr::RunResult result = edvxr::KeyLoop(e);
    EXPECT_EQ(result.leave, c.leave) << c.keys.back();
    EXPECT_EQ(result.put_back, c.put_back) << c.keys.back();
    // A save writes CRLF line ends, so even an unchanged save turns "uno\n" into other bytes and
    // counts here.
    bool saved = ReadRaw(dir_ + "/5.VXR") != "uno\n";
    EXPECT_EQ(saved, c.leave == edvxr::Leave::kSave) << c.keys.back();
  }
}

}  // namespace

namespace {

class EditorEncoding : public TempDirTest {};

// A UTF-8 file is edited as the code page 850 text it stands for and saved
// in UTF-8 again, with its byte order mark if it had one.
TEST_F(EditorEncoding, Utf8FileLoadsAsCp850AndSavesAsItCame) {
  // bad_line and bad_column give the first character with no code page 850 form, such as the euro
  // sign at 2:5. Loading keeps only the lines before it and sets cut, so those cases are not
  // saved.
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> lines;
    int bad_line, bad_column;
    std::string saved;  // after an edit-free save
  } cases[] = {
      {"utf-8", "\\X\r\nEst\xC3\xA1s en la cocina.\r\n", {"\\X", "Est\xA0s en la cocina."}, 0, 0,
       "\\X\r\nEst\xC3\xA1s en la cocina.\r\n"},
      {"byte order mark, LF", "\xEF\xBB\xBF" "a\xC3\xB1o\n", {"a\xA4o"}, 0, 0, "\xEF\xBB\xBF" "a\xC3\xB1o\r\n"},
      {"code page 850 stays", "Est\xA0s\r\n", {"Est\xA0s"}, 0, 0, "Est\xA0s\r\n"},
      {"ASCII stays", "uno\r\n", {"uno"}, 0, 0, "uno\r\n"},
      {"no code page 850 form", "uno\r\ndos \xE2\x82\xAC tres\r\ncuatro\r\n", {"uno"}, 2, 5, ""},
      {"a glyph is no letter", "x\xC3\xA1\r\n\xE2\x86\x92\r\n", {"x\xA0"}, 2, 1, ""},
  };
  for (const Case& c : cases) {
    WriteRaw(dir_ + "/5.VXR", c.file);
    Editor e;
    e.name = "5.VXR";
    edvxr::LoadReport report = edvxr::LoadText(e, e.name);
    EXPECT_EQ(All(e), c.lines) << c.what;
    EXPECT_EQ(report.bad_line, c.bad_line) << c.what;
    EXPECT_EQ(report.bad_column, c.bad_column) << c.what;
    // cut is set exactly when a bad character was reported.
    EXPECT_EQ(e.cut, c.bad_line != 0) << c.what;
    if (c.bad_line != 0) continue;
    // SaveText returns 0 on success; an LF-only file is saved with CRLF, and a byte order mark
    // read in is written back.
    ASSERT_EQ(edvxr::SaveText(e), 0) << c.what;
    EXPECT_EQ(ReadRaw(dir_ + "/5.VXR"), c.saved) << c.what;
  }
}

}  // namespace
