// A game published as one web page: the runtime built for the web, the
// page's own script, and the game's ADV with the few kit files the runtime
// falls back on, all inside one self-contained index.html that plays from
// file:// or any static host.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace rt::web {

// A file of the page's memory file system: its path there and its bytes.
using PageFile = std::pair<std::string, std::vector<uint8_t>>;

struct PageParts {
  std::string title;         // UTF-8, shown as the page's title and heading
  std::string html;          // page.html, with @TITLE@ (twice), @FILES@, @WASM@, @PAGE@, @RUNTIME@
  std::string page_script;   // page.js
  std::string runtime;       // the runtime's script, its wasm inside
};

// The page's text. Empty, with *error set, when a part is missing or could
// end the script it is put in.
std::string BuildPage(const PageParts& parts, const std::vector<PageFile>& files, std::string* error);

// The game's files: every regular file of `project`/ADV under juego/ADV, and
// from the kit's directory NORMAL.FNT and ADV's S.IDX, S.PAK, SBLASTER.DRV
// and VXR.CON under kit/, where the runtime looks for the kit. "" or why not.
std::string CollectGame(const std::string& project, const std::string& kit, std::vector<PageFile>* files);

// The runtime's wasm, which Emscripten's single-file build carries as a
// base64 data URI, taken out of `runtime` (the URI left empty) and given
// back gzipped in base64: a third of the size. The page inflates it with
// the browser's DecompressionStream (page.js). "" with *error set when the
// script carries none.
std::string TakeWasm(std::string* runtime, std::string* error);

// RFC 4648 base64.
std::string Base64(const std::vector<uint8_t>& bytes);

}  // namespace rt::web
