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

namespace {
uint32_t Load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
uint64_t Byte(const char* p, size_t i) { return static_cast<uint64_t>(static_cast<uint8_t>(p[i])); }
}  // namespace

// The word's characters and length in two numbers, loaded in a few reads that
// stay inside the word. Table and look-ups make their keys here alike.
CommandTable::Key CommandTable::MakeKey(std::string_view word) {
  const size_t n = std::min(word.size(), kCommandNameChars);
  const char* p = word.data();
  Key k;
  if (n >= 8) {
    std::memcpy(&k.head, p, 8);
    if (n >= 9) k.tail = static_cast<uint32_t>(Byte(p, 8));
    if (n == 10) k.tail |= static_cast<uint32_t>(Byte(p, 9)) << 8;
  } else if (n >= 4) {
    // Two overlapping reads; the bytes both hold are the same.
    k.head = Load32(p) | (static_cast<uint64_t>(Load32(p + n - 4)) << (8 * (n - 4)));
  } else if (n > 0) {
    k.head = Byte(p, 0) | (Byte(p, n >> 1) << (8 * (n >> 1))) | (Byte(p, n - 1) << (8 * (n - 1)));
  }
  k.tail |= static_cast<uint32_t>(n) << 16;
  return k;
}

size_t CommandTable::Hash(const Key& k, size_t mask) {
  uint64_t h = (k.head ^ (static_cast<uint64_t>(k.tail) << 40)) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 40) & mask;
}

void CommandTable::Parse(std::string_view text) {
  entries.clear();
  Lines lines(text);
  std::string_view name, signature;
  while (entries.size() < kMaxCommands && lines.Next(&name)) {
    if (!lines.Next(&signature)) signature = {};
    Entry e;
    e.name_length = static_cast<uint8_t>(std::min(name.size(), kCommandNameChars));
    std::copy_n(name.data(), e.name_length, e.name);
    e.signature_length = static_cast<uint8_t>(std::min(signature.size(), kSignatureChars));
    std::copy_n(signature.data(), e.signature_length, e.signature);
    entries.push_back(e);
  }

  size_t size = 16;
  while (size < entries.size() * 2) size *= 2;
  slots_.assign(size, Slot{});
  const size_t mask = size - 1;
  for (size_t code = 0; code < entries.size(); ++code) {
    const Key key = MakeKey(entries[code].Name());
    for (size_t s = Hash(key, mask);; s = (s + 1) & mask) {
      if (slots_[s].code_plus_one == 0) {
        slots_[s] = Slot{key, static_cast<uint32_t>(code + 1)};
        break;
      }
      if (slots_[s].key == key) break;  // the first pair wins
    }
  }
}

bool CommandTable::Find(std::string_view word, uint16_t* code) const {
  if (word.size() > kCommandNameChars || slots_.empty()) return false;
  const Key key = MakeKey(word);
  const size_t mask = slots_.size() - 1;
  for (size_t s = Hash(key, mask); slots_[s].code_plus_one != 0; s = (s + 1) & mask) {
    if (slots_[s].key == key) {
      *code = static_cast<uint16_t>(slots_[s].code_plus_one - 1);
      return true;
    }
  }
  return false;
}

void LoadCommandTable(Context& ctx) {
  pc::dos::File file;
  int err = pc::dos::Open(kCommandFile, pc::dos::Access::kRead, &file);
  if (err != pc::dos::kOk) ThrowIo(err, kCommandFile, false);
  RefuseOversized(file, kCommandFile);
  std::vector<uint8_t> bytes(static_cast<size_t>(file.OpenedSize()));
  size_t got = 0;
  err = file.Read(bytes.data(), bytes.size(), &got);
  if (err != pc::dos::kOk) ThrowIo(err, kCommandFile, false);
  bytes.resize(got);
  auto table = std::make_shared<CommandTable>();
  table->Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  ctx.commands = std::move(table);
}

}  // namespace vxk
