/*
 * Checks the 191-byte VXR.CFG layout through EncodeConfiguration and DecodeConfiguration, then
 * LoadConfiguration and SaveConfiguration on a temporary directory. As the offsets show: byte 0 is
 * the length of tester_arguments, held in bytes 1 to 50; byte 51 run_count; byte 52 the length of
 * character_set_name in bytes 53 to 60; byte 61 the length of editor_program in bytes 62 to 189;
 * byte 190 use_built_in_editor.
 */
#include "environment/config.h"

#include <gtest/gtest.h>

#include "test_dir.h"

namespace {

// Defaults: "NORMAL" with its length 6, "EDVXR.EXE" with its length 9, the built-in editor flag
// set, and every other byte zero.
std::vector<uint8_t> DefaultBytes() {
  std::vector<uint8_t> b(191, 0);
  b[52] = 6;
  std::string normal = "NORMAL";
  std::copy(normal.begin(), normal.end(), b.begin() + 53);
  b[61] = 9;
  std::string editor = "EDVXR.EXE";
  std::copy(editor.begin(), editor.end(), b.begin() + 62);
  b[190] = 1;
  return b;
}

TEST(Configuration, DefaultsLaidOutIn191Bytes) {
  EXPECT_EQ(vxr::EncodeConfiguration(vxr::Configuration{}), DefaultBytes());
}

TEST(Configuration, FieldsAtTheirOffsets) {
  vxr::Configuration c;
  c.tester_arguments.Assign("/s");
  c.run_count = 14;
  c.character_set_name.Assign("GOTICO");
  c.editor_program.Assign("C:\\UTIL\\ED.EXE");
  c.use_built_in_editor = 0;
  std::vector<uint8_t> b = vxr::EncodeConfiguration(c);
  ASSERT_EQ(b.size(), 191u);
  EXPECT_EQ(b[0], 2);
  EXPECT_EQ(std::string(b.begin() + 1, b.begin() + 3), "/s");
  EXPECT_EQ(b[51], 14);
  EXPECT_EQ(b[52], 6);
  EXPECT_EQ(std::string(b.begin() + 53, b.begin() + 59), "GOTICO");
  EXPECT_EQ(b[61], 14);
  EXPECT_EQ(std::string(b.begin() + 62, b.begin() + 76), "C:\\UTIL\\ED.EXE");
  EXPECT_EQ(b[190], 0);
  // Read back, every field and the bytes behind the lengths survive.
  EXPECT_EQ(vxr::EncodeConfiguration(vxr::DecodeConfiguration(b)), b);
}

TEST(Configuration, ShortFileGivesDefaultsAndHostileLengthsStayInBounds) {
  std::vector<uint8_t> b = DefaultBytes();
  // 190 bytes is too short, so decoding falls back to defaults and ignores the 200 at run_count.
  b[51] = 200;
  b.resize(190);
  vxr::Configuration c = vxr::DecodeConfiguration(b);
  EXPECT_EQ(c.run_count, 0);
  EXPECT_EQ(c.character_set_name, "NORMAL");

  // Every length byte is 255, yet each string stops at its capacity of 50, 8 and 128; run_count is
  // a plain byte, so it keeps 255.
  std::vector<uint8_t> hostile(191, 0xFF);
  c = vxr::DecodeConfiguration(hostile);
  EXPECT_EQ(c.tester_arguments.view().size(), 50u);
  EXPECT_EQ(c.character_set_name.view().size(), 8u);
  EXPECT_EQ(c.editor_program.view().size(), 128u);
  EXPECT_EQ(c.run_count, 255);

  std::vector<uint8_t> longer = DefaultBytes();
  longer[51] = 7;
  longer.resize(300, 0xAA);  // only the first 191 bytes count
  EXPECT_EQ(vxr::DecodeConfiguration(longer).run_count, 7);
}

class ConfigurationFile : public TempDirTest {};

TEST_F(ConfigurationFile, MissingFileGivesDefaultsAndSaveWritesIt) {
  // Set first so the load must overwrite it with defaults when VXR.CFG is missing.
  vxr::Run().config.run_count = 99;
  vxr::LoadConfiguration();
  EXPECT_EQ(vxr::Run().config.run_count, 0);
  EXPECT_EQ(vxr::Run().config.editor_program, "EDVXR.EXE");
  EXPECT_EQ(vxr::Run().config.use_built_in_editor, 1);
  vxr::Run().config.run_count = 3;
  vxr::SaveConfiguration();
  std::string raw = ReadRaw(dir_ + "/VXR.CFG");
  ASSERT_EQ(raw.size(), 191u);
  EXPECT_EQ(static_cast<uint8_t>(raw[51]), 3);
  // Cleared before reloading, so the 3 must come from the saved file.
  vxr::Run().config = {};
  vxr::LoadConfiguration();
  EXPECT_EQ(vxr::Run().config.run_count, 3);
}

}  // namespace
