// Reading adventure sources: DOS text lines (CR LF or LF; a Ctrl-Z ends the
// text), each cut to 255 characters as a Pascal string held them, with the
// physical line count the error records carry. A source saved in UTF-8 (a
// UTF-8 byte order mark, or valid UTF-8 with a multi-byte sequence) is read
// as the code page 850 text it stands for; a character with no code page
// 850 form ends the reading with an IoError at its line, naming its column.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dos.h"

namespace vxk {

constexpr size_t kMaxLineChars = 255;
// Bytes that may be read (never written) behind a line view of the reader,
// so a scan can take 16 bytes at a time without looking for the end first.
constexpr size_t kLineSlack = 32;

// The compiler's Spanish case folding (CP850): A-Z to lower case, Ñ and Ç
// to ñ and ç, lower-case accented vowels, É, ü and Ü to plain vowels. Á, Í,
// Ó and Ú stay as they are.
extern const std::array<uint8_t, 256> kFoldTable;
inline char Fold(char c) { return static_cast<char>(kFoldTable[static_cast<uint8_t>(c)]); }
void FoldText(std::string* text);
// Folds only the first n characters (an instruction's WRITE test).
void FoldPrefix(std::string* text, size_t n);

class SourceReader {
 public:
  // Another block size only for tests of lines across block ends.
  explicit SourceReader(size_t block_bytes = 65536);
  // Opens a file for reading; answers the DOS error. A read failure later
  // throws IoError (dbfiles.h) naming the file.
  int Open(std::string_view name);
  // Reads a copy of bytes in memory, block by block as from a file (tests,
  // fuzzing), so a temporary argument is safe.
  void OpenBytes(std::string_view bytes);
  void Close();

  // True when no line is left: no bytes, or the next byte is a Ctrl-Z.
  bool AtEnd() {
    if (pos_ >= len_ && RefillAtEnd()) return true;
    return buf_[pos_] == 0x1A;
  }
  // The next line that is not empty once everything from its first ';' is
  // dropped and its leading spaces (code 32 only) removed; trailing spaces
  // stay. Every physical line read is counted. False, with an empty line,
  // when the source ended first.
  bool ReadLine(std::string* line);
  // The same line as a view into the reader's own buffer, valid until the
  // next read; kLineSlack bytes of no meaning may be read behind it.
  bool ReadLine(std::string_view* line) {
    if (pos_ < len_ && buf_[pos_] != 0x1A && FastLine(line) && !line->empty()) return true;
    return ReadLineSlow(line);
  }
  // The next physical line exactly as written (cut to 255); counted. False
  // at the end of the source.
  bool ReadPhysicalLine(std::string* line);
  // Physical lines read so far, 1-based; a 16-bit count as the records hold.
  uint16_t line() const { return line_; }

 private:
  bool Fill();
  bool FillFromMemory();
  void DecideEncoding();
  void ConvertUtf8(std::string_view utf8, uint16_t line, size_t column);
  bool RefillAtEnd();
  bool FastLine(std::string_view* line);
  bool ReadLineSlow(std::string_view* line);
  pc::dos::File file_;
  bool from_file_ = false;
  std::string memory_owned_;
  std::string_view memory_;  // what is left of memory_owned_
  std::vector<char> buf_;
  std::string slow_;  // a line that runs across a block end
  std::array<char, kMaxLineChars + kLineSlack> slow_line_{};
  size_t block_bytes_;
  size_t len_ = 0;
  size_t pos_ = 0;
  bool eof_ = false;
  std::string name_;
  uint16_t line_ = 0;
  // Until a byte above 7Fh is met the text reads the same in both encodings.
  bool decided_ = false;
  bool first_block_ = true;
  bool first_ready_ = false;  // the first block was read with the open
  size_t first_got_ = 0;
  int first_error_ = 0;
  bool in_line_ = false;   // a refill in the middle of a physical line
  size_t line_bytes_ = 0;  // that line's bytes before the refill
  std::string owned_;      // the rest of a source read whole to decide
  uint16_t bad_line_ = 0;  // where a character has no code page 850 form
  std::string bad_message_;
};

// Drops everything from the first ';' and the leading spaces.
void StripComment(std::string* line);

}  // namespace vxk
