#include <algorithm>

#include "editor/editor.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/textfile.h"

namespace edvxr {
namespace dos = pc::dos;

constexpr const char* kUtf8Mark = "\xEF\xBB\xBF";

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

void AddLine(Editor& editor, LoadReport& report, std::string_view text);

void LoadCp850(Editor& editor, LoadReport& report, std::string_view name) {
  dos::File file;
  report.error = dos::Open(name, dos::Access::kRead, &file);
  if (report.error != dos::kOk) return;
  dos::TextReader reader(&file);
  std::string text;
  int error = 0;
  while (reader.ReadLine(&text, &error)) AddLine(editor, report, text);
  report.error = error;
  file.Close();
  report.after_end_mark = report.error == dos::kOk && TextAfterEndMark(name);
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The UTF-8 sequence at p: its length and code point; 0 when it is none
// (overlong forms, surrogates, past 10FFFFh) or is cut short.
int Utf8Sequence(std::string_view s, size_t i, uint32_t* code_point) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  uint8_t lead = b(0);
  int len = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
          : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) return 0;
  uint32_t cp = len == 1 ? lead : lead & (0xFF >> (len + 1));
  for (int k = 1; k < len; ++k) {
    if ((b(k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(k) & 0x3F);
  }
  if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  *code_point = cp;
  return len;
}

// A file an editor saved in UTF-8 (its byte order mark, or valid UTF-8 with
// a multi-byte sequence) as the code page 850 text it stands for, up to the
// line of a character with no code page 850 form. False: not UTF-8.
bool FromUtf8File(std::string_view bytes, std::string* text, bool* mark, LoadReport* report) {
  *mark = bytes.starts_with(kByteOrderMark);
  if (*mark) bytes.remove_prefix(kByteOrderMark.size());
  bool multi = false;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp = 0;
    int len = Utf8Sequence(bytes, i, &cp);
    if (len == 0) return false;
    multi |= len > 1;
    i += static_cast<size_t>(len);
  }
  if (!multi && !*mark) return false;
  text->clear();
  int line = 1, column = 0;
  size_t line_start = 0;
  for (size_t i = 0; i < bytes.size();) {
    uint32_t cp = 0;
    i += static_cast<size_t>(Utf8Sequence(bytes, i, &cp));
    ++column;
    // Codes below 80h answer only for the screen's glyphs (U+2192 is the
    // VGA's arrow at 1Ah, a Ctrl-Z in a text): in a text they are no form.
    int c = cp < 0x80 ? static_cast<int>(cp) : pc::cp850::FromCodePoint(cp);
    if (cp >= 0x80 && c < 0x80) {
      text->resize(line_start);
      report->bad_line = line;
      report->bad_column = column;
      return true;
    }
    text->push_back(static_cast<char>(c));
    if (cp == '\n') {
      ++line;
      column = 0;
      line_start = text->size();
    }
  }
  return true;
}

void AddLine(Editor& editor, LoadReport& report, std::string_view text) {
  ++report.lines_read;
  if (static_cast<int>(text.size()) > kLoadedWidth) report.long_lines.push_back(report.lines_read);
  if (report.lines_read > kMaxLines) return;  // counted, so the author is told
  Line line = BlankLine();
  std::copy_n(text.begin(), std::min<size_t>(text.size(), kLoadedWidth), line.begin());
  editor.lines.push_back(line);
}

// Lines as TextReader cuts them: CR LF or LF, a Ctrl-Z ends the text.
void AddLines(Editor& editor, LoadReport& report, std::string_view text) {
  size_t end_mark = text.find('\x1A');
  if (end_mark != std::string_view::npos) {
    report.after_end_mark = text.find_first_not_of('\x1A', end_mark) != std::string_view::npos;
    text = text.substr(0, end_mark);
  }
  for (size_t pos = 0; pos < text.size();) {
    size_t end = std::min(text.find('\n', pos), text.size());
    std::string_view line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    AddLine(editor, report, line);
    pos = end + 1;
  }
}

}  // namespace

LoadReport LoadText(Editor& editor, std::string_view name) {
  LoadReport report;
  editor.lines.clear();
  editor.utf8 = editor.byte_order_mark = false;
  std::vector<uint8_t> bytes;
  std::string converted;
  if (dos::ReadFile(name, &bytes) == dos::kOk &&
      FromUtf8File(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), &converted,
                   &editor.byte_order_mark, &report)) {
    editor.utf8 = true;
    AddLines(editor, report, converted);
  } else {
    editor.byte_order_mark = false;
    report = LoadReport();
    LoadCp850(editor, report, name);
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
  if (!editor.utf8) return out;
  std::string utf8(editor.byte_order_mark ? kUtf8Mark : "");
  utf8.reserve(out.size() + out.size() / 8);
  for (char c : out) {
    if (static_cast<uint8_t>(c) < 0x80) utf8.push_back(c);
    else utf8 += pc::cp850::ToUtf8(static_cast<uint8_t>(c));
  }
  return utf8;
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
