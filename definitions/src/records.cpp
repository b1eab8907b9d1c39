/*
 * Writes and reads the fixed-size ADV records and the scrambled text pairs laid out in records.h.
 * Writers emit each record field by field through ByteWriter and pad every text field with zeros
 * to its fixed size. Readers first check the byte count against the record size, then refuse any
 * length above its field, and return a damage message naming the file. The static_asserts tie
 * these sizes to the vxk constants, so a mismatch between the two sides fails the build.
 */
#include "records.h"

#include <algorithm>

#include "database.h"
#include "pc/bytes.h"

namespace defs {

static_assert(kWordRecordBytes == vxk::kWordRecordBytes && kWordChars == vxk::kWordChars);
static_assert(kObjectRecordBytes == vxk::kObjectRecordBytes);
static_assert(kLocationRecordBytes == vxk::kLocationRecordBytes);
static_assert(kMaxTextBytes == vxk::kMaxTextBytes);

namespace {

// "PAN" in a 5-character field writes length 3, the three characters and two zeros, six bytes in
// all. A text longer than the field is cut to it first.
void PutText(pc::ByteWriter& w, std::string_view text, size_t field) {
  text = text.substr(0, field);
  w.U8(static_cast<uint8_t>(text.size()));
  w.Bytes(text);
  w.Fill(0, field - text.size());
}

std::string Damaged(std::string_view name) {
  return std::string(name) + " est\xA0 da\xA4" "ado";
}

// Whole records or a message; *count is the number of records.
std::string Records(const std::vector<uint8_t>& bytes, size_t record, std::string_view name,
                    size_t* count) {
  // An empty file holds zero whole records and reads as an empty list.
  if (bytes.size() % record != 0) return Damaged(name);
  *count = bytes.size() / record;
  return "";
}

}  // namespace

std::vector<uint8_t> WriteWordList(const std::vector<Word>& words) {
  pc::ByteWriter w;
  for (const Word& word : words) {
    PutText(w, word.text, kWordChars);
    // The six bytes of text plus this code byte make the 7-byte record.
    w.U8(word.code);
  }
  return std::move(w.bytes());
}

std::vector<uint8_t> WriteObjects(const std::vector<Object>& objects) {
  pc::ByteWriter w;
  for (const Object& o : objects) {
    // 1 + 1 + 1 + 2 bytes, then a 1-byte length and 45 characters, make 51 bytes.
    w.U8(o.noun);
    w.U8(o.location);
    w.U8(o.weight);
    w.U16(o.attributes);
    PutText(w, o.listing, kObjectTextChars);
  }
  return std::move(w.bytes());
}

std::vector<uint8_t> WriteLocations(const std::vector<Location>& locations) {
  pc::ByteWriter w;
  for (const Location& l : locations) {
    w.U8(l.flags);
    // All eight exits are written, 16 bytes, followed by a 2-byte length and 1263 characters: 1 +
    // 16 + 2 + 1263 = 1282.
    for (const Exit& e : l.exits) {
      w.U8(e.direction);
      w.U8(e.destination);
    }
    std::string_view text = std::string_view(l.description).substr(0, kLocationTextChars);
    w.U16(static_cast<uint16_t>(text.size()));
    w.Bytes(text);
    w.Fill(0, kLocationTextChars - text.size());
  }
  return std::move(w.bytes());
}

std::string ReadWordList(const std::vector<uint8_t>& bytes, std::string_view name,
                         std::vector<Word>* words) {
  size_t n = 0;
  if (std::string e = Records(bytes, kWordRecordBytes, name, &n); !e.empty()) return e;
  words->clear();
  pc::ByteReader r(bytes);
  for (size_t i = 0; i < n; ++i) {
    Word word;
    uint8_t length = r.U8();
    char chars[kWordChars];
    // The five characters are read before the length is checked. A length over 5 stops the read
    // with the damage message, leaving in *words the records read so far.
    r.Bytes(chars, kWordChars);
    if (length > kWordChars) return Damaged(name);
    word.text.assign(chars, length);
    word.code = r.U8();
    words->push_back(std::move(word));
  }
  return "";
}

std::string ReadObjects(const std::vector<uint8_t>& bytes, std::string_view name,
                        std::vector<Object>* objects) {
  size_t n = 0;
  if (std::string e = Records(bytes, kObjectRecordBytes, name, &n); !e.empty()) return e;
  objects->clear();
  pc::ByteReader r(bytes);
  for (size_t i = 0; i < n; ++i) {
    Object o;
    o.noun = r.U8();
    o.location = r.U8();
    o.weight = r.U8();
    o.attributes = r.U16();
    uint8_t length = r.U8();
    char chars[kObjectTextChars];
    r.Bytes(chars, kObjectTextChars);
    if (length > kObjectTextChars) return Damaged(name);
    o.listing.assign(chars, length);
    objects->push_back(std::move(o));
  }
  return "";
}

std::string ReadLocations(const std::vector<uint8_t>& bytes, std::string_view name,
                          std::vector<Location>* locations) {
  size_t n = 0;
  if (std::string e = Records(bytes, kLocationRecordBytes, name, &n); !e.empty()) return e;
  locations->clear();
  pc::ByteReader r(bytes);
  for (size_t i = 0; i < n; ++i) {
    Location l;
    l.flags = r.U8();
    for (Exit& e : l.exits) {
      e.direction = r.U8();
      e.destination = r.U8();
    }
    // The location length is a u16. The padding after the text is skipped, so the next record
    // starts at its 1282-byte boundary.
    uint16_t length = r.U16();
    if (length > kLocationTextChars) return Damaged(name);
    l.description.resize(length);
    r.Bytes(l.description.data(), length);
    r.Skip(kLocationTextChars - length);
    locations->push_back(std::move(l));
  }
  return "";
}

std::vector<uint8_t> WriteGrammar(const std::vector<ObjectGrammar>& grammar) {
  pc::ByteWriter w;
  for (const ObjectGrammar& g : grammar) {
    w.U8(g.article);
    w.U8(g.adjective);
  }
  return std::move(w.bytes());
}

std::string ReadGrammar(const std::vector<uint8_t>& bytes, std::string_view name, size_t objects,
                        std::vector<ObjectGrammar>* grammar) {
  // The size must match the object count exactly. Only the article is range-checked; the adjective
  // byte is taken as stored.
  if (bytes.size() != objects * kGrammarRecordBytes) return Damaged(name);
  grammar->clear();
  for (size_t i = 0; i < objects; ++i) {
    ObjectGrammar g{bytes[2 * i], bytes[2 * i + 1]};
    if (g.article >= kArticles) return Damaged(name);
    grammar->push_back(g);
  }
  return "";
}

TextPair WriteTexts(const std::vector<std::string>& texts) {
  pc::ByteWriter index, pack;
  for (const std::string& t : texts) {
    // Texts are cut to 4096 bytes, the largest length ReadTexts accepts.
    std::string_view text = std::string_view(t).substr(0, kMaxTextBytes);
    // Each index entry is the pack offset where a text's length field begins. Texts "AB" and ""
    // give offsets 0 and 4 and a 6-byte pack.
    index.U32(static_cast<uint32_t>(pack.size()));
    pack.U16(static_cast<uint16_t>(text.size()));
    size_t at = pack.size();
    pack.Bytes(text);
    // Only the text bytes are scrambled, not the length field before them.
    vxk::ScrambleText(pack.bytes().data() + at, text.size());
  }
  return {std::move(index.bytes()), std::move(pack.bytes())};
}

std::string ReadTexts(const std::vector<uint8_t>& index, const std::vector<uint8_t>& pack,
                      std::string_view name, std::vector<std::string>* texts) {
  if (index.size() % 4 != 0) return Damaged(std::string(name) + ".IDX");
  texts->clear();
  const std::string pak = std::string(name) + ".PAK";
  size_t expected = 0;
  for (size_t i = 0; i < index.size(); i += 4) {
    uint32_t offset = pc::GetU32(index.data() + i);
    // Offset must equal expected, which never exceeds the pack size, so pack.size() - offset
    // cannot wrap. Records must follow one another from offset 0 with no gap.
    if (offset != expected || pack.size() - offset < 2) return Damaged(pak);
    size_t length = pc::GetU16(pack.data() + offset);
    if (length > kMaxTextBytes || pack.size() - offset - 2 < length) return Damaged(pak);
    std::string text(pack.begin() + offset + 2, pack.begin() + offset + 2 + length);
    // Applying ScrambleText again reverses the XOR done on writing, giving plain bytes.
    vxk::ScrambleText(reinterpret_cast<uint8_t*>(text.data()), text.size());
    texts->push_back(std::move(text));
    expected = offset + 2 + length;
  }
  // An empty index needs an empty pack, and any bytes after the last record are damage.
  if (expected != pack.size()) return Damaged(pak);
  return "";
}

std::string ReadInsides(const std::vector<uint8_t>& bytes, std::string_view name,
                        const std::vector<Object>& objects, size_t locations,
                        std::vector<uint8_t>* insides) {
  insides->clear();
  // One byte per object. insides is cleared first and filled only after every byte passes, so on
  // damage it stays empty.
  if (bytes.size() != objects.size()) return Damaged(name);
  // taken covers 0..251, every value that can pass the range check.
  std::vector<bool> taken(kNotCreated, false);
  for (size_t i = 0; i < bytes.size(); ++i) {
    uint8_t at = bytes[i];
    if (at == kNoInside) continue;
    // With 10 locations, a container's inside 251 is accepted. 5 is refused as a location number,
    // 252 or above as a special place, and a second container at 251 as a shared inside.
    if (!(objects[i].attributes & kAttrContainer) || at < locations || at >= kNotCreated || taken[at])
      return Damaged(name);
    taken[at] = true;
  }
  insides->assign(bytes.begin(), bytes.end());
  return "";
}

}  // namespace defs
