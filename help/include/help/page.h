// Help files and pages, without the screen: the index records of AYUDA.H00,
// the topic rules of the look-up, the page syntax and measurement, and the
// moves between links. The viewer and the help builder share these.
//
// AYUDA.H00: 17-byte records, no header, read until the end of the file.
//   offset 0  4  start of the page in AYUDA.H01 (signed, little-endian)
//   offset 4  1  length of the topic name, 0-8
//   offset 5  8  topic name, upper case; bytes beyond the length ignored
//   offset 13 4  end of the page (first byte after it)
// AYUDA.H01: the pages, one after another.
// Page bytes: CR returns to the window's first column, LF moves one row down,
// |text| is a link, || outside a link shows one |; the last byte of a page is
// never examined nor shown.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "help/help.h"
#include "pc/bytes.h"

namespace help {

constexpr int kIndexRecordBytes = 17;
constexpr int kTopicNameLength = 8;
constexpr int kPageBufferBytes = 1500;
constexpr int kMaxLinks = 30;
constexpr int kLinkTextLength = 20;  // kept of a link's text; the rest is only shown
constexpr int kTargetLength = 8;     // of the kept text, the topic a link leads to
constexpr int kMaxPageWidth = 74;    // w: frame, inside and shadow fit 80 columns
constexpr int kMaxPageHeight = 23;   // L: frame and shadow fit 25 rows
constexpr uint8_t kLinkMark = '|';
constexpr std::string_view kNotFoundTopic = "NOTFOUND";
constexpr const char* kIndexFile = "AYUDA.H00";
constexpr const char* kPagesFile = "AYUDA.H01";

struct IndexRecord {
  int32_t start = 0;
  pc::PString<kTopicNameLength> name;
  int32_t end = 0;
};
void ReadIndexRecord(pc::ByteReader& r, IndexRecord* record);
void WriteIndexRecord(pc::ByteWriter& w, const IndexRecord& record);

// Letters a-z to A-Z, in place; every other byte stays.
void UpperTopic(Topic& topic);
// One shortening step of a failed look-up: the last character goes; a topic
// left empty becomes "NOTFOUND".
void ShortenTopic(Topic& topic);
// Exact comparison, length included, of an (upper-cased) topic with a record.
bool RecordNames(const IndexRecord& record, const Topic& topic);
// The first record of an index image that names the topic, or -1. A partial
// record at the end of the image is not a record.
int FindTopic(const uint8_t* index, size_t size, const Topic& topic);
// The whole look-up as the viewer's callers see it: upper-case, look up,
// shorten, again, until a record names the topic. Returns that record's
// number with `topic` as it was found, or -1 when not even "NOTFOUND" is
// in the index.
int ResolveTopic(const uint8_t* index, size_t size, Topic& topic);

struct PageMeasure {
  int n = 0;   // LF bytes
  int w = 0;   // widest line in bytes, its LF and CR included
  int L = 2;   // frame height
  int x0 = 40; // frame column
  int y0 = 11; // frame row
};
// Measures bytes 1 to N-1 of a page of N bytes.
PageMeasure MeasurePage(const uint8_t* page, int size);

enum class PageFault {
  kNone,
  kTooLong,       // more than 1500 bytes
  kTooManyLinks,  // more than 30 links
  kUnclosedLink,  // a | whose closing | is not among the examined bytes
  kTooWide,       // w above 74
  kTooTall,       // L above 23
};
PageFault CheckPage(const uint8_t* page, int size);
const char* PageFaultText(PageFault fault);

// One link of a shown page: where its first character is (1-based, in the
// text window) and the first 20 characters of its text.
struct Link {
  int column = 0;
  int row = 0;
  pc::PString<kLinkTextLength> text;
};
struct LinkTable {
  int count = 0;
  std::array<Link, kMaxLinks> links{};
};

// The texts of a page's links, in order, positions left at 0; stops at 30.
// What the viewer records while writing, for callers without a screen.
LinkTable PageLinks(const uint8_t* page, int size);

// The topic a link leads to: the first 8 characters of its kept text.
Topic LinkTarget(const Link& link);

// Moves between links; `selected` and the results are 0-based indices.
int NextLinkWrapping(const LinkTable& t, int selected);      // Tab
int NextLinkStopping(const LinkTable& t, int selected);      // Right
int PreviousLinkWrapping(const LinkTable& t, int selected);  // Shift+Tab
int PreviousLinkStopping(const LinkTable& t, int selected);  // Left
int LinkBelow(const LinkTable& t, int selected);             // Down
int LinkAbove(const LinkTable& t, int selected);             // Up

}  // namespace help
