#include <algorithm>

#include "editor/editor.h"
#include "pc/dos.h"
#include "pc/textfile.h"

namespace edvxr {
namespace dos = pc::dos;

Line BlankLine() {
  Line line;
  line.fill(' ');
  return line;
}

int LastNonBlank(const Line& line) {
  for (int c = kLineWidth; c >= 1; --c)
    if (line[c - 1] != ' ') return c;
  return 0;
}

namespace {

// A text file ends at its first Ctrl-Z; a DOS editor's trailing one is
// usual, anything else after it would be lost by a save.
bool TextAfterEndMark(std::string_view name) {
  dos::File file;
  if (dos::Open(name, dos::Access::kRead, &file) != dos::kOk) return false;
  bool marked = false;
  std::vector<uint8_t> buf(65536);
  for (;;) {
    size_t got = 0;
    if (file.Read(buf.data(), buf.size(), &got) != dos::kOk || got == 0) return false;
    auto from = buf.begin();
    auto end = buf.begin() + static_cast<long>(got);
    if (!marked) {
      from = std::find(from, end, uint8_t{0x1A});
      marked = from != end;
    }
    if (marked && std::any_of(from, end, [](uint8_t b) { return b != 0x1A; })) return true;
  }
}

}  // namespace

LoadReport LoadText(Editor& editor, std::string_view name) {
  LoadReport report;
  editor.lines.clear();
  dos::File file;
  report.error = dos::Open(name, dos::Access::kRead, &file);
  if (report.error == dos::kOk) {
    dos::TextReader reader(&file);
    std::string text;
    int error = 0;
    while (reader.ReadLine(&text, &error)) {
      ++report.lines_read;
      if (static_cast<int>(text.size()) > kLoadedWidth) report.long_lines.push_back(report.lines_read);
      if (report.lines_read > kMaxLines) continue;  // counted, so the author is told
      Line line = BlankLine();
      std::copy_n(text.begin(), std::min<size_t>(text.size(), kLoadedWidth), line.begin());
      editor.lines.push_back(line);
    }
    report.error = error;
    file.Close();
    report.after_end_mark = report.error == dos::kOk && TextAfterEndMark(name);
  }
  // The editor needs a line to stand on: a missing or empty file is one blank line.
  if (editor.lines.empty()) editor.lines.push_back(BlankLine());
  editor.cut = report.Cut();
  return report;
}

std::string SavedBytes(const Editor& editor) {
  std::string out;
  out.reserve(editor.lines.size() * 40);
  for (const Line& line : editor.lines) {
    out.append(reinterpret_cast<const char*>(line.data()), LastNonBlank(line));
    out.append("\r\n");
  }
  return out;
}

int SaveText(const Editor& editor) {
  std::string bytes = SavedBytes(editor);
  dos::StagedFile staged;
  int err = staged.Create(editor.name);
  if (err == dos::kOk) err = staged.file().Write(bytes);
  if (err == dos::kOk) err = staged.Commit();
  if (err != dos::kOk) staged.Abandon();
  return err;
}

void ClampView(Editor& editor) {
  Position& v = editor.view;
  int count = editor.LineCount();
  v.line = static_cast<uint16_t>(std::clamp<int>(v.line, 1, count));
  v.column = static_cast<uint16_t>(std::clamp<int>(v.column, 1, kLineWidth));
  v.top = static_cast<uint16_t>(std::clamp<int>(v.top, std::max(1, v.line - (kShownRows - 1)), v.line));
  v.scroll = static_cast<uint16_t>(
      std::clamp<int>(v.scroll, std::max(1, v.column - (kShownColumns - 1)), v.column));
}

}  // namespace edvxr
