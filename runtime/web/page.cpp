/*
 * Packs a game into one self-contained HTML page. CollectGame reads the game's ADV files and a few
 * kit files into path and bytes pairs. BuildPage turns those pairs into a JSON object of base64
 * texts and uses TakeWasm to pull the runtime's embedded wasm out, so the wasm travels gzipped. It
 * then fills the template's marks with the title, files, wasm, page script and runtime. Failures
 * come back as Spanish text: an empty result with *error set, or a non-empty string from
 * CollectGame.
 */
#include "page.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>

#include "pc/cp850.h"
#include "pc/dos.h"

namespace rt::web {
namespace {

// Files of a game never come near this (the DOS layer's own limit).
constexpr size_t kFileLimit = pc::dos::kInputLimit;

// Escapes the four markup characters, so a title holding them shows as text in the page.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A JSON string of plain characters (paths and base64 only).
std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Inside <script> only "</script" (any case) ends the element early.
bool EndsScript(const std::string& text) {
  // Searches a lowercased copy, so "</SCRIPT>" and "</Script" are caught as well as "</script".
  std::string lower(text.size(), ' ');
  std::transform(text.begin(), text.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("</script") != std::string::npos;
}

bool Replace(std::string* text, const std::string& mark, const std::string& with) {
  // Only the first occurrence is replaced, so a mark the template carries twice needs two calls,
  // as BuildPage makes for @TITLE@. False when the mark is absent, which BuildPage reports as a
  // template without its marks.
  size_t at = text->find(mark);
  if (at == std::string::npos) return false;
  // Marks are replaced once each, in the template's order, so nothing put in
  // is looked at again.
  text->replace(at, mark.size(), with);
  return true;
}

// RFC 4648 base64 back to bytes; false on anything else.
bool FromBase64(std::string_view text, std::vector<uint8_t>* out) {
  out->clear();
  // Base64 comes in groups of four characters, so any other length is refused before decoding. An
  // empty text gives no bytes and succeeds.
  if (text.size() % 4 != 0) return false;
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    // Padding counts only in the last group. For "TWE=", pad is 1, so that '=' is read as digit 0
    // and two bytes, 'M' and 'a', come out. An '=' anywhere else maps to -1 and fails the decode.
    const size_t pad = i + 4 == text.size() ? (text[i + 3] == '=') + (text[i + 2] == '=') : 0;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int d = k >= 4 - pad ? 0 : value(text[i + k]);
      if (d < 0) return false;
      // Four 6-bit digits fill the low 24 bits of v, whose three bytes are then taken from the top
      // down.
      v = v << 6 | static_cast<uint32_t>(d);
    }
    out->push_back(static_cast<uint8_t>(v >> 16));
    if (pad < 2) out->push_back(static_cast<uint8_t>(v >> 8));
    if (pad < 1) out->push_back(static_cast<uint8_t>(v));
  }
  return true;
}

// gzip (DecompressionStream("gzip") in the page reads it); empty on failure.
std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes) {
  z_stream z{};
  // Window bits 15 + 16 ask zlib for a gzip header and trailer instead of its own wrapper.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  // The buffer is sized from deflateBound with spare room, so one deflate call with Z_FINISH can
  // complete. Any other return code makes the result empty.
  std::vector<uint8_t> out(deflateBound(&z, bytes.size()) + 64);
  z.next_in = const_cast<Bytef*>(bytes.data());
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) return {};
  return out;
}

}  // namespace

std::string TakeWasm(std::string* runtime, std::string* error) {
  static constexpr std::string_view kUri = "\"data:application/octet-stream;base64,";
  // The script also names the URI's prefix alone (to recognise one): the
  // wasm is the one with something after it.
  size_t at = runtime->find(kUri), end = std::string::npos;
  // When the closing quote follows the prefix at once, the URI is empty and the search resumes
  // after that quote. So the first URI with something after its prefix is the one taken.
  while (at != std::string::npos) {
    end = runtime->find('"', at + kUri.size());
    if (end == std::string::npos || end > at + kUri.size()) break;
    at = runtime->find(kUri, end);
  }
  // If the loop ran out of matches, end still holds the last empty URI's quote. Resetting it makes
  // the check below report that there is no wasm.
  if (at == std::string::npos) end = at;
  std::vector<uint8_t> wasm;
  if (end == std::string::npos ||
      !FromBase64(std::string_view(*runtime).substr(at + kUri.size(), end - at - kUri.size()), &wasm)) {
    *error = "el programa no lleva su wasm dentro";
    return {};
  }
  std::vector<uint8_t> packed = Gzip(wasm);
  if (packed.empty()) {
    *error = "no se pudo comprimir el programa";
    return {};
  }
  // The whole quoted URI, both quotes included, becomes an empty string literal, so the script
  // stays well formed while its bytes move to the @WASM@ mark.
  runtime->replace(at, end + 1 - at, "\"\"");
  return Base64(packed);
}

std::string Base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Each whole 3-byte group becomes four digits. A tail of one or two bytes is padded below: "Ma"
  // gives "TWE=" and "M" gives "TQ==".
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    for (int k = 18; k >= 0; k -= 6) out += kDigits[(v >> k) & 63];
  }
  if (i + 1 == bytes.size()) {
    uint32_t v = bytes[i] << 16;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == bytes.size()) {
    uint32_t v = bytes[i] << 16 | bytes[i + 1] << 8;
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += kDigits[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string BuildPage(const PageParts& parts, const std::vector<PageFile>& files, std::string* error) {
  // Cleared first because the TakeWasm step is judged by *error staying empty, not by its result.
  error->clear();
  if (parts.runtime.empty() || parts.page_script.empty() || parts.html.empty()) {
    *error = "falta una parte de la página (el programa, su guion o la plantilla)";
    return {};
  }
  // A closing script tag in either text would end its element early once placed in the page, so
  // both texts are refused.
  if (EndsScript(parts.runtime) || EndsScript(parts.page_script)) {
    *error = "el programa o el guion de la página contiene «</script»";
    return {};
  }
  // Files become one JSON object mapping each path to its base64 bytes, one entry per line. An
  // empty list gives "{}".
  std::string json = "{";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) json += ",\n";
    json += JsonString(files[i].first) + ":" + JsonString(Base64(files[i].second));
  }
  json += "}";
  std::string runtime = parts.runtime;
  std::string wasm = TakeWasm(&runtime, error);
  if (!error->empty()) return {};
  std::string page = parts.html;
  std::string title = EscapeHtml(parts.title);
  // Each Replace runs only if those before it succeeded, so the first missing mark fails the whole
  // page.
  bool ok = Replace(&page, "@TITLE@", title) && Replace(&page, "@TITLE@", title) &&
            Replace(&page, "@FILES@", json) && Replace(&page, "@WASM@", wasm) &&
            Replace(&page, "@PAGE@", parts.page_script) && Replace(&page, "@RUNTIME@", runtime);
  if (!ok) {
    *error = "la plantilla de la página no tiene sus marcas";
    return {};
  }
  return page;
}

std::string CollectGame(const std::string& project, const std::string& kit, std::vector<PageFile>* files) {
  files->clear();
  using pc::dos::kOk;
  const std::string adv = project + "\\ADV";
  pc::dos::FindData found;
  // Every file of ADV, by name (a stable order: the same game makes the
  // same page). Hidden and system files (the attribute index) stay out.
  std::vector<std::string> names;
  // Line maps (*.LIN) point into sources a player never gets: left out.
  for (int r = pc::dos::FindFirst(adv + "\\*.*", 0, &found); r == kOk; r = pc::dos::FindNext(&found))
    if (found.name.size() < 4 || found.name.substr(found.name.size() - 4) != ".LIN") names.push_back(found.name);
  // An empty ADV means nothing is there to play, so publishing stops with a hint to compile first.
  if (names.empty()) return "no hay nada en " + adv + ": compile la aventura antes de publicarla";
  for (const std::string& n : names) {
    // Names on disk are code page 850, while the page's paths are UTF-8, so each name is converted
    // before it becomes a key.
    PageFile f{"juego/ADV/" + pc::cp850::ToUtf8(n), {}};
    if (pc::dos::ReadFile(adv + "\\" + n, &f.second, kFileLimit) != kOk) return "no se puede leer " + adv + "\\" + n;
    files->push_back(std::move(f));
  }
  PageFile font{"kit/NORMAL.FNT", {}};
  // NORMAL.FNT is required. The four files below are added only when they can be read, so a kit
  // without them still publishes.
  if (pc::dos::ReadFile(kit + "/NORMAL.FNT", &font.second, kFileLimit) != kOk) return "falta NORMAL.FNT en " + kit;
  files->push_back(std::move(font));
  for (const char* n : {"S.IDX", "S.PAK", "SBLASTER.DRV", "VXR.CON"}) {
    PageFile f{std::string("kit/ADV/") + n, {}};
    if (pc::dos::ReadFile(kit + "/ADV/" + n, &f.second, kFileLimit) == kOk) files->push_back(std::move(f));
  }
  return {};
}

}  // namespace rt::web
