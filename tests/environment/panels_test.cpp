/*
 * Checks the start-up warning panels and the fatal-error texts as fixed strings. Each panel is a
 * list of rows, each with its text and one attribute. TextRow builds the framed text row that all
 * three panels share, so a change to the frame width or margins has to be made in both places.
 * Panel A, kNotWritable, has 23 rows; panels B and C have 24 and add the continue-or-quit
 * question.
 */
#include <gtest/gtest.h>

#include "environment/startup.h"

namespace {

using vxr::Panel;

std::string R(char c, int n) { return std::string(static_cast<size_t>(n), c); }
// 13 columns of 0xB1, a frame byte, the text padded to 50 columns, another frame byte, two 0xB0
// and 13 more 0xB1 make 13 + 1 + 50 + 1 + 2 + 13 = 80 columns.
std::string TextRow(const std::string& inside) {
  std::string padded = inside + std::string(50 - inside.size(), ' ');
  return R('\xB1', 13) + "\xBA" + padded + "\xBA" + R('\xB0', 2) + R('\xB1', 13);
}

// For each of the three panels, row 0 must carry attribute 0x1F and every other row 0x0F.
TEST(WarningPanel, EveryRowIs80CharactersAndOnlyTheHeaderIsBlue) {
  for (Panel p : {Panel::kNotWritable, Panel::kLowSpace, Panel::kCompressedDisk}) {
    auto rows = vxr::WarningPanelRows(p);
    ASSERT_FALSE(rows.empty());
    ASSERT_LE(rows.size(), 24u);  // a 25th full row would scroll the screen
    for (size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].text.size(), 80u) << "row " << i;
      EXPECT_EQ(rows[i].attribute, i == 0 ? 0x1F : 0x0F) << "row " << i;
    }
  }
}

// The frame's top edge is row 5 and its bottom edge row 18. The 0xB0 band below it, in row 19,
// starts at column 15, two columns right of the frame, and is 52 columns wide.
TEST(WarningPanel, PanelARowsFromTheTop) {
  auto rows = vxr::WarningPanelRows(Panel::kNotWritable);
  ASSERT_EQ(rows.size(), 23u);
  EXPECT_EQ(rows[0].text, R('\xDB', 32) + "    VXR \xE1" "5.0   " + R('\xDB', 33));
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(rows[i].text, R('\xB1', 80));
  EXPECT_EQ(rows[5].text, R('\xB1', 13) + "\xC9" + R('\xCD', 50) + "\xBB" + R('\xB1', 15));
  EXPECT_EQ(rows[6].text, TextRow(""));
  EXPECT_EQ(rows[7].text, TextRow(R(' ', 22) + "ATENCION"));
  EXPECT_EQ(rows[10].text, TextRow(" VXR encontr\xA2 imposible escribir en el disco duro"));
  EXPECT_EQ(rows[13].text, TextRow(" tratar de ejecutar VXR desde un CD-ROM."));
  EXPECT_EQ(rows[18].text,
            R('\xB1', 13) + "\xC8" + R('\xCD', 50) + "\xBC" + R('\xB0', 2) + R('\xB1', 13));
  EXPECT_EQ(rows[19].text, R('\xB1', 15) + R('\xB0', 52) + R('\xB1', 13));
  EXPECT_EQ(rows[22].text, R('\xB1', 80));
}

// B and C place the same question row differently: B on row 15 and C on row 16. C's frame starts
// at row 4, one row earlier than B's, and both close at row 18.
TEST(WarningPanel, PanelsBAndCAskTheQuestion) {
  const std::string question =
      TextRow("         \xA8 CONTINUAR O SALIR AL DOS ? (C/D)       ");
  auto b = vxr::WarningPanelRows(Panel::kLowSpace);
  ASSERT_EQ(b.size(), 24u);
  EXPECT_EQ(b[0].text, R('\xDB', 32) + "    VXR 5.0   " + R('\xDB', 34));
  EXPECT_EQ(b[9].text, TextRow(" Su sistema parece disponer de poco espacio libre"));
  EXPECT_EQ(b[10].text, TextRow(" en el disco duro. Esto podr\xA1" "a  llegar a  suponer"));
  EXPECT_EQ(b[15].text, question);
  EXPECT_EQ(b[18].text.substr(13, 1), "\xC8");

  auto c = vxr::WarningPanelRows(Panel::kCompressedDisk);
  ASSERT_EQ(c.size(), 24u);
  EXPECT_EQ(c[4].text.substr(13, 1), "\xC9");  // three background rows only
  EXPECT_EQ(c[14].text, TextRow(" posible consecuencia."));
  EXPECT_EQ(c[16].text, question);
  EXPECT_EQ(c[18].text.substr(13, 1), "\xC8");
}

// Each code from 1 to 3 maps to one fixed message, and the test compares every message byte for
// byte.
TEST(FatalError, Messages) {
  EXPECT_EQ(vxr::FatalMessage(1), "Imposible grabar fichero de configuaci\xA2n. \xA8" "Disco lleno?");
  EXPECT_EQ(vxr::FatalMessage(2), "No se encuentra juego de caracteres.");
  EXPECT_EQ(vxr::FatalMessage(3), "Se requiere 286 o superior.");
}

}  // namespace
