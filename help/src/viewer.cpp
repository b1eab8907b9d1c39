// The viewer on the machine's screen: look-up, drawing and the key loop.
#include <array>
#include <cstring>

#include "help/help.h"
#include "help/page.h"
#include "pc/console.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "toolkit/screen.h"

namespace help {
namespace {

constexpr uint8_t kFrameAttr = 0x3F;     // frame and title: bright white on cyan
constexpr uint8_t kTextAttr = 0x30;      // page text: black on cyan
constexpr uint8_t kLinkAttr = 0x3E;      // links: yellow on cyan
constexpr uint8_t kSelectedAttr = 0x0E;  // the selected link: yellow on black
constexpr uint8_t kShadowAttr = 0x08;
constexpr uint8_t kLeaveAttr = 0x1F;
constexpr int kTitleColumn = 37;
constexpr std::string_view kTitle = " Ayuda ";
constexpr int kEditorBufferBytes = 512;
// The editor's text window, set again after every page it shows.
constexpr int kEditorLeft = 3;
constexpr int kEditorTop = 4;
constexpr int kEditorRight = 78;
constexpr int kEditorBottom = 21;

enum class LookUp { kFound, kNotFound, kFailed };

// The environment reads the index one record at a time.
LookUp LookUpByRecord(const Topic& topic, IndexRecord* found) {
  pc::dos::File file;
  if (pc::dos::Open(kIndexFile, pc::dos::Access::kRead, &file) != pc::dos::kOk) {
    return LookUp::kFailed;
  }
  uint8_t bytes[kIndexRecordBytes];
  for (;;) {
    size_t got = 0;
    if (file.Read(bytes, sizeof bytes, &got) != pc::dos::kOk) return LookUp::kFailed;
    if (got < sizeof bytes) return LookUp::kNotFound;  // a partial record is not one
    pc::ByteReader r(bytes, sizeof bytes);
    ReadIndexRecord(r, found);
    if (RecordNames(*found, topic)) return LookUp::kFound;
  }
}

// The editor reads it through a 512-byte buffer; records cross its refills.
LookUp LookUpBuffered(const Topic& topic, IndexRecord* found) {
  pc::dos::File file;
  if (pc::dos::Open(kIndexFile, pc::dos::Access::kRead, &file) != pc::dos::kOk) {
    return LookUp::kFailed;
  }
  uint8_t buffer[kEditorBufferBytes];
  size_t filled = 0;
  size_t at = 0;
  uint8_t record[kIndexRecordBytes];
  size_t have = 0;
  for (;;) {
    if (at == filled) {
      if (file.Read(buffer, sizeof buffer, &filled) != pc::dos::kOk) return LookUp::kFailed;
      at = 0;
      if (filled == 0) return LookUp::kNotFound;
    }
    const size_t take = std::min(filled - at, sizeof record - have);
    std::memcpy(record + have, buffer + at, take);
    at += take;
    have += take;
    if (have < sizeof record) continue;
    have = 0;
    pc::ByteReader r(record, sizeof record);
    ReadIndexRecord(r, found);
    if (RecordNames(*found, topic)) return LookUp::kFound;
  }
}

// Reads a page into `page`; false when it cannot be read or breaks the page
// rules, so nothing is ever drawn from a page the buffer cannot hold.
bool ReadPage(const IndexRecord& record, uint8_t (&page)[kPageBufferBytes], int* size) {
  if (record.start < 0 || record.end < record.start ||
      static_cast<int64_t>(record.end) - record.start > kPageBufferBytes) {
    return false;
  }
  pc::dos::File file;
  if (pc::dos::Open(kPagesFile, pc::dos::Access::kRead, &file) != pc::dos::kOk) return false;
  if (file.Seek(record.start) != pc::dos::kOk) return false;
  size_t got = 0;
  if (file.Read(page, static_cast<size_t>(record.end - record.start), &got) != pc::dos::kOk) {
    return false;
  }
  // A pages file shorter than its index says is a damaged file, not a page.
  if (got != static_cast<size_t>(record.end - record.start)) return false;
  *size = static_cast<int>(got);
  return CheckPage(page, *size) == PageFault::kNone;
}

void WriteBytes(const uint8_t* p, int n) {
  if (n > 0) pc::console::Write(std::string_view(reinterpret_cast<const char*>(p), n));
}

void DrawLink(const Link& link, uint8_t attribute) {
  pc::console::TextAttr(attribute);
  pc::console::GotoXY(link.column, link.row);
  pc::console::Write(link.text.view());
}

// Frame, shadow, title, the cleared inside and the text; fills the link table.
void DrawPage(const uint8_t* page, int size, LinkTable* links) {
  const PageMeasure m = MeasurePage(page, size);
  pc::console::TextAttr(kFrameAttr);
  tk::DrawFrame(m.x0, m.y0, m.w + 2, m.L, tk::CurrentFrameStyle);
  for (int c = m.x0 + 2; c <= m.x0 + m.w + 1; ++c) tk::SetCellAttribute(c, m.y0 + m.L, kShadowAttr);
  for (int r = m.y0 + 1; r <= m.y0 + m.L; ++r) {
    tk::SetCellAttribute(m.x0 + m.w + 2, r, kShadowAttr);
    tk::SetCellAttribute(m.x0 + m.w + 3, r, kShadowAttr);
  }
  pc::console::GotoXY(kTitleColumn, m.y0);
  pc::console::Write(kTitle);

  pc::console::TextAttr(kTextAttr);
  static constexpr char kBlanks[pc::kTextColumns + 1] =
      "                                                                                ";
  const std::string_view blank(kBlanks, m.w);  // w is at most 74 here
  for (int r = m.y0 + 1; r <= m.y0 + m.L - 2 && m.w > 0; ++r) {
    pc::console::GotoXY(m.x0 + 1, r);
    pc::console::Write(blank);
  }
  // The window reaches onto the frame's bottom row, so the last line's LF
  // does not scroll it. A page of empty lines still gets a one-column window.
  pc::console::Window(m.x0 + 2, m.y0 + 1, std::max(m.x0 + m.w, m.x0 + 2), m.y0 + m.L - 1);
  pc::console::GotoXY(1, 1);

  links->count = 0;
  const int examined = size - 1;
  int i = 0;
  while (i < examined) {
    int run = i;
    while (run < examined && page[run] != kLinkMark) ++run;
    WriteBytes(page + i, run - i);
    i = run;
    if (i >= examined) break;
    if (i + 1 < examined && page[i + 1] == kLinkMark) {
      WriteBytes(page + i, 1);
      i += 2;
      continue;
    }
    // CheckPage saw the closing mark and at most 30 links.
    int close = i + 1;
    while (page[close] != kLinkMark) ++close;
    Link& link = links->links[links->count++];
    pc::console::TextAttr(kLinkAttr);
    link.column = pc::console::WhereX();
    link.row = pc::console::WhereY();
    link.text.Assign(std::string_view(reinterpret_cast<const char*>(page + i + 1), close - i - 1));
    WriteBytes(page + i + 1, close - i - 1);
    pc::console::TextAttr(kTextAttr);
    i = close + 1;
  }
}

void Select(const LinkTable& links, int from, int to) {
  if (from >= 0) DrawLink(links.links[from], kLinkAttr);
  DrawLink(links.links[to], kSelectedAttr);
  pc::console::TextAttr(kLinkAttr);
  pc::console::GotoXY(links.links[to].column, links.links[to].row);
}

bool Leave(bool more) {
  pc::console::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  pc::console::TextAttr(kLeaveAttr);
  return more;
}

// Draws the page and runs its keys; true with the topic of a followed link.
bool ShowPage(const IndexRecord& record, Topic& topic) {
  uint8_t page[kPageBufferBytes];
  int size = 0;
  if (!ReadPage(record, page, &size)) return Leave(false);
  LinkTable links;
  DrawPage(page, size, &links);
  int selected = -1;
  if (links.count > 0) {
    selected = 0;
    Select(links, -1, 0);
  }
  for (;;) {
    const tk::PolledKey key = tk::WaitKey();
    const uint8_t ch = key.character;
    const uint8_t scan = key.scan;
    if (ch == 27 || ch == ' ') return Leave(false);
    if (selected < 0) continue;  // no links: nothing but Esc and Space acts
    if (ch == 13) {
      topic = LinkTarget(links.links[selected]);
      return Leave(true);
    }
    int next = selected;
    if (ch == 9) {
      next = NextLinkWrapping(links, selected);
    } else if (ch == 0) {
      switch (scan) {
        case 0x4D: next = NextLinkStopping(links, selected); break;
        case 0x0F: next = PreviousLinkWrapping(links, selected); break;
        case 0x4B: next = PreviousLinkStopping(links, selected); break;
        case 0x50: next = LinkBelow(links, selected); break;
        case 0x48: next = LinkAbove(links, selected); break;
        default: break;
      }
    }
    if (next != selected) {
      Select(links, selected, next);
      selected = next;
    }
  }
}

bool IsNotFoundTopic(const Topic& topic) { return topic.view() == kNotFoundTopic; }

}  // namespace

bool ShowHelp(Topic& topic) {
  pc::console::Window(1, 1, pc::kTextColumns, pc::kTextRows);
  UpperTopic(topic);
  IndexRecord record;
  switch (LookUpByRecord(topic, &record)) {
    case LookUp::kFailed:
      return Leave(false);
    case LookUp::kNotFound:
      // Without a "NOTFOUND" page the shortening would never settle.
      if (IsNotFoundTopic(topic)) return Leave(false);
      ShortenTopic(topic);
      return Leave(true);
    case LookUp::kFound:
      break;
  }
  return ShowPage(record, topic);
}

bool ShowEditorHelp(Topic& topic) {
  bool more = false;
  for (;;) {
    pc::console::Window(1, 1, pc::kTextColumns, pc::kTextRows);
    UpperTopic(topic);
    IndexRecord record;
    const LookUp found = LookUpBuffered(topic, &record);
    if (found == LookUp::kFailed || (found == LookUp::kNotFound && IsNotFoundTopic(topic))) {
      more = Leave(false);
      break;
    }
    if (found == LookUp::kNotFound) {
      ShortenTopic(topic);
      continue;
    }
    more = ShowPage(record, topic);
    break;
  }
  pc::console::Window(kEditorLeft, kEditorTop, kEditorRight, kEditorBottom);
  return more;
}

void RunHelp(std::string_view topic_text) {
  Topic topic(topic_text);
  tk::SavedScreen saved;
  tk::SetSavedSize(pc::kTextColumns, pc::kTextRows, saved);
  tk::SaveScreen(saved);
  do {
    tk::ShowSavedScreen(saved);
    tk::ResetIdle();
  } while (ShowHelp(topic));
  tk::ResetIdle();
  tk::RestoreScreen(saved);
}

void RunEditorHelp(std::string_view topic_text) {
  Topic topic(topic_text);
  tk::SavedScreen saved;
  tk::SetSavedSize(pc::kTextColumns, pc::kTextRows, saved);
  tk::SaveScreen(saved);
  tk::CursorOff();
  do {
    tk::ShowSavedScreen(saved);
  } while (ShowEditorHelp(topic));
  tk::CursorOn();
  tk::RestoreScreen(saved);
}

}  // namespace help
