// FUENCONV: Set Designer II sets to game fonts.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_font.h"
#include "kit_process.h"
#include "set_designer.h"
#include "test_dir.h"

namespace {

using converters::ConvertSetDesigner;

// A set of `height` rows per character with the given characters drawn.
struct Drawn {
  // The code of the drawn character; its rows start at 16 + code * height.
  int code;
  std::vector<uint8_t> rows;
};

std::string Set(int height, const std::vector<Drawn>& drawn, size_t extra = 0) {
  // 16 header bytes, one height-row block for each of the 256 codes, then `extra` bytes; with a
  // height of 8 that is 16 + 2048 = 2064.
  std::string s(16 + 256 * static_cast<size_t>(height) + extra, '\0');
  // The header is not zero, so a converter that read it as rows would show it.
  for (size_t i = 0; i < 16; ++i) s[i] = static_cast<char>(0xA0 + i);  // ignored header
  for (const Drawn& d : drawn)
    for (size_t y = 0; y < d.rows.size(); ++y)
      s[16 + static_cast<size_t>(d.code * height) + y] = static_cast<char>(d.rows[y]);
  return s;
}

fonts::GameFont ConvertString(const std::string& set, int height) {
  return ConvertSetDesigner(reinterpret_cast<const uint8_t*>(set.data()), set.size(), height);
}

// The glyph of a slot as rows of '#' and '.', 8 columns wide.
std::vector<std::string> Picture(const fonts::GameFont& f, int code) {
  std::vector<std::string> rows;
  for (int y = 0; y < f.height; ++y) {
    std::string r;
    // Pixel is read at the slot SlotOfCode gives, not at the code itself.
    for (int x = 0; x < 8; ++x) r += f.Pixel(fonts::SlotOfCode(code), x, y) ? '#' : '.';
    rows.push_back(r);
  }
  return rows;
}

TEST(FuenconvConversion, LeftAlignmentAndWidths) {
  // "A" in columns 3 to 7 (bits 0x20 .. 0x02).
  std::vector<uint8_t> a = {0x08, 0x14, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00};
  std::vector<uint8_t> dot = {0, 0, 0, 0, 0, 0, 0x18, 0};
  std::vector<uint8_t> wide = {0x41, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};   // columns 2 and 8
  std::vector<uint8_t> full = {0x7F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};   // 2..8 -> 1..7
  // Column 4 moves to column 1, which gives a width of 2.
  std::vector<uint8_t> thin = {0x00, 0x00, 0x10, 0x10, 0x10, 0x00, 0x00, 0x00};   // column 4 alone
  std::string set = Set(8, {{65, a}, {46, dot}, {66, wide}, {67, full}, {108, thin}, {168, thin}});
  fonts::GameFont f = ConvertString(set, 8);
  EXPECT_EQ(Picture(f, 65), (std::vector<std::string>{"..#.....", ".#.#....", "#...#...", "#...#...",
                                                       "#####...", "#...#...", "#...#...", "........"}));
  EXPECT_EQ(f.widths[fonts::SlotOfCode(65)], 6);
  // Codes in the fixed set keep their columns and get a width of 8.
  EXPECT_EQ(Picture(f, 46)[6], "...##...");  // fixed position
  EXPECT_EQ(f.widths[fonts::SlotOfCode(46)], 8);
  EXPECT_EQ(Picture(f, 66)[0], "#.....#.");
  EXPECT_EQ(f.widths[fonts::SlotOfCode(66)], 8);  // ink in column 7 of 8
  EXPECT_EQ(Picture(f, 67)[0], "#######.");
  EXPECT_EQ(f.widths[fonts::SlotOfCode(67)], 8);  // rightmost column 7: width 8
  EXPECT_EQ(Picture(f, 108)[2], "#.......");
  EXPECT_EQ(f.widths[fonts::SlotOfCode(108)], 2);
  EXPECT_EQ(Picture(f, 168)[2], "...#....");  // the inverted question mark keeps its place
  EXPECT_EQ(f.widths[fonts::SlotOfCode(168)], 8);
  // A blank character gets a width of 8.
  EXPECT_EQ(f.widths[fonts::SlotOfCode(90)], 8);  // blank character
  EXPECT_EQ(f.widths[0], 8);
  // Slot 0 holds no pixels: Slot(0) up to Slot(1) must be all zeros.
  for (uint8_t p : std::vector<uint8_t>(f.Slot(0), f.Slot(1))) EXPECT_EQ(p, 0);
}

TEST(FuenconvConversion, InkReachingColumnEightAfterAlignmentGivesWidthEight) {
  // Row 0 of code 70 already starts at column 1, so nothing moves, and its ink reaches column 8.
  // Code 71's only pixel, in column 8, moves to column 1, which gives a width of 2.
  std::string set = Set(8, {{70, {0xFF, 0x80}}, {71, {0x01}}});
  fonts::GameFont f = ConvertString(set, 8);
  EXPECT_EQ(f.widths[fonts::SlotOfCode(70)], 8);
  EXPECT_EQ(Picture(f, 71)[0], "#.......");
  EXPECT_EQ(f.widths[fonts::SlotOfCode(71)], 2);
}

TEST(FuenconvConversion, FixedPositionSet) {
  const int fixed[] = {32, 33, 34, 39, 40, 41, 44, 45, 46, 47, 58, 59, 62, 63, 95, 96, 168, 173, 250};
  int count = 0;
  // The count over all 256 codes proves no code beyond these nineteen is fixed.
  for (int code = 0; code < 256; ++code) count += converters::IsFixedPosition(code) ? 1 : 0;
  EXPECT_EQ(count, 19);
  for (int code : fixed) EXPECT_TRUE(converters::IsFixedPosition(code)) << code;
}

class FuenconvProgram : public TempDirTest {};

const char kBanner[] = "FUENCONV 1.0, Conversor de fonts de Set Designer II a formato VXR\r\n";

TEST_F(FuenconvProgram, EightRowSetGivesAFontTheEditorLoads) {
  std::vector<uint8_t> a = {0x08, 0x14, 0x22, 0x22, 0x3E, 0x22, 0x22, 0x00};
  // 250 is fixed, so its bits 0x18 stay in columns 4 and 5, which are x = 3 and 4 when counted
  // from 0.
  std::string set = Set(8, {{65, a}, {250, {0, 0, 0, 0x18, 0x18}}, {251, {0xFF}}});
  ASSERT_EQ(set.size(), 2064u);
  WriteRaw("ALPS.FNT", set);
  // A name given without an extension takes .FNT, so "124" writes 124.FNT.
  KitRun run = RunKit("fuenconv", {"Alps", "124"});
  EXPECT_EQ(run.out, std::string(kBanner) + "\r\nOK. Transformación realizada.\r\n");
  EXPECT_EQ(run.code, 0);
  std::string out = ReadRaw("124.FNT");
  // 220 slots of 64 bytes end at 14080; one width byte per slot follows, up to 14300.
  ASSERT_EQ(out.size(), 14300u);
  // Slot of "A" (34): column 0 holds rows 2..6, column 2 holds row 0 and 4.
  size_t slot = 34 * 64;
  // Pixels are stored column by column, with one 0 or 1 byte per row.
  EXPECT_EQ(out.substr(slot, 8), std::string("\0\0\1\1\1\1\1\0", 8));
  EXPECT_EQ(out.substr(slot + 16, 8), std::string("\1\0\0\0\1\0\0\0", 8));
  EXPECT_EQ(static_cast<uint8_t>(out[14080]), 8);
  EXPECT_EQ(static_cast<uint8_t>(out[14080 + 34]), 6);

  fonts::GameFont f;
  auto* p = reinterpret_cast<const uint8_t*>(out.data());
  EXPECT_EQ(fonts::LoadGameFont(p, out.size(), &f), fonts::FontForm::kCurrent);
  EXPECT_EQ(f.widths[34], 6);
  EXPECT_EQ(f.Pixel(fonts::SlotOfCode(250), 3, 3), 1);
}

TEST_F(FuenconvProgram, SixteenRowSetKeepsItsHeight) {
  // Columns 5 and 6 move to 1 and 2, which gives a width of 3.
  std::vector<uint8_t> bar(16, 0x0C);  // columns 5 and 6, every row
  WriteRaw("ALTA.FNT", Set(16, {{73, bar}}, 200));  // the remainder is ignored
  KitRun run = RunKit("fuenconv", {"ALTA.FNT", "ALTA16.FNT", "ignored"});
  EXPECT_EQ(run.code, 0);
  std::string out = ReadRaw("ALTA16.FNT");
  // 220 slots of 128 bytes, 8 columns of 16 rows, end at 28160, followed by 220 widths.
  ASSERT_EQ(out.size(), 28380u);
  size_t slot = static_cast<size_t>(fonts::SlotOfCode(73)) * 128;
  EXPECT_EQ(out.substr(slot, 32), std::string(32, '\1'));  // columns 0 and 1
  EXPECT_EQ(out.substr(slot + 32, 96), std::string(96, '\0'));
  EXPECT_EQ(static_cast<uint8_t>(out[28160 + fonts::SlotOfCode(73)]), 3);
  fonts::GameFont f;
  // The editor's loader refuses a 16-row font, even though FUENCONV writes one.
  EXPECT_EQ(fonts::LoadGameFont(reinterpret_cast<const uint8_t*>(out.data()), out.size(), &f),
            fonts::FontForm::kInvalid);
}

TEST_F(FuenconvProgram, EveryWayOut) {
  const std::string usage = std::string(kBanner) +
                            "\r\nSintaxis:   FUENCONV InFile[.FNT] OutFile[.FNT]\r\n\r\n"
                            "Por ejemplo: FUENCONV Alps.FNT 124\r\n\r\n";
  KitRun run = RunKit("fuenconv", {});
  EXPECT_EQ(run.out, usage);
  EXPECT_EQ(run.code, 0);
  run = RunKit("fuenconv", {"ALPS"});
  EXPECT_EQ(run.out, usage);
  EXPECT_EQ(run.code, 0);

  run = RunKit("fuenconv", {"NADA", "1"});
  // An input that does not exist gives runtime error 2 and exit code 2, and 1.FNT reads empty.
  EXPECT_EQ(run.out.rfind(std::string(kBanner) + "Runtime error 2 at ", 0), 0u) << run.out;
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(ReadRaw("1.FNT"), "");

  WriteRaw("CORTO.FNT", "0123456789");
  run = RunKit("fuenconv", {"CORTO", "1"});
  EXPECT_EQ(run.out.rfind(std::string(kBanner) + "Runtime error 100 at ", 0), 0u) << run.out;
  EXPECT_EQ(run.code, 100);

  const std::string refused =
      std::string(kBanner) + "\r\nError: el juego de caracteres ha de tener de 1 a 16 líneas de alto.\r\n";
  WriteRaw("ALTO.FNT", Set(17, {}));
  run = RunKit("fuenconv", {"ALTO", "1"});
  EXPECT_EQ(run.out, refused);
  EXPECT_EQ(run.code, 1);
  WriteRaw("BAJO.FNT", std::string(271, 'x'));
  // 271 bytes leave 255 after the header, which is less than one row for each of the 256
  // characters.
  run = RunKit("fuenconv", {"BAJO", "1"});
  EXPECT_EQ(run.out, refused);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(ReadRaw("1.FNT"), "");
}

}  // namespace
