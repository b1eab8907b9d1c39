// The help viewer: framed hypertext pages from AYUDA.H00 (index) and
// AYUDA.H01 (page texts) in the current directory, chosen by topic.
//
// The environment calls RunHelp (F1 on the menu bar: "PRINCIPAL"; F1 in a
// pull-down menu: that menu's topic). The editor calls RunEditorHelp ("Editor"
// for F1, the word at the cursor for Ctrl+F1). Both return with the screen,
// cursor and text window as they were before.
#pragma once
#include <string_view>

#include "pc/bytes.h"

namespace help {

// A topic as the viewer keeps it: at most 20 characters, CP850.
using Topic = pc::PString<20>;

// Shows one page. Upper-cases the topic (a-z only) and looks it up; a topic
// not in the index is shortened by its last character (an emptied topic
// becomes "NOTFOUND") and true is returned so the caller asks again. After a
// page: true with `topic` holding the followed link's target (Enter), false
// when the author closed help (Esc, Space), and false when the help files are
// missing, unreadable or hold a page that breaks the page rules. Leaves the
// text window on the whole screen and the text attribute 0x1F.
bool ShowHelp(Topic& topic);

// The environment's loop around ShowHelp: saves the screen and cursor, shows
// the saved screen again before every page, keeps the idle timer fresh, and
// puts screen and cursor back when help is closed.
void RunHelp(std::string_view topic);

// The editor's variant of ShowHelp: a topic not in the index is shortened and
// looked up again at once (the same pages are reached), the index is read
// through a 512-byte buffer, and on return the text window is the editor's
// (columns 3-78, rows 4-21).
bool ShowEditorHelp(Topic& topic);

// The editor's loop: saves the screen, hides the cursor, shows the saved
// screen before every page, then shows the cursor and restores the screen.
void RunEditorHelp(std::string_view topic);

}  // namespace help
