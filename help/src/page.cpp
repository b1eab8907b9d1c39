/*
 * Carries out the help file rules that need no screen: index records are read and written field by
 * field, a topic is upper-cased and shortened until the index names it, and a page is measured and
 * checked. WalkLinks gives the one reading of the link syntax, so CheckPage counts the same links
 * whose texts PageLinks keeps. The link moves work on a LinkTable in page order. Only a table
 * whose positions the viewer has filled gives the row moves any meaning.
 */
#include "help/page.h"

#include <cstdlib>

namespace help {

// A word above 0x7FFFFFFF turns negative through the cast, which ReadPage then refuses.
void ReadIndexRecord(pc::ByteReader& r, IndexRecord* record) {
  record->start = static_cast<int32_t>(r.U32());
  record->name.Read(r);
  record->end = static_cast<int32_t>(r.U32());
}

void WriteIndexRecord(pc::ByteWriter& w, const IndexRecord& record) {
  w.U32(static_cast<uint32_t>(record.start));
  record.name.Write(w);
  w.U32(static_cast<uint32_t>(record.end));
}

void UpperTopic(Topic& topic) {
  for (size_t i = 0; i < topic.size(); ++i) {
    char& c = topic.chars[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// "EDITOR" becomes "EDITO"; "E", and an already empty topic, become "NOTFOUND".
void ShortenTopic(Topic& topic) {
  if (topic.size() > 1) {
    topic.length = static_cast<uint8_t>(topic.size() - 1);
  } else {
    topic.Assign(kNotFoundTopic);
  }
}

bool RecordNames(const IndexRecord& record, const Topic& topic) {
  // The length byte takes part: a record claiming more than 8 characters
  // can never equal a topic, whatever its bytes.
  return record.name.length == topic.length && record.name.length <= kTopicNameLength &&
         record.name.view() == topic.view();
}

int FindTopic(const uint8_t* index, size_t size, const Topic& topic) {
  // The bound drops a partial tail: a 40-byte image holds records at 0 and 17, and its last 6
  // bytes are never read.
  for (size_t at = 0; at + kIndexRecordBytes <= size; at += kIndexRecordBytes) {
    pc::ByteReader r(index + at, kIndexRecordBytes);
    IndexRecord record;
    ReadIndexRecord(r, &record);
    if (RecordNames(record, topic)) return static_cast<int>(at / kIndexRecordBytes);
  }
  return -1;
}

// Every failed round drops one character until the topic is "NOTFOUND". The check before
// shortening stops that topic from being shortened again, so the loop ends. "Printf" tries
// "PRINTF", "PRINT", … "P", then "NOTFOUND".
int ResolveTopic(const uint8_t* index, size_t size, Topic& topic) {
  for (;;) {
    UpperTopic(topic);
    const int found = FindTopic(index, size, topic);
    if (found >= 0) return found;
    if (topic.view() == kNotFoundTopic) return -1;
    ShortenTopic(topic);
  }
}

// A line's width counts its LF and any CR. Bytes after the last LF widen nothing. For "AB\nCDE\n"
// plus the unexamined byte: w=4, n=2, L=4, x0=38, y0=10.
PageMeasure MeasurePage(const uint8_t* page, int size) {
  PageMeasure m;
  int line = 0;
  for (int i = 0; i + 1 < size; ++i) {
    ++line;
    if (page[i] == '\n') {
      ++m.n;
      if (line > m.w) m.w = line;
      line = 0;
    }
  }
  m.L = m.n + 2;
  m.x0 = 40 - m.w / 2;
  m.y0 = 12 - m.L / 2;
  return m;
}

namespace {

// Walks the examined bytes (all but the last) by the page syntax, calling
// `on_link` with each link's text. False when a link is not closed.
template <typename OnLink>
bool WalkLinks(const uint8_t* page, int size, OnLink on_link) {
  const int examined = size - 1;
  int i = 0;
  while (i < examined) {
    if (page[i] != kLinkMark) {
      ++i;
      continue;
    }
    // Only outside a link does "||" stand for one mark. Inside a link the first mark closes it.
    if (i + 1 < examined && page[i + 1] == kLinkMark) {
      i += 2;
      continue;
    }
    int j = i + 1;
    while (j < examined && page[j] != kLinkMark) ++j;
    // The last byte can never close a link, since it is not examined.
    if (j >= examined) return false;
    on_link(std::string_view(reinterpret_cast<const char*>(page + i + 1), j - i - 1));
    i = j + 1;
  }
  return true;
}

}  // namespace

PageFault CheckPage(const uint8_t* page, int size) {
  // Only the first fault in this order is reported. The length test comes first, so an oversized
  // page is never walked.
  if (size > kPageBufferBytes) return PageFault::kTooLong;
  int links = 0;
  if (!WalkLinks(page, size, [&](std::string_view) { ++links; })) return PageFault::kUnclosedLink;
  if (links > kMaxLinks) return PageFault::kTooManyLinks;
  const PageMeasure m = MeasurePage(page, size);
  if (m.w > kMaxPageWidth) return PageFault::kTooWide;
  if (m.L > kMaxPageHeight) return PageFault::kTooTall;
  return PageFault::kNone;
}

const char* PageFaultText(PageFault fault) {
  switch (fault) {
    case PageFault::kNone: return "fits";
    case PageFault::kTooLong: return "more than 1500 bytes";
    case PageFault::kTooManyLinks: return "more than 30 links";
    case PageFault::kUnclosedLink: return "a link is not closed";
    case PageFault::kTooWide: return "wider than 74 bytes";
    case PageFault::kTooTall: return "taller than 23 rows with its frame";
  }
  return "?";
}

LinkTable PageLinks(const uint8_t* page, int size) {
  LinkTable t;
  // A page with an unclosed link still yields the links before it. Links past 30 are dropped.
  WalkLinks(page, size, [&](std::string_view text) {
    if (t.count < kMaxLinks) t.links[t.count++].text.Assign(text);
  });
  return t;
}

Topic LinkTarget(const Link& link) {
  // At most 8 characters, the longest name an index record can match.
  return Topic(link.text.view().substr(0, kTargetLength));
}

int NextLinkWrapping(const LinkTable& t, int selected) {
  // With no links the selection stays put instead of wrapping to 0.
  if (t.count == 0) return selected;
  return selected + 1 < t.count ? selected + 1 : 0;
}

int NextLinkStopping(const LinkTable& t, int selected) {
  return selected + 1 < t.count ? selected + 1 : selected;
}

int PreviousLinkWrapping(const LinkTable& t, int selected) {
  if (t.count == 0) return selected;
  return selected > 0 ? selected - 1 : t.count - 1;
}

int PreviousLinkStopping(const LinkTable&, int selected) {
  return selected > 0 ? selected - 1 : selected;
}

namespace {
// Exceeds any column distance inside an 80-column screen, so the first link of the row reached is
// always taken.
constexpr int kStartingBest = 100;
}

int LinkBelow(const LinkTable& t, int selected) {
  if (selected < 0 || selected >= t.count) return selected;
  const Link& from = t.links[selected];
  // Skips the links sharing the current row. The next row in page order is the first link with a
  // different row.
  int i = selected + 1;
  while (i < t.count && t.links[i].row == from.row) ++i;
  if (i >= t.count) return selected;
  const int row = t.links[i].row;
  int best = kStartingBest;
  int chosen = selected;
  for (; i < t.count && t.links[i].row == row; ++i) {
    // From column 10, links at 5 and 15 are both 5 away, and the one at 5 is kept.
    const int d = std::abs(t.links[i].column - from.column);
    if (d < best) {  // strictly: on a tie the left one, met first, stays
      best = d;
      chosen = i;
    }
  }
  return chosen;
}

int LinkAbove(const LinkTable& t, int selected) {
  if (selected < 0 || selected >= t.count) return selected;
  const Link& from = t.links[selected];
  // Walks back past the current row. The nearest earlier row is the one searched.
  int i = selected - 1;
  while (i >= 0 && t.links[i].row == from.row) --i;
  if (i < 0) return selected;
  const int row = t.links[i].row;
  int best = kStartingBest;
  int chosen = selected;
  for (; i >= 0 && t.links[i].row == row; --i) {
    const int d = std::abs(t.links[i].column - from.column);
    if (d < best) {  // scanning backward, on a tie the right one stays
      best = d;
      chosen = i;
    }
  }
  return chosen;
}

}  // namespace help
