// Game font files: the three forms the editor loads and the one it writes.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game_font.h"
#include "test_dir.h"

namespace {

using fonts::FontForm;
using fonts::GameFont;

// Passes the vector's pointer and size to LoadGameFont; on a refused file the font is left as it
// was, as checked below.
FontForm Load(const std::vector<uint8_t>& bytes, GameFont* f) {
  return fonts::LoadGameFont(bytes.data(), bytes.size(), f);
}

// A 2064-byte file is read as the bitmap set: code c's eight rows sit at byte 16 + 8*c, one byte
// per row with the high bit leftmost, so code 65 starts at 536.
TEST(GameFontLoad, BitmapSetOf2064Bytes) {
  std::vector<uint8_t> set(2064);
  // The i*37+11 pattern makes neighbouring bytes differ, so a wrong offset or bit order shows as a
  // mismatch.
  for (size_t i = 0; i < set.size(); ++i) set[i] = static_cast<uint8_t>(i * 37 + 11);
  GameFont f;
  ASSERT_EQ(Load(set, &f), FontForm::kBitmapSet);
  EXPECT_EQ(f.height, 8);
  for (uint8_t w : f.widths) EXPECT_EQ(w, 8);
  for (uint8_t p : f.pixels) EXPECT_LE(p, 1);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(f.Pixel(fonts::SlotOfCode(65), x, y), (set[536 + y] >> (7 - x)) & 1) << x << "," << y;
  for (size_t i = 0; i < 64; ++i) EXPECT_EQ(f.Slot(0)[i], 0);  // slot 0 stays empty
  // Code 250 is the last one taken; its slot is 219.
  EXPECT_EQ(f.Pixel(219, 0, 0), (set[16 + 8 * 250] >> 7) & 1);
}

// A 14080-byte file is the older form, and each width is the count of ink (value 1) in slot 0's
// top row: six here, while the 2 and the ink in row 1 are not counted.
TEST(GameFontLoad, OlderFormTakesItsWidthsFromSlotZero) {
  std::vector<uint8_t> older(14080, 0);
  // Pixels lie column by column at byte x*8 + y, so byte x*8 is column x of the top row.
  for (int x : {0, 1, 3, 4, 6, 7}) older[static_cast<size_t>(x) * 8] = 1;
  older[2 * 8] = 2;   // a shadow pixel is not ink
  older[1 * 8 + 1] = 1;  // nor is ink below the top row
  // 14079 = 219*64 + 7*8 + 7, the bottom-right pixel of slot 219.
  older[14079] = 1;
  GameFont f;
  ASSERT_EQ(Load(older, &f), FontForm::kOlder);
  for (uint8_t w : f.widths) EXPECT_EQ(w, 6);
  EXPECT_EQ(f.Pixel(219, 7, 7), 1);
}

// Files under 14080 bytes are padded with zeros; bytes 0, 8 and 16 are three top-row ink pixels,
// giving width 3.
TEST(GameFontLoad, ShortFilesAreTheOlderFormWithZerosBehind) {
  std::vector<uint8_t> short_file = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1};
  GameFont f;
  ASSERT_EQ(Load(short_file, &f), FontForm::kOlder);
  for (uint8_t w : f.widths) EXPECT_EQ(w, 3);
  EXPECT_EQ(f.pixels.size(), 14080u);
  EXPECT_EQ(f.pixels[16], 1);
  EXPECT_EQ(f.pixels[17], 0);
  ASSERT_EQ(Load({}, &f), FontForm::kOlder);
  for (uint8_t w : f.widths) EXPECT_EQ(w, 0);
  EXPECT_EQ(fonts::UsableWidth(f, 5), 8);  // a width no drawing can use
}

// Each size is over 14080 but not 14300, so no form applies; Blank(8, 5) sets width 5 to show the
// load left the font alone.
TEST(GameFontLoad, OnlyExactly14300BytesCarryWidths) {
  for (size_t size : {14081u, 14200u, 14299u, 14301u, 28380u}) {
    SCOPED_TRACE(size);
    GameFont f = GameFont::Blank(8, 5);
    EXPECT_EQ(Load(std::vector<uint8_t>(size, 1), &f), FontForm::kInvalid);
    EXPECT_EQ(f.widths[0], 5);  // untouched
  }
  EXPECT_EQ(fonts::kInvalidFontMessage,
            "Fichero n\xA2 v\xA0lido, s\xA2lo se aceptan fonts de 8 pixels de alto.");
}

class GameFontFiles : public TempDirTest {};

// The current form is 14080 pixel bytes then 220 width bytes, so slot 219's width is byte 14299: 1
// + 14299 % 8 = 4.
TEST_F(GameFontFiles, CurrentFormRoundTripsUnchanged) {
  std::string bytes(14300, '\0');
  for (size_t i = 0; i < 14080; ++i) bytes[i] = static_cast<char>(i % 3);
  for (size_t i = 14080; i < 14300; ++i) bytes[i] = static_cast<char>(1 + i % 8);
  bytes[0] = 2;  // slot 0 keeps whatever it held
  WriteRaw("3.FNT", bytes);
  GameFont f;
  FontForm form = FontForm::kInvalid;
  ASSERT_EQ(fonts::ReadGameFontFile("3.fnt", &f, &form), 0);
  ASSERT_EQ(form, FontForm::kCurrent);
  EXPECT_EQ(f.widths[219], 1 + 14299 % 8);
  ASSERT_EQ(fonts::SaveGameFont("COPIA.FNT", f), 0);
  EXPECT_EQ(ReadRaw("COPIA.FNT"), bytes);
}

// Saving adds the 220 width bytes, each 2 here because slot 0's top row holds two ink pixels.
TEST_F(GameFontFiles, OlderAndBitmapFormsAreSavedInTheCurrentForm) {
  std::string older(14080, '\0');
  older[0] = older[8] = 1;
  WriteRaw("1.FNT", older);
  GameFont f;
  FontForm form = FontForm::kInvalid;
  ASSERT_EQ(fonts::ReadGameFontFile("1.FNT", &f, &form), 0);
  EXPECT_EQ(form, FontForm::kOlder);
  ASSERT_EQ(fonts::SaveGameFont("1.FNT", f), 0);
  EXPECT_EQ(ReadRaw("1.FNT"), older + std::string(220, '\2'));

  // An all-0xFF bitmap set saves as an empty slot 0, 219 all-ink slots (219*64 = 14016 bytes) and
  // width 8 everywhere.
  WriteRaw("2.FNT", std::string(2064, '\xFF'));
  ASSERT_EQ(fonts::ReadGameFontFile("2.FNT", &f, &form), 0);
  EXPECT_EQ(form, FontForm::kBitmapSet);
  ASSERT_EQ(fonts::SaveGameFont("2.FNT", f), 0);
  std::string saved = ReadRaw("2.FNT");
  EXPECT_EQ(saved, std::string(64, '\0') + std::string(14016, '\1') + std::string(220, '\x08'));
}

// A 1 MiB file reads with status 0 but form kInvalid, and a missing file returns 2; form starts as
// kCurrent so the first call is seen to set it.
TEST_F(GameFontFiles, LargeOrMissingFiles) {
  WriteRaw("9.FNT", std::string(1 << 20, '\1'));
  GameFont f;
  FontForm form = FontForm::kCurrent;
  EXPECT_EQ(fonts::ReadGameFontFile("9.FNT", &f, &form), 0);
  EXPECT_EQ(form, FontForm::kInvalid);
  EXPECT_EQ(fonts::ReadGameFontFile("8.FNT", &f, &form), 2);
  EXPECT_EQ(form, FontForm::kInvalid);
}

}  // namespace
