// An outside editor on a project source. Sources are in code page 850 and
// Linux editors read UTF-8: the editor gets a UTF-8 copy beside the source,
// which goes back into the source only when the editor changed it and every
// character has a code page 850 form; otherwise the copy stays, so nothing
// typed is lost.
#include <string>
#include <vector>

#include "environment/actions.h"
#include "pc/cp850.h"
#include "pc/dos.h"
#include "toolkit/dialog.h"
#include "toolkit/screen.h"

namespace vxr {
namespace {

namespace dos = pc::dos;

bool SettingOff(std::string_view name) {
  std::string v = dos::GetEnv(name);
  return v == "0" || v == "no" || v == "NO" || v == "No";
}

// Valid UTF-8 holding at least one character beyond ASCII: a source that
// is already in UTF-8 goes to the editor as it is.
bool IsUtf8Text(const std::vector<uint8_t>& b) {
  bool wide = false;
  for (size_t i = 0; i < b.size();) {
    uint8_t c = b[i];
    size_t n;
    if (c < 0x80) n = 0;
    else if (c >= 0xC2 && c <= 0xDF) n = 1;
    else if ((c & 0xF0) == 0xE0) n = 2;
    else if (c >= 0xF0 && c <= 0xF4) n = 3;
    else return false;
    if (i + n >= b.size() && n > 0) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((b[i + k] & 0xC0) != 0x80) return false;
    wide = wide || n > 0;
    i += n + 1;
  }
  return wide;
}

bool HasHighBytes(const std::vector<uint8_t>& b) {
  for (uint8_t c : b)
    if (c >= 0x80) return true;
  return false;
}

// Control bytes (line ends, tabs, Ctrl-Z) stay as they are both ways.
std::string ToUtf8Text(const std::vector<uint8_t>& cp850) {
  std::string out;
  for (uint8_t c : cp850) {
    if (c < 0x80) out.push_back(static_cast<char>(c));
    else out += pc::cp850::ToUtf8(c);
  }
  return out;
}

// Returns the number of characters without a code page 850 form.
int FromUtf8Text(const std::vector<uint8_t>& utf8, std::vector<uint8_t>* cp850) {
  int missing = 0;
  cp850->clear();
  for (size_t i = 0; i < utf8.size();) {
    if (utf8[i] < 0x80) {
      cp850->push_back(utf8[i++]);
      continue;
    }
    size_t end = i;
    while (end < utf8.size() && utf8[end] >= 0x80) ++end;
    std::string run;
    missing += pc::cp850::FromUtf8(
        std::string_view(reinterpret_cast<const char*>(utf8.data()) + i, end - i), &run);
    cp850->insert(cp850->end(), run.begin(), run.end());
    i = end;
  }
  return missing;
}

}  // namespace

// "1.VXR" → "1.VX8": a DOS name beside the source that no source takes.
std::string Utf8CopyName(const std::string& file) {
  size_t dot = file.rfind('.');
  if (dot == std::string::npos || dot + 1 == file.size()) return file + ".U8";
  std::string ext = file.substr(dot + 1, 2);
  return file.substr(0, dot) + "." + ext + "8";
}

ProgramRun StartExternalEditor(std::string_view editor, const std::string& file, int32_t line) {
  // Editors on Linux (vi, vim, nano, emacs, micro, kakoune and most others)
  // open a file at a line given as "+N" before it.
  std::string at;
  if (line > 0 && !SettingOff("VXKIT_EDITOR_LINE")) at = "+" + std::to_string(line) + " ";
  std::vector<uint8_t> source;
  std::string copy = Utf8CopyName(file);
  bool left_over = dos::FileExists(copy);  // the text of a run that could not go back
  bool convert = !SettingOff("VXKIT_EDITOR_UTF8") && dos::ReadFile(file, &source) == dos::kOk &&
                 (left_over || (HasHighBytes(source) && !IsUtf8Text(source)));
  if (!convert) return StartProgram(editor, at + file);
  std::string given;
  if (!left_over) {
    given = ToUtf8Text(source);
    if (dos::ReplaceFile(copy, given.data(), given.size()) != dos::kOk) {
      tk::MessageBox(" NO SE PUEDE CREAR " + copy + " ");
      tk::ShowBaseScreen();
      return StartProgram(editor, at + file);
    }
  }
  ProgramRun run = StartProgram(editor, at + copy);
  std::vector<uint8_t> edited;
  if (dos::ReadFile(copy, &edited) != dos::kOk) return run;  // the editor took it away
  if (!left_over && std::string(edited.begin(), edited.end()) == given) {
    dos::Delete(copy);
    return run;
  }
  std::vector<uint8_t> back;
  if (FromUtf8Text(edited, &back) != 0) {
    tk::ShowBaseScreen();
    tk::MessageBox(" SIN FORMA EN CP850: EL TEXTO QUEDA EN " + copy + " ");
    return run;
  }
  if (dos::ReplaceFile(file, back) != dos::kOk) {
    tk::ShowBaseScreen();
    tk::MessageBox(" NO SE PUEDE ESCRIBIR " + file + ": EL TEXTO QUEDA EN " + copy + " ");
    return run;
  }
  dos::Delete(copy);
  return run;
}

}  // namespace vxr
