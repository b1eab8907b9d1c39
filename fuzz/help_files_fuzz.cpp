// The help files are outside input: any index and any pages give a look-up
// that settles and pages that are drawn inside the screen or not at all.
// Input: 2 bytes (little-endian) of index length, the index, then the pages.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "help/help.h"
#include "help/page.h"
#include "pc/console.h"
#include "pc/rig.h"

namespace {

int g_waits = 0;  // key waits of the page on show

void WriteFile(const char* name, const uint8_t* p, size_t n) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(p), static_cast<std::streamsize>(n));
}

// Every page the viewer would accept measures and moves within its bounds.
void CheckRecords(const uint8_t* index, size_t index_size, const uint8_t* pages, size_t pages_size) {
  for (size_t at = 0; at + help::kIndexRecordBytes <= index_size; at += help::kIndexRecordBytes) {
    pc::ByteReader r(index + at, help::kIndexRecordBytes);
    help::IndexRecord record;
    help::ReadIndexRecord(r, &record);
    if (record.start < 0 || record.end < record.start ||
        static_cast<size_t>(record.end) > pages_size) {
      continue;
    }
    const uint8_t* page = pages + record.start;
    const int size = record.end - record.start;
    if (help::CheckPage(page, size) != help::PageFault::kNone) continue;
    const help::PageMeasure m = help::MeasurePage(page, size);
    if (m.x0 < 3 || m.x0 + m.w + 3 > 80 || m.y0 < 1 || m.y0 + m.L > 24) std::abort();
    const help::LinkTable links = help::PageLinks(page, size);
    for (int i = 0; i < links.count; ++i) {
      for (int to : {help::LinkBelow(links, i), help::LinkAbove(links, i),
                     help::NextLinkWrapping(links, i), help::PreviousLinkWrapping(links, i)}) {
        if (to < 0 || to >= links.count) std::abort();
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t index_size = std::min<size_t>(data[0] | (data[1] << 8), size - 2);
  const uint8_t* index = data + 2;
  const uint8_t* pages = index + index_size;
  const size_t pages_size = size - 2 - index_size;
  CheckRecords(index, index_size, pages, pages_size);

  static bool started = false;
  if (!started) {
    const auto dir = std::filesystem::temp_directory_path() / ("help_fuzz_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::filesystem::current_path(dir);
    // First wait on a page: move around and follow; a page that ignores all
    // that (no links) gets Esc at its second wait.
    pc::rig::StartHeadless([] {
      if (g_waits++ == 0) {
        pc::rig::PushKeys({"Tab", "Down", "Up", "Right", "Shift-Tab", "Left", "Enter"});
      } else {
        pc::rig::PushKey("Esc");
      }
    });
    started = true;
  }
  WriteFile("AYUDA.H00", index, index_size);
  WriteFile("AYUDA.H01", pages, pages_size);
  // Ask for the first indexed topic; follow links for a while.
  help::Topic topic("PRINCIPAL");
  if (index_size >= help::kIndexRecordBytes) {
    pc::ByteReader r(index, help::kIndexRecordBytes);
    help::IndexRecord record;
    help::ReadIndexRecord(r, &record);
    topic.Assign(record.name.view());
  }
  for (int steps = 0; steps < 60; ++steps) {
    g_waits = 0;
    if (!help::ShowHelp(topic)) break;
  }
  int l, t, r, b;
  pc::console::WindowBounds(&l, &t, &r, &b);
  if (l != 1 || t != 1 || r != 80 || b != 25) std::abort();
  return 0;
}
