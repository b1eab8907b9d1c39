// F1 in the environment with the kit's help files: the main screen and every
// pull-down menu show their Spanish page, and its links can be followed.
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "environment/startup.h"
#include "pc/rig.h"
#include "test_dir.h"

namespace {

namespace rig = pc::rig;

class EnvironmentHelpTest : public TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* f : {"AYUDA.H00", "AYUDA.H01"}) {
      const std::string bytes = ReadRaw(std::string(KIT_BIN_DIR) + "/" + f);
      ASSERT_FALSE(bytes.empty()) << f;
      WriteRaw(dir_ + "/" + f, bytes);
    }
    rig::StartHeadless();
  }
  void TearDown() override {
    rig::SetOnWait(nullptr);
    TempDirTest::TearDown();
  }
  // Each step runs when the environment waits for a key with none queued;
  // returns how many steps were left over.
  size_t Run(std::vector<std::function<void()>> steps) {
    auto queue = std::make_shared<std::deque<std::function<void()>>>(steps.begin(), steps.end());
    rig::SetOnWait([queue] {
      if (queue->empty()) return;
      auto step = queue->front();
      queue->pop_front();
      step();
    });
    vxr::RunEnvironment();
    rig::SetOnWait(nullptr);
    return queue->size();
  }
  static std::function<void()> Keys(std::vector<std::string> names) {
    return [names] {
      for (const auto& k : names) rig::PushKey(k);
    };
  }
  static std::function<void()> Expect(std::string text, std::vector<std::string> then) {
    return [text, then] {
      EXPECT_NE(rig::ScreenText().find(" Ayuda "), std::string::npos) << text;
      EXPECT_NE(rig::ScreenText().find(text), std::string::npos) << text << "\n" << rig::Dump();
      for (const auto& k : then) rig::PushKey(k);
    };
  }
};

TEST_F(EnvironmentHelpTest, F1OnTheMainScreenShowsThePageAndItsLinksLeadOn) {
  std::string base;
  EXPECT_EQ(Run({Keys({"Enter"}),
                 [&] {
                   base = rig::ScreenText();
                   rig::PushKey("F1");
                 },
                 // From the first link (Ficheros) down to Procesos, then follow it.
                 Expect("el entorno para escribir aventuras", {"Down", "Enter"}),
                 Expect("Men\xA3 Procesos", {"Esc"}),
                 [&] {
                   EXPECT_EQ(rig::ScreenText(), base);
                   rig::PushKey("Alt-X");
                 }}),
            0u);
}

TEST_F(EnvironmentHelpTest, TheTutorialIsReachedFromTheFirstPage) {
  // "Tu primera aventura" is the last link of the first page: Shift+Tab from
  // the first link wraps to it. Its first link opens the first step.
  EXPECT_EQ(Run({Keys({"Enter"}), Keys({"F1"}),
                 Expect("el entorno para escribir aventuras", {"Shift-Tab", "Enter"}),
                 Expect("Tu primera aventura", {"Enter"}),
                 Expect("Tu primera aventura: el proyecto", {"Esc"}),
                 Keys({"Alt-X"})}),
            0u);
}

TEST_F(EnvironmentHelpTest, F1InEveryMenuShowsThatMenusPage) {
  const struct {
    const char* letter;
    const char* title;
  } menus[] = {{"p", "Men\xA3 Procesos"}, {"d", "Men\xA3 Definiciones"}, {"c", "Men\xA3 Compilar"},
               {"t", "Men\xA3 Test"},     {"u", "Men\xA3 Utilidades"},   {"s", "Men\xA3 Setup"}};
  std::vector<std::function<void()>> steps = {Keys({"Enter"})};
  for (const auto& m : menus) {
    steps.push_back(Keys({m.letter, "F1"}));
    steps.push_back(Expect(m.title, {"Esc"}));
    steps.push_back(Keys({"Esc"}));  // the menu opened again; close it
  }
  steps.push_back(Keys({"Alt-X"}));
  EXPECT_EQ(Run(steps), 0u);
}

}  // namespace
