// "Publicar para Linux": the project's game as a folder a player unpacks
// and runs on Linux without the kit, packed as DIR/NAME-linux.tar.gz:
//
//   NAME/NAME          the kit's runtime under the game's short name
//   NAME/lib/          the libraries it needs that Debian lacks, and
//   NAME/lib/LICENCIAS/  their licences (copied from where the kit's
//                      PUBLICA/LIBS.TXT says the system has them)
//   NAME/ADV/          the game: the files of the project's ADV
//   NAME/JUEGO.CFG     title and short name (the runtime knows it is a
//                      published game by this file beside it)
//   NAME/NORMAL.FNT    the text letters of the window
//   NAME/LEEME.txt     how to play, keys, where saves go (Spanish, UTF-8)
//
// "Publicar en la web": the same game as one self-contained page,
// DIR/index.html (the runtime built for the web, the page's script, the
// game's ADV and the kit files it falls back on), and DIR/NAME-web.zip with
// that index.html inside, as game-jam sites take it. The page's parts come
// from the kit's WEB directory: tester.js, page.html, page.js.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "environment/game_settings.h"

namespace vxr {

struct PublishReport {
  int error = 0;             // 0 when the archive was written
  std::string message;       // CP850: what was written, or why not
  std::string archive;       // the archive's Linux path
  std::vector<std::string> packed;  // paths inside the archive
  bool unavailable = false;  // this kit cannot publish so (no web runtime)
};

// The project is the current directory; `out_dir` a Linux path (made when
// missing), `kit_dir` the kit's install directory.
PublishReport PublishForLinux(const std::string& out_dir, const std::string& kit_dir);

// The page and its zip, in `out_dir` as above. `archive` is the zip's path;
// with no web runtime in the kit, error is set and message says so in one
// line.
PublishReport PublishForWeb(const std::string& out_dir, const std::string& kit_dir);

// The archive's parts, for tests: a ustar archive of the entries, and gzip.
struct TarEntry {
  std::string path;  // with a trailing '/' for a directory
  std::vector<uint8_t> bytes;
  bool executable = false;
};
std::vector<uint8_t> TarArchive(const std::vector<TarEntry>& entries, uint32_t mtime);
std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes);
// A zip archive (PKWARE APPNOTE 6.3: local headers, central directory, end
// record) of the files among the entries, each deflated unless that would
// not make it smaller, all stamped with one DOS date and time.
std::vector<uint8_t> ZipArchive(const std::vector<TarEntry>& entries, uint16_t dos_date, uint16_t dos_time);
std::string PlayerReadme(const GameSettings& settings);

}  // namespace vxr
