/*
 * Loads the command table file and turns its text into the CommandTable the Context holds.
 * LoadCommandTable reads the whole file into memory and hands the bytes to Parse. Parse splits the
 * text into name and signature line pairs, reads each code's signature into a Shape, and fills an
 * open-addressing index from names to codes. ShapeOf and At read only what Parse fills, so Parse
 * has to run first.
 */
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
  // find gives npos when there is no Ctrl-Z, and substr(0, npos) then keeps the whole text.
  explicit Lines(std::string_view text) : text_(text.substr(0, text.find(kCtrlZ))) {}
  bool Next(std::string_view* line) {
    if (pos_ >= text_.size()) return false;
    size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view l = text_.substr(pos_, end - pos_);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    // For a last line without LF, end equals the size, so pos_ becomes size + 1 and the next call
    // returns false.
    pos_ = end + 1;
    *line = l;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

}  // namespace

void CommandTable::Parse(std::string_view text) {
  entries.clear();
  Lines lines(text);
  std::string_view name, signature;
  // Each pass takes two lines. Stopping at kMaxCommands keeps every code within 16 bits.
  while (entries.size() < kMaxCommands && lines.Next(&name)) {
    if (!lines.Next(&signature)) signature = {};
    Entry e;
    // Longer names are cut to 10 characters and longer signatures to 5.
    e.name_length = static_cast<uint8_t>(std::min(name.size(), kCommandNameChars));
    std::copy_n(name.data(), e.name_length, e.name);
    e.signature_length = static_cast<uint8_t>(std::min(signature.size(), kSignatureChars));
    std::copy_n(signature.data(), e.signature_length, e.signature);
    entries.push_back(e);
  }
  shapes_.assign(entries.size(), Shape{});
  for (size_t code = 0; code < entries.size(); ++code) {
    const std::string_view sig = entries[code].Signature();
    Shape& shape = shapes_[code];
    shape.count = ParameterCount(sig);
    for (int i = 1; i < 5; ++i) shape.kind[i] = ParameterKind(sig, i);
    for (int i = 1; i <= 2; ++i)
      if (RefusesIndirection(sig, i)) shape.refuses |= static_cast<uint8_t>(1 << i);
  }

  // The smallest power of two, at least 16, that is at least twice the entry count. For 300
  // entries that is 1024, because 512 < 600. The table is then at most half full, so every probe
  // reaches an empty slot.
  size_t size = 16;
  while (size < entries.size() * 2) size *= 2;
  slots_.assign(size, Slot{});
  const size_t mask = size - 1;
  for (size_t code = 0; code < entries.size(); ++code) {
    const Key key = MakeKey(entries[code].Name());
    for (size_t s = Hash(key, mask);; s = (s + 1) & mask) {
      // Storing code + 1 lets 0 mark an empty slot while code 0 can still be stored.
      if (slots_[s].code_plus_one == 0) {
        slots_[s] = Slot{key, static_cast<uint32_t>(code + 1)};
        break;
      }
      if (slots_[s].key == key) break;  // the first pair wins
    }
  }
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
  // Keeps only the bytes the read actually returned.
  bytes.resize(got);
  auto table = std::make_shared<CommandTable>();
  table->Parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
  ctx.commands = std::move(table);
}

}  // namespace vxk
