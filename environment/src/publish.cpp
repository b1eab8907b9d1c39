/*
 * Builds the two published forms of the project in the current directory's ADV. The Linux form is
 * a gzipped ustar archive that holds the kit's runtime, the libraries listed in the kit's
 * LIBS.TXT, the game's ADV files, the font, the settings and a Spanish LEEME.txt. The web form is
 * a single index.html built from the kit's WEB files, written both loose and inside a zip. The
 * tar, zip and gzip writers are built here from zlib's deflate and crc32. Both publishers stamp
 * the archive with the newest ADV file's DOS timestamp, so the same game yields the same archive
 * bytes.
 */
#include "environment/publish.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "pc/cp850.h"
#include "pc/dos.h"
#include "pc/host_file.h"
#include "page.h"

namespace vxr {
namespace {

namespace dos = pc::dos;

// ustar works in 512-byte blocks: each header fills one, each file's data is padded to a whole
// number of them, and two zero blocks end the archive.
constexpr size_t kTarBlock = 512;
// The runtime and its libraries are far larger than any file of a game.
constexpr size_t kProgramLimit = size_t{256} << 20;
// Files of the kit's ADV a game needs and a project may lack: the command
// table, the instruments and the system messages.
const char* const kKitAdvFiles[] = {"VXR.CON", "SBLASTER.DRV", "S.IDX", "S.PAK"};
// Files of a project's ADV that are no part of a published game: the
// author's DOS tester.
const char* const kNotPacked[] = {"TESTER.EXE"};

// Writes `value` right-aligned in width-1 octal digits, with leading zeros, and ends the field
// with a NUL. For example, width 8 and 0755 give "0000755" then NUL. Digits that do not fit are
// dropped from the high end.
void Octal(uint8_t* field, size_t width, uint64_t value) {
  // width - 1 digits and a NUL, as ustar writes them.
  for (size_t i = width - 1; i-- > 0;) {
    field[i] = static_cast<uint8_t>('0' + (value & 7));
    value >>= 3;
  }
  field[width - 1] = 0;
}

// DOS date and time (FindData) as seconds since 1970, UTC.
uint32_t UnixTime(uint16_t date, uint16_t time) {
  // DOS packs the year since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in bits 0
  // to 4.
  int year = 1980 + (date >> 9), month = (date >> 5) & 15, day = date & 31;
  // A zeroed or malformed date counts as the epoch rather than a negative or wrapped time.
  if (month < 1 || month > 12 || day < 1) return 0;
  // Days from civil (Howard Hinnant's algorithm).
  int y = year - (month <= 2);
  int era = y / 400;
  int yoe = y - era * 400;
  int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  int64_t days = int64_t{era} * 146097 + doe - 719468;
  // The time word holds hours in bits 11 to 15, minutes in bits 5 to 10 and seconds halved in bits
  // 0 to 4, hence the final *2.
  int64_t secs = days * 86400 + (time >> 11) * 3600 + ((time >> 5) & 63) * 60 + (time & 31) * 2;
  return secs < 0 ? 0 : static_cast<uint32_t>(secs);
}

// Case-sensitive suffix test: "GAME.SAV" ends with ".SAV", but "game.sav" does not.
bool Ends(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

std::string Utf8(const std::string& cp850) { return pc::cp850::ToUtf8(cp850); }
// A Linux path (UTF-8) inside a CP850 message.
std::string Shown(const std::string& path) {
  // Converts for display inside the Spanish messages, which are kept in CP850 and turned back into
  // UTF-8 only when shown.
  std::string cp850;
  pc::cp850::FromUtf8(path, &cp850);
  return cp850;
}

}  // namespace

std::vector<uint8_t> TarArchive(const std::vector<TarEntry>& entries, uint32_t mtime) {
  std::vector<uint8_t> out;
  for (const TarEntry& e : entries) {
    // A trailing slash marks a directory entry. It gets type '5', mode 0755, size 0 and no data
    // blocks.
    const bool directory = !e.path.empty() && e.path.back() == '/';
    uint8_t h[kTarBlock] = {};
    // Paths here are short (a short name and DOS names): the name field
    // holds them, the prefix field is not needed.
    std::memcpy(h, e.path.data(), std::min<size_t>(e.path.size(), 99));
    Octal(h + 100, 8, directory || e.executable ? 0755 : 0644);
    // uid and gid are 0, with the user and group names "root" set further down.
    Octal(h + 108, 8, 0);
    Octal(h + 116, 8, 0);
    Octal(h + 124, 12, directory ? 0 : e.bytes.size());
    Octal(h + 136, 12, mtime);
    // The checksum is the byte sum of the header with its own 8-byte field read as spaces. It is
    // therefore computed after every other field is filled, then stored as six octal digits, a NUL
    // and a space.
    std::memset(h + 148, ' ', 8);
    h[156] = directory ? '5' : '0';
    std::memcpy(h + 257, "ustar", 6);
    std::memcpy(h + 263, "00", 2);
    std::memcpy(h + 265, "root", 4);
    std::memcpy(h + 297, "root", 4);
    unsigned sum = 0;
    for (uint8_t b : h) sum += b;
    Octal(h + 148, 7, sum);
    h[155] = ' ';
    out.insert(out.end(), h, h + kTarBlock);
    if (directory) continue;
    out.insert(out.end(), e.bytes.begin(), e.bytes.end());
    // Pads the data to the next block boundary. A 1000-byte file after a 512-byte header reaches
    // 1512 bytes and is padded to 1536.
    out.resize((out.size() + kTarBlock - 1) / kTarBlock * kTarBlock, 0);
  }
  out.resize(out.size() + 2 * kTarBlock, 0);  // the archive's end
  return out;
}

namespace {

// zlib's deflate of the whole of `bytes` at once; `window_bits` chooses the
// wrapper (15 + 16: gzip's header and trailer; -15: none, as zip's method 8
// holds it). Empty when zlib fails.
std::vector<uint8_t> Compress(const std::vector<uint8_t>& bytes, int level, int window_bits) {
  // The whole input goes through one deflate call with Z_FINISH. The output buffer is deflateBound
  // plus a margin so one pass can finish, and anything other than Z_STREAM_END yields an empty
  // result that callers treat as failure.
  z_stream z{};
  if (deflateInit2(&z, level, Z_DEFLATED, window_bits, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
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

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& bytes) { return Compress(bytes, Z_DEFAULT_COMPRESSION, 15 + 16); }

namespace {

void Put16(std::vector<uint8_t>* out, uint32_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Raw deflate, as zip's method 8 holds it; empty when zlib fails.
std::vector<uint8_t> Deflate(const std::vector<uint8_t>& bytes) { return Compress(bytes, Z_BEST_COMPRESSION, -15); }

}  // namespace

// Writes each file's local header, name and data in entry order while building the central
// directory alongside. The central directory follows the data, and the end record then points back
// to it. The date and time are stamped on every file.
std::vector<uint8_t> ZipArchive(const std::vector<TarEntry>& entries, uint16_t dos_date, uint16_t dos_time) {
  std::vector<uint8_t> out, central;
  uint32_t count = 0;
  for (const TarEntry& e : entries) {
    // Directory entries are skipped and given no zip entry. Unzippers recreate folders from file
    // paths.
    if (e.path.empty() || e.path.back() == '/') continue;  // a file's path names its folders
    uint32_t crc = static_cast<uint32_t>(crc32(0, e.bytes.data(), static_cast<uInt>(e.bytes.size())));
    std::vector<uint8_t> packed = Deflate(e.bytes);
    // A file is stored as-is (method 0) when deflate fails or fails to shrink it, as often happens
    // with tiny or already packed files. The CRC and the uncompressed size always describe the
    // original bytes.
    const bool deflated = !packed.empty() && packed.size() < e.bytes.size();
    const std::vector<uint8_t>& data = deflated ? packed : e.bytes;
    // Remembered so the central directory entry can point back to this local header.
    const uint32_t offset = static_cast<uint32_t>(out.size());
    // Version 2.0 (deflate), no flags: names are plain ASCII.
    auto common = [&](std::vector<uint8_t>* h) {
      Put16(h, 20);
      Put16(h, 0);
      Put16(h, deflated ? 8 : 0);
      Put16(h, dos_time);
      Put16(h, dos_date);
      Put32(h, crc);
      Put32(h, static_cast<uint32_t>(data.size()));
      Put32(h, static_cast<uint32_t>(e.bytes.size()));
      Put16(h, static_cast<uint32_t>(e.path.size()));
      Put16(h, 0);  // no extra field
    };
    Put32(&out, 0x04034B50);
    common(&out);
    out.insert(out.end(), e.path.begin(), e.path.end());
    out.insert(out.end(), data.begin(), data.end());
    Put32(&central, 0x02014B50);
    // With host byte 3 the external attributes' high 16 bits are read as a Unix mode, so
    // executables keep their x bit when unpacked.
    Put16(&central, 3 << 8 | 20);  // made on Unix: the external attributes are its mode
    common(&central);
    Put16(&central, 0);  // no comment
    Put16(&central, 0);  // disk 0
    Put16(&central, 0);  // binary
    Put32(&central, (e.executable ? 0100755u : 0100644u) << 16);
    Put32(&central, offset);
    central.insert(central.end(), e.path.begin(), e.path.end());
    ++count;
  }
  const uint32_t central_at = static_cast<uint32_t>(out.size());
  out.insert(out.end(), central.begin(), central.end());
  // End of central directory: disk numbers 0, the entry count for this disk and in total, the
  // central directory's size and offset, and an empty comment.
  Put32(&out, 0x06054B50);
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, count);
  Put16(&out, count);
  Put32(&out, static_cast<uint32_t>(central.size()));
  Put32(&out, central_at);
  Put16(&out, 0);
  return out;
}

// The target machine is fixed at compile time, so the readme names the architecture of the runtime
// this build ships.
std::string PlayerReadme(const GameSettings& s) {
  const std::string name = s.short_name;
#if defined(__x86_64__)
  const char* machine = "PC de 64 bits (x86-64, amd64)";
#elif defined(__aarch64__)
  const char* machine = "ARM de 64 bits (arm64)";
#else
  const char* machine = "el mismo tipo de ordenador en que se publicó";
#endif
  // The underline's length is the UTF-8 title's byte length, capped at 60.
  std::string t = Utf8(s.title) + "\n" + std::string(std::min<size_t>(Utf8(s.title).size(), 60), '=') + "\n\n";
  t += "Cómo jugar\n----------\n"
       "Abra un terminal en esta carpeta y escriba:\n\n"
       "    ./" + name + "\n\n"
       "El juego ocupa el terminal, que ha de medir al menos 80x25. Otras formas:\n\n"
       "    ./" + name + " --ventana   en una ventana (hace falta SDL2:\n"
       "                       sudo apt install libsdl2-2.0-0)\n"
       "    ./" + name + " --texto     en texto llano: una orden por línea y el texto\n"
       "                       en líneas, para lectores de pantalla, líneas\n"
       "                       braille, SSH o programas que juegan\n"
       "    rlwrap ./" + name + " --texto   lo mismo, con historial de órdenes\n\n"
       "Si la entrada no es un terminal (una tubería, un programa), o el\n"
       "terminal es más pequeño que 80x25, se juega en texto llano. Al acabar\n"
       "la entrada acaba la partida. En texto llano, \"[Pulse Intro]\" pide una\n"
       "línea (vacía basta) y los dibujos y sonidos son una línea entre\n"
       "corchetes, como [imagen 1].\n\n"
       "Teclas\n------\n"
       "  Intro        da la orden escrita\n"
       "  Retroceso    borra la última letra; Esc borra la orden entera\n"
       "  F1 a F9      escriben las órdenes que el juego les haya dado\n"
       "  \"Más...\"     pulse una tecla para seguir leyendo\n"
       "  En una ventana, cerrarla acaba la partida.\n"
       "  Si el terminal se queda con una tecla (F1, Alt+...), pulse antes F12.\n\n"
       "Partidas guardadas\n------------------\n"
       "Se guardan y cargan con las órdenes que la aventura tenga para ello.\n"
       "Van a ~/.local/share/" + name + "/ (o a $XDG_DATA_HOME/" + name + "/ si esa\n"
       "variable está puesta), nunca a esta carpeta, que puede ser de sólo\n"
       "lectura. Allí va también TRANSCR.TXT, la copia del texto que algunas\n"
       "aventuras escriben.\n\n"
       "Qué hace falta\n--------------\n"
       "Debian 12 o posterior (u otra distribución con glibc 2.36 o más nueva) en\n"
       "un " + std::string(machine) + ". Las bibliotecas que el juego necesita y\n"
       "un Debian no trae van en lib/, con sus licencias en lib/LICENCIAS/.\n"
       "El juego no instala nada ni escribe fuera de su carpeta de partidas.\n";
  return t;
}

PublishReport PublishForLinux(const std::string& out_dir, const std::string& kit_dir) {
  PublishReport r;
  // Every early return goes through here. The report carries a nonzero error even when the dos
  // call gave 0, plus the message for the author.
  auto fail = [&](int error, const std::string& why) {
    r.error = error ? error : 1;
    r.message = why;
    return r;
  };
  // Checked before loading, because loading supplies defaults (the short name from the directory's
  // name) when the file is missing. Only then is it saved at the end.
  const bool settings_existed = dos::FileExists(kGameSettingsFile);
  GameSettings settings = LoadGameSettings(kGameSettingsFile, dos::CurrentDirectoryName());
  // R.XMP is the compiler's output, so its absence means nothing has been compiled.
  if (!dos::FileExists("ADV\\R.XMP"))
    return fail(dos::kFileNotFound, "No hay aventura compilada en ADV (falta R.XMP): compile antes (F9).");
  std::vector<uint8_t> runtime;
  if (int e = dos::ReadFile(kit_dir + "/tester", &runtime, kProgramLimit); e != dos::kOk)
    return fail(e, "No se puede leer el int\x82rprete del kit (" + Shown(kit_dir) + "/tester).");
  std::vector<uint8_t> list;
  if (int e = dos::ReadFile(kit_dir + "/PUBLICA/LIBS.TXT", &list); e != dos::kOk)
    return fail(e, "El kit no trae la lista de bibliotecas del int\x82rprete (" + Shown(kit_dir) + "/PUBLICA/LIBS.TXT).");

  const std::string root = settings.short_name + "/";
  std::vector<TarEntry> entries;
  entries.push_back({root, {}, false});
  // The runtime is stored under the game's short name and marked executable, so `./name` runs it
  // from the unpacked folder.
  entries.push_back({root + settings.short_name, std::move(runtime), true});
  entries.push_back({root + "lib/", {}, false});
  entries.push_back({root + "lib/LICENCIAS/", {}, false});
  // LIBS.TXT: "SYSTEM_PATH<TAB>PATH_IN_THE_GAME" a line.
  std::string line;
  // The extra newline makes the loop also handle a last line that has no newline of its own.
  list.push_back('\n');
  for (uint8_t b : list) {
    if (b != '\n') {
      line += static_cast<char>(b);
      continue;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t tab = line.find('\t');
    // Lines without a tab, or with an empty path on either side, are skipped silently. For
    // example, "/usr/lib/libfoo.so.1<TAB>lib/libfoo.so.1" becomes the entry
    // "name/lib/libfoo.so.1".
    if (tab != std::string::npos && tab > 0 && tab + 1 < line.size()) {
      const std::string from = line.substr(0, tab);
      TarEntry e{root + line.substr(tab + 1), {}, false};
      if (int err = dos::ReadFile(from, &e.bytes, kProgramLimit); err != dos::kOk)
        return fail(err, "Falta " + Shown(from) + ", que el juego necesita: reinstale el kit.");
      entries.push_back(std::move(e));
    }
    line.clear();
  }

  entries.push_back({root + "ADV/", {}, false});
  uint32_t newest = 0;
  std::vector<std::string> adv_names;
  dos::FindData found;
  // Every ADV file except those excluded below is packed. The newest of their timestamps becomes
  // the mtime of all tar entries.
  for (int e = dos::FindFirst("ADV\\*.*", 0, &found); e == dos::kOk; e = dos::FindNext(&found)) {
    if (std::find(std::begin(kNotPacked), std::end(kNotPacked), found.name) != std::end(kNotPacked)) continue;
    if (Ends(found.name, ".SAV")) continue;
    // Line maps point into sources a player never gets.
    if (Ends(found.name, ".LIN")) continue;
    TarEntry entry{root + "ADV/" + found.name, {}, false};
    if (int err = dos::ReadFile("ADV\\" + found.name, &entry.bytes, kProgramLimit); err != dos::kOk)
      return fail(err, "No se puede leer ADV\\" + found.name + ".");
    newest = std::max(newest, UnixTime(found.date, found.time));
    adv_names.push_back(found.name);
    entries.push_back(std::move(entry));
  }
  // Kit files are only filled in where the project has no file of that name. Ones the kit cannot
  // provide are left out without an error, and their dates do not affect the archive's mtime.
  for (const char* name : kKitAdvFiles) {
    if (std::find(adv_names.begin(), adv_names.end(), name) != adv_names.end()) continue;
    TarEntry entry{root + "ADV/" + name, {}, false};
    if (dos::ReadFile(kit_dir + "/ADV/" + name, &entry.bytes) == dos::kOk) entries.push_back(std::move(entry));
  }
  TarEntry font{root + "NORMAL.FNT", {}, false};
  // The font is optional in the same way.
  if (dos::ReadFile(kit_dir + "/NORMAL.FNT", &font.bytes) == dos::kOk) entries.push_back(std::move(font));
  entries.push_back({root + kGameSettingsFile, EncodeGameSettings(settings), false});
  std::string readme = PlayerReadme(settings);
  entries.push_back({root + "LEEME.txt", {readme.begin(), readme.end()}, false});

  // The game's own name stays the same in later publications, whatever
  // the project's directory is called then.
  if (!settings_existed) SaveGameSettings(kGameSettingsFile, settings);

  // TarArchive cannot fail, so an empty result here only comes from deflate.
  std::vector<uint8_t> archive = Gzip(TarArchive(entries, newest));
  if (archive.empty()) return fail(dos::kNotEnoughMemory, "No se pudo comprimir el juego.");
  if (int e = dos::MakeHostDirectory(out_dir); e != dos::kOk)
    return fail(e, "No se puede crear el directorio " + Shown(out_dir) + ".");
  std::string dir = out_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  r.archive = dir + "/" + settings.short_name + "-linux.tar.gz";
  if (int e = dos::ReplaceHostFile(r.archive, archive.data(), archive.size()); e != dos::kOk)
    return fail(e, "No se puede escribir " + Shown(r.archive) + ".");
  // The report lists every entry path, directories included, in archive order.
  for (const TarEntry& e : entries) r.packed.push_back(e.path);
  r.message = "Publicado: " + Shown(r.archive);
  return r;
}

PublishReport PublishForWeb(const std::string& out_dir, const std::string& kit_dir) {
  PublishReport r;
  auto fail = [&](int error, const std::string& why) {
    r.error = error ? error : 1;
    r.message = why;
    return r;
  };
  GameSettings settings = LoadGameSettings(kGameSettingsFile, dos::CurrentDirectoryName());
  if (!dos::FileExists("ADV\\R.XMP"))
    return fail(dos::kFileNotFound, "No hay aventura compilada en ADV (falta R.XMP): compile antes (F9).");
  const std::string web = kit_dir + "/WEB/";
  rt::web::PageParts parts;
  // Returns the read status. The text is assigned whatever was read even on failure, which only
  // matters on the paths that continue.
  auto read = [](const std::string& path, std::string* text) {
    std::vector<uint8_t> bytes;
    int e = dos::ReadFile(path, &bytes, kProgramLimit);
    text->assign(bytes.begin(), bytes.end());
    return e;
  };
  // A kit built without Emscripten has the page's files but no runtime.
  if (read(web + "tester.js", &parts.runtime) != dos::kOk) {
    // Lets the caller tell a kit without a web runtime apart from a broken install.
    r.unavailable = true;
    return fail(dos::kFileNotFound, "Falta el int\x82rprete para la web (WEB/tester.js) en el kit.");
  }
  if (int e = read(web + "page.html", &parts.html); e != dos::kOk) return fail(e, "Falta " + Shown(web) + "page.html: reinstale el kit.");
  if (int e = read(web + "page.js", &parts.page_script); e != dos::kOk) return fail(e, "Falta " + Shown(web) + "page.js: reinstale el kit.");
  parts.title = Utf8(settings.title);

  std::vector<rt::web::PageFile> files;
  // Web collection is delegated to CollectGame, so the Linux publisher's exclusion of .LIN files
  // is not applied here, only the filter below.
  std::string error = rt::web::CollectGame(".", kit_dir, &files);
  // Saved games and the author's DOS tester are no part of the game.
  std::erase_if(files, [](const rt::web::PageFile& f) {
    return Ends(f.first, ".SAV") || Ends(f.first, "/TESTER.EXE");
  });
  std::string page;
  // The page is only built when collection succeeded. Either step's error then ends publishing
  // with the same message.
  if (error.empty()) page = rt::web::BuildPage(parts, files, &error);
  if (!error.empty()) return fail(dos::kFileNotFound, Shown("No se puede hacer la página: " + error + "."));

  // The zip's date is the newest of the game's, so the same game gives
  // the same bytes.
  uint16_t date = 0x21, time = 0;  // 1980-01-01 when ADV gives none
  dos::FindData found;
  for (int e = dos::FindFirst("ADV\\*.*", 0, &found); e == dos::kOk; e = dos::FindNext(&found)) {
    if (Ends(found.name, ".SAV")) continue;
    // A DOS date word orders chronologically as a number, and so does a time word within a day.
    // Comparing date first, then time, finds the newest file. Only .SAV files are ignored.
    if (found.date > date || (found.date == date && found.time > time)) {
      date = found.date;
      time = found.time;
    }
  }
  // The zip holds just the page, which already carries everything the game needs.
  std::vector<uint8_t> zip = ZipArchive({{"index.html", {page.begin(), page.end()}, false}}, date, time);

  if (int e = dos::MakeHostDirectory(out_dir); e != dos::kOk)
    return fail(e, "No se puede crear el directorio " + Shown(out_dir) + ".");
  std::string dir = out_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  const std::string index = dir + "/index.html";
  // The loose index.html is written before the zip. A failure writing the zip therefore leaves the
  // new page in place.
  if (int e = dos::ReplaceHostFile(index, page.data(), page.size()); e != dos::kOk)
    return fail(e, "No se puede escribir " + Shown(index) + ".");
  r.archive = dir + "/" + settings.short_name + "-web.zip";
  if (int e = dos::ReplaceHostFile(r.archive, zip.data(), zip.size()); e != dos::kOk)
    return fail(e, "No se puede escribir " + Shown(r.archive) + ".");
  for (const rt::web::PageFile& f : files) r.packed.push_back(f.first);
  r.message = "Publicado: " + Shown(index) + " y " + Shown(r.archive);
  return r;
}

}  // namespace vxr
