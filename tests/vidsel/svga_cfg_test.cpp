#include "svga_cfg.h"

#include <gtest/gtest.h>

#include "adapters.h"
#include "pc/machine.h"

namespace svga {
namespace {

TEST(SvgaCfg, LayoutOfTheFile) {
  std::vector<uint8_t> b = CfgBytes(0x2F, 0, 38);
  ASSERT_EQ(b.size(), 289u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 43), kCfgTitle);
  EXPECT_EQ(b[43], 10);
  EXPECT_EQ(b[44], 13);
  EXPECT_EQ(b[45], 26);
  for (size_t i = 46; i < 255; ++i) ASSERT_EQ(b[i], 0) << i;
  EXPECT_EQ((b[270] | b[271] << 8) ^ kSvgaScramble, 0x2F);
  EXPECT_EQ((b[272] | b[273] << 8) ^ kSvgaScramble, 0);
}

TEST(SvgaCfg, ReadBackAndShortFiles) {
  Choice c;
  ASSERT_TRUE(ReadCfg(CfgBytes(0x201, 0x4F02, 26), &c));
  EXPECT_EQ(c.mode, 0x201);
  EXPECT_EQ(c.function, 0x4F02);
  EXPECT_EQ(c.row, 26);
  std::vector<uint8_t> short_file = CfgBytes(0x5C, 0, 36);
  short_file.resize(273);
  EXPECT_FALSE(ReadCfg(short_file, &c));
  EXPECT_FALSE(ReadCfg({}, &c));
}

TEST(SvgaCfg, RowOfAStoredChoice) {
  struct Case {
    uint16_t mode, function;
    int recorded, row;
  } cases[] = {
      {0x2F, 0, 38, 38},      // Tseng ET-4000, recorded
      {0x2F, 0, -1, 11},      // a file from elsewhere: the first row with it
      {0x2F, 0, 40, 11},      // a recorded row that does not fit
      {0x2F, 0, 99, 11},      // a recorded row out of the table
      {0x66, 0x6F05, -1, 20}, // HeadLand
      {0x1234, 0, -1, 0},     // unknown: the default
      {0x00, 0, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RowOfChoice(c.mode, c.function, c.recorded), c.row) << c.mode << " " << c.recorded;
}

TEST(SvgaCfg, AdapterTableRowsTheScreenShows) {
  auto a = Adapters();
  ASSERT_EQ(a.size(), 41u);
  EXPECT_EQ(a[22].name, a[35].name);
  EXPECT_NE(a[22].identifier, a[35].identifier);
  EXPECT_EQ(a[14].function, kEverexModeSet);
  EXPECT_EQ(a[1].mode, 0x101);
}

// The machine's adapter takes the mode of every row an author can choose,
// at 640x400 or 640x480; row 0 (no file) is the VESA 640x400 mode.
TEST(SvgaCfg, EveryRowIsAModeOfTheMachine) {
  std::span<const Adapter> rows = Adapters();
  ASSERT_EQ(rows.size(), 41u);
  int w = 0, h = 0;
  ASSERT_TRUE(pc::SvgaModeSize(0x100, pc::kModeSetVesa, &w, &h));
  EXPECT_EQ(w * 1000 + h, 640400);
  for (size_t i = 1; i < rows.size(); ++i) {
    w = h = 0;
    ASSERT_TRUE(pc::SvgaModeSize(rows[i].mode, rows[i].function, &w, &h)) << rows[i].name;
    EXPECT_EQ(w, 640) << rows[i].name;
    EXPECT_TRUE(h == 400 || h == 480) << rows[i].name << " " << h;
  }
  ASSERT_TRUE(pc::SvgaModeSize(rows[1].mode, rows[1].function, &w, &h));
  EXPECT_EQ(h, 480);  // VESA 101h
}

}  // namespace
}  // namespace svga
