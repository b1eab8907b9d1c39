// The files the definitions compiler writes into ADV and the adventure
// runtime reads. Little-endian; one reader and one writer per format.
//
//   V.DAT N.DAT P.DAT  7-byte records: u8 length 0..5, 5 chars (folded), u8 code
//   O.DAT  51 bytes an object:
//          0 u8 noun code   1 u8 initial location (252 not created, 253 worn,
//          254 carried, otherwise a location or a container's number)
//          2 u8 weight      3 u16 attributes (bit 0 light, 1 container,
//          2 wearable, the rest the author's)   5 u8 length 0..45, 45 chars
//   L.DAT  1282 bytes a location:
//          0 u8 flags (bit 0 lit)   1 8 x (u8 direction verb, u8 destination),
//          255 255 unused   17 u16 length 0..1263   19 1263 chars
//   RECIPIEN.DAT  1 byte an object, in O.DAT's order: the location number
//          that holds the object's contents when it is a container the
//          compiler numbered, 255 otherwise. Present only when O.DEF names its
//          containers (@NOUN); without it a container's contents lie at the
//          location numbered as the container, as they always did.
//   OG.DAT 2 bytes an object, in O.DAT's order; only when O.DEF gives some
//          object an article or an adjective (old runtimes never read it):
//          0 u8 article (0 none, 1 el, 2 la, 3 los, 4 las)
//          1 u8 adjective code (255 none)
//   <X>.IDX  u32 offset of each text's record in <X>.PAK, in text order
//   <X>.PAK  per text: u16 length L (0..4096), L bytes each XOR the text key
//            (M messages, O objects' long descriptions, S system messages)
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace defs {

constexpr size_t kWordRecordBytes = 7;
constexpr size_t kWordChars = 5;

constexpr size_t kObjectRecordBytes = 51;
constexpr size_t kObjectTextChars = 45;
constexpr size_t kLocationRecordBytes = 1282;
constexpr size_t kExits = 8;
constexpr size_t kLocationTextChars = kLocationRecordBytes - 1 - 2 * kExits - 2;  // 1263

constexpr int kMaxLocations = 252;  // 0..251; above are the special places
constexpr int kMaxObjects = 255;
constexpr uint8_t kNotCreated = 252;
constexpr uint8_t kWorn = 253;
constexpr uint8_t kCarried = 254;
constexpr uint8_t kNoExit = 255;

constexpr uint16_t kAttrLight = 1u << 0;
constexpr uint16_t kAttrContainer = 1u << 1;
constexpr uint16_t kAttrWearable = 1u << 2;
constexpr uint8_t kLocationLit = 1u << 0;

constexpr size_t kMaxTextBytes = 4096;

constexpr char kInsidesFile[] = "RECIPIEN.DAT";
constexpr uint8_t kNoInside = 255;
// Insides the compiler gives are counted down from here, so that locations
// added at the end of L.DEF never meet them.
constexpr uint8_t kFirstInside = kMaxLocations - 1;  // 251

struct Word {
  std::string text;  // folded, at most 5 characters
  uint8_t code = 0;
  friend bool operator==(const Word&, const Word&) = default;
};

struct Object {
  uint8_t noun = 0;
  uint8_t location = kNotCreated;
  uint8_t weight = 0;
  uint16_t attributes = 0;
  std::string listing;  // at most 45 characters
  friend bool operator==(const Object&, const Object&) = default;
};

// The grammar of an object: its article gives gender and number.
enum Article : uint8_t { kNoArticle = 0, kEl = 1, kLa = 2, kLos = 3, kLas = 4 };
constexpr uint8_t kArticles = 5;
constexpr uint8_t kNoAdjective = 255;
constexpr size_t kGrammarRecordBytes = 2;

struct ObjectGrammar {
  uint8_t article = kNoArticle;
  uint8_t adjective = kNoAdjective;
  bool feminine() const { return article == kLa || article == kLas; }
  bool plural() const { return article == kLos || article == kLas; }
  friend bool operator==(const ObjectGrammar&, const ObjectGrammar&) = default;
};

struct Exit {
  uint8_t direction = kNoExit;
  uint8_t destination = kNoExit;
  friend bool operator==(const Exit&, const Exit&) = default;
};

struct Location {
  uint8_t flags = kLocationLit;
  std::array<Exit, kExits> exits{};
  std::string description;  // at most 1263 characters
  bool lit() const { return (flags & kLocationLit) != 0; }
  friend bool operator==(const Location&, const Location&) = default;
};

// Writers cut a field to its size; the compiler refuses longer input first.
std::vector<uint8_t> WriteWordList(const std::vector<Word>& words);
std::vector<uint8_t> WriteObjects(const std::vector<Object>& objects);
std::vector<uint8_t> WriteLocations(const std::vector<Location>& locations);
std::vector<uint8_t> WriteGrammar(const std::vector<ObjectGrammar>& grammar);

// Readers answer "" or a Spanish message naming the file. A length byte
// above its field is damage, as is a size that is not whole records.
std::string ReadWordList(const std::vector<uint8_t>& bytes, std::string_view name,
                         std::vector<Word>* words);
std::string ReadObjects(const std::vector<uint8_t>& bytes, std::string_view name,
                        std::vector<Object>* objects);
std::string ReadLocations(const std::vector<uint8_t>& bytes, std::string_view name,
                          std::vector<Location>* locations);
// `objects` records are expected, and articles within their range.
std::string ReadGrammar(const std::vector<uint8_t>& bytes, std::string_view name, size_t objects,
                        std::vector<ObjectGrammar>* grammar);

// The insides of RECIPIEN.DAT against the objects (initial attributes) and
// the count of locations: one byte an object; each inside belongs to a
// container, lies above the last location and below the special places, and
// no two containers share one. "" or a Spanish message naming the file.
std::string ReadInsides(const std::vector<uint8_t>& bytes, std::string_view name,
                        const std::vector<Object>& objects, size_t locations,
                        std::vector<uint8_t>* insides);

// A text index/pack pair: texts in number order, plain (unscrambled) bytes.
struct TextPair {
  std::vector<uint8_t> index, pack;
};
TextPair WriteTexts(const std::vector<std::string>& texts);
// Checks every offset against the pack: each record must start where the
// previous one ended and fit in the file, and nothing may follow the last.
std::string ReadTexts(const std::vector<uint8_t>& index, const std::vector<uint8_t>& pack,
                      std::string_view name, std::vector<std::string>* texts);

}  // namespace defs
