#include "commands.h"

#include <algorithm>
#include <cstring>

#include "context.h"
#include "dbfiles.h"
#include "pc/dos.h"

namespace vxk {

namespace {

constexpr char kCtrlZ = 0x1A;
constexpr const char* kCommandFile = "ADV\\VXR.CON";

// Splits DOS text into lines: LF or CR LF ends a line, a Ctrl-Z ends the
// text, a last line without an end still counts.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text.substr(0, text.find(kCtrlZ))) {}
  bool Next(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view l = text_.substr(pos_, end - pos_);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    pos_ = end + 1;
    *line = l;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

uint32_t CommandTable::Hash(std::string_view word) {
  uint32_t h = 2166136261u;
  for (char c : word) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h;
}

void CommandTable::Parse(std::string_view text) {
  entries.clear();
  Lines lines(text);
  std::string_view name, signature;
  while (entries.size() < kMaxCommands && lines.Next(&name)) {
    if (!lines.Next(&signature)) signature = {};
    Entry e;
    e.name_length = static_cast<uint8_t>(std::min(name.size(), kCommandNameChars));
    std::memcpy(e.name, name.data(), e.name_length);
    e.signature_length = static_cast<uint8_t>(std::min(signature.size(), kSignatureChars));
    std::memcpy(e.signature, signature.data(), e.signature_length);
    entries.push_back(e);
  }

  size_t size = 16;
  while (size < entries.size() * 2) size *= 2;
  slots_.assign(size, 0);
  const size_t mask = size - 1;
  for (size_t code = 0; code < entries.size(); ++code) {
    std::string_view n = entries[code].Name();
    for (size_t s = Hash(n) & mask;; s = (s + 1) & mask) {
      if (slots_[s] == 0) {
        slots_[s] = static_cast<uint32_t>(code + 1);
        break;
      }
      if (entries[slots_[s] - 1].Name() == n) break;  // the first pair wins
    }
  }
}

bool CommandTable::Find(std::string_view word, uint16_t* code) const {
  if (word.size() > kCommandNameChars || slots_.empty()) return false;
  const size_t mask = slots_.size() - 1;
  for (size_t s = Hash(word) & mask; slots_[s] != 0; s = (s + 1) & mask) {
    const Entry& e = entries[slots_[s] - 1];
    if (e.name_length == word.size() && std::memcmp(e.name, word.data(), word.size()) == 0) {
      *code = static_cast<uint16_t>(slots_[s] - 1);
      return true;
    }
  }
  return false;
}

void LoadCommandTable(Context& ctx) {
  std::vector<uint8_t> bytes;
  int err = pc::dos::ReadFile(kCommandFile, &bytes);
  if (err != pc::dos::kOk) ThrowIo(err, kCommandFile, false);
  auto table = std::make_shared<CommandTable>();
  table->Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  ctx.commands = std::move(table);
}

}  // namespace vxk
