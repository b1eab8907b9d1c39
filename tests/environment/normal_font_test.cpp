#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string BuiltFont() {
  std::ifstream in(std::string(KIT_BIN_DIR) + "/NORMAL.FNT", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

uint8_t Line(const std::string& font, int code, int line) {
  return static_cast<uint8_t>(font[16 + code * 16 + line]);
}

TEST(NormalFont, Is4112BytesAndDrawsEveryVisibleCharacter) {
  std::string font = BuiltFont();
  ASSERT_EQ(font.size(), 4112u);
  for (int code = 0; code < 256; ++code) {
    int lit = 0;
    for (int line = 0; line < 16; ++line) lit += Line(font, code, line) != 0;
    bool blank = code == 0 || code == 0x20 || code == 0xFF;  // space and no-break space
    EXPECT_EQ(lit == 0, blank) << std::hex << code;
  }
  // Shades and blocks fill their cells as the panels and frames rely on.
  for (int line = 0; line < 16; ++line) {
    EXPECT_EQ(Line(font, 0xDB, line), 0xFF) << line;
    EXPECT_NE(Line(font, 0xB1, line), 0) << line;
  }
  // Box lines join across cells: the horizontal ones reach both edges.
  for (int code : {0xC4, 0xCD}) {
    bool edge_to_edge = false;
    for (int line = 0; line < 16; ++line) edge_to_edge |= Line(font, code, line) == 0xFF;
    EXPECT_TRUE(edge_to_edge) << std::hex << code;
  }
}

}  // namespace
