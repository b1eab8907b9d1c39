// `flash` and `border` through the palette: the DAC seen tick by tick while
// the screen flashes, and the border register on the text screen and in
// mode 13h.
#include <filesystem>
#include <fstream>

#include "palette_fx.h"
#include "pc/machine.h"
#include "pc/rig.h"
#include "runtime_fixture.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::array<uint8_t, 3>> g_seen;

void SampleDac() {
  std::array<uint8_t, 3> c;
  pc::GetDac(7, &c[0], &c[1], &c[2]);
  if (g_seen.empty() || g_seen.back() != c) g_seen.push_back(c);
}

class FlashOnMachine : public ::testing::Test {
 protected:
  void SetUp() override { pc::rig::StartHeadless(); }
  void TearDown() override {
    pc::SetTimerHandler(nullptr);
    pc::StopMachine();
  }
};

// Each flash is the complement of every DAC colour for a tenth of a second,
// then the colours as they were; the screen's mode does not matter.
TEST_F(FlashOnMachine, EachFlashIsTheComplementThenThePaletteBack) {
  for (int mode : {3, 0x13}) {
    for (int times : {1, 3}) {
      SCOPED_TRACE(std::to_string(mode) + " x" + std::to_string(times));
      pc::SetVideoMode(mode);
      pc::SetDac(7, 10, 20, 63);
      pc::SetDac(200, 1, 2, 3);
      g_seen.clear();
      uint32_t start = pc::TickCount();
      pc::SetTimerHandler(SampleDac);
      rt::FlashScreen(times);
      pc::SetTimerHandler(nullptr);
      std::vector<std::array<uint8_t, 3>> want;
      for (int t = 0; t < times; ++t) {
        want.push_back({53, 43, 0});
        want.push_back({10, 20, 63});
      }
      EXPECT_EQ(g_seen, want);
      uint8_t r, g, b;
      pc::GetDac(200, &r, &g, &b);
      EXPECT_EQ((std::array<uint8_t, 3>{r, g, b}), (std::array<uint8_t, 3>{1, 2, 3}));
      // Two tenths of a second a flash on the machine's clock.
      EXPECT_NEAR(pc::TickCount() - start, times * 2 * rt::kFlashHalfMs * pc::kTicksPerSecond / 1000, 1);
    }
  }
  // None: no time passes and nothing changes.
  uint32_t start = pc::TickCount();
  g_seen.clear();
  pc::SetTimerHandler(SampleDac);
  rt::FlashScreen(0);
  pc::Delay(60);
  pc::SetTimerHandler(nullptr);
  EXPECT_EQ(g_seen, (std::vector<std::array<uint8_t, 3>>{{10, 20, 63}}));
  EXPECT_EQ(pc::TickCount() - start, 1u);
}

class BorderOnRig : public RuntimeTest {};

// The border takes an ink number on the text screen and a palette colour in
// mode 13h, and comes back after the mode set that a shown picture makes.
TEST_F(BorderOnRig, TextAndGraphicsBorders) {
  struct Case {
    const char* body;
    uint8_t border;
  } cases[] = {
      {"border 4", 4},
      {"border 20", 4},  // only the ink numbers 0-15 in text mode
      {"border 200\npicat 1 0 0", 200},
      {"picat 1 0 0\nborder 201", 201},
  };
  std::vector<uint8_t> pcx(128, 0);
  pcx[0] = 10; pcx[1] = 5; pcx[2] = 1; pcx[3] = 8; pcx[8] = 3; pcx[10] = 0; pcx[65] = 1; pcx[66] = 4;
  for (int i = 0; i < 4; ++i) pcx.push_back(static_cast<uint8_t>(9 + i));
  pcx.push_back(12);
  pcx.resize(pcx.size() + 768, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    AddProcess(3, c.body);
    Compile();
    std::string grf(pcx.begin(), pcx.end());
    grf.replace(0, 3, "VXR");
    WriteRaw("ADV/1.GRF", grf);
    pc::rig::Rig rig;
    ASSERT_TRUE(rig.Launch("tester", {}, (fs::current_path() / "ADV").string()));
    ASSERT_TRUE(rig.WaitIdle());
    rig.Key("Enter");
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.Border(), 0);
    rig.Text("ayuda");
    rig.Key("Enter");
    ASSERT_TRUE(rig.WaitIdle());
    EXPECT_EQ(rig.Border(), c.border);
    rig.Kill();
    TearDown();
    SetUp();
  }
}

}  // namespace
