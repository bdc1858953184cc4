/*
 * Drives a small login screen through text scripts and checks what was typed, clicked, captured
 * and reported on failure. The fixture builds the screen and counts button clicks; each script
 * test puts a driver over the fixture's engine and UI, and node paths in the scripts follow the
 * names given there. Another test ends two UI runtimes out of order. The last one starts the built
 * program as a child process and judges it by its exit status and the pixels of its screenshots.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/render/sdl_renderer.h"
#include "engine/testing/driver.h"
#include "engine/ui/widgets.h"
#include "ui_fixture.h"

using namespace engine;
using namespace engine::ui;

namespace {

class DriverTest : public UiTest {
 protected:
  std::unique_ptr<render::Renderer> MakeRenderer() override {
    return render::SdlRenderer::CreateOffscreen(1280, 720);
  }
  void SetUp() override {
    UiTest::SetUp();
    Node* panel = Box("LoginPanel", nullptr, {0, 0}, {600, 400});
    panel->GetComponent<Image>()->SetColor({0.2f, 0.2f, 0.3f, 1});
    // The two fields differ only in name, height on the panel and content type, so differing
    // results in a script come from the content type alone.
    for (auto [name, y, type] : {std::tuple{"AccountInput", 100.0f, InputField::ContentType::Standard},
                                 std::tuple{"PasswordInput", 0.0f, InputField::ContentType::Password}}) {
      Node* f = Box(name, panel, {0, y}, {400, 60});
      Node* t = Box("Text", f, {0, 0}, {380, 60}, false);
      t->AddComponent<Text>()->SetFontSize(28);
      t->GetComponent<Text>()->SetColor(Color::Black());
      f->AddComponent<InputField>()->SetContentType(type);
    }
    Node* b = Box("LoginButton", panel, {0, -120}, {200, 70});
    b->GetComponent<Image>()->SetColor({0.9f, 0.6f, 0.1f, 1});
    Node* bt = Box("Text", b, {0, 0}, {200, 70}, false);
    bt->AddComponent<Text>()->SetText("登录");
    bt->GetComponent<Text>()->SetFontSize(32);
    bt->GetComponent<Text>()->SetAlignment(render::TextAnchor::MiddleCenter);
    b->AddComponent<Button>()->onClick.AddListener([this] { ++logins_; });
    // A cover that hides the button from the pointer once it is shown.
    Node* cover = Box("Cover", nullptr, {0, 0}, {1280, 720});
    // Fully transparent, yet it still stops the pointer once active: being hit does not depend on
    // alpha. It is added after the panel, so it lies on top.
    cover->GetComponent<Image>()->SetColor({0, 0, 0, 0});
    cover->SetActive(false);
  }
  int logins_ = 0;
};

// Like engines, UI runtimes may end in any order; the current one is never one that ended.
TEST(UiRuntimeOrder, RuntimesEndingOutOfOrderLeaveNoEndedCurrent) {
  Engine e;
  auto a = std::make_unique<UiRuntime>(e, std::make_unique<render::NullRenderer>(100, 100));
  auto b = std::make_unique<UiRuntime>(e, std::make_unique<render::NullRenderer>(100, 100));
  // The older runtime goes first; the newer one must stay current and not be cleared along with
  // it.
  a.reset();
  EXPECT_EQ(UiRuntime::Current(), b.get());
  b.reset();
  EXPECT_EQ(UiRuntime::Current(), nullptr);
}

}  // namespace

TEST_F(DriverTest, ScriptTypesAndClicksThroughTheEventSystem) {
  testkit::Driver d(*engine_, ui_.get());
  std::string shot = std::string(RAMPARTS_BINARY_DIR) + "/ui_driver_login.png";
  std::string typing = std::string(RAMPARTS_BINARY_DIR) + "/ui_driver_typing.png";
  // The quotes keep the space inside one argument. "se cret" has seven characters, backspace
  // leaves "se cre", and so the field's Text child shows six asterisks.
  std::string script =
      "# log in\n"
      "frames 2\n"
      "click Canvas/LoginPanel/AccountInput\n"
      "type player01\n"
      "click Canvas/LoginPanel/PasswordInput\n"
      "type \"se cret\"\n"
      "key backspace\n"
      "screenshot " + typing + "\n"
      "expect-text Canvas/LoginPanel/AccountInput player01\n"
      "expect-text Canvas/LoginPanel/PasswordInput/Text ******\n"
      "click Canvas/LoginPanel/LoginButton\n"
      "seconds 0.5\n"
      "screenshot " + shot + "\n";
  ASSERT_TRUE(d.RunScript(script)) << d.LastError();
  // Asking for the field itself gives the real value, while its Text child holds the masked one.
  EXPECT_EQ(d.TextOf("Canvas/LoginPanel/PasswordInput"), "se cre");
  EXPECT_EQ(logins_, 1);
  EXPECT_TRUE(std::filesystem::exists(shot));
  EXPECT_TRUE(std::filesystem::exists(typing));

  // A node covered by another one does not get the click.
  engine_->FindNode("Canvas")->Find("Cover")->SetActive(true);
  // Click returns true even though the cover takes the press, so only the unchanged count shows
  // that the button was not reached.
  ASSERT_TRUE(d.Click("Canvas/LoginPanel/LoginButton"));
  EXPECT_EQ(logins_, 1);
}

TEST_F(DriverTest, ScriptFailuresNameTheLine) {
  testkit::Driver d(*engine_, ui_.get());
  struct Case {
    // A piece of the message is enough to match, so the rest of the wording may change freely.
    std::string script, error_part;
  } cases[] = {
      {"frames 1\nclick Canvas/Nope\n", "line 2"},
      {"expect-text Canvas/LoginPanel/AccountInput someone\n", "shows \"\""},
      {"frames -3\n", "bad number"},
      {"frames 1e30\n", "bad number"},
      {"seconds 1e30\n", "bad number"},
      {"wait Canvas/Never 1e300\n", "bad number"},
      {"jump\n", "unknown command"},
      {"wait Canvas/Never 0.1\n", "timed out"},
      {"expect-inactive Canvas/LoginPanel\n", "is active"},
  };
  // One driver runs all the cases, so a failed script must not keep the next from running and
  // setting its own error.
  for (const auto& c : cases) {
    EXPECT_FALSE(d.RunScript(c.script)) << c.script;
    EXPECT_NE(d.LastError().find(c.error_part), std::string::npos) << d.LastError();
  }
  EXPECT_FALSE(d.RunScriptFile("/nonexistent/script.txt"));
}

TEST(RampartsCommandLine, HeadlessScreenshotAndScript) {
  std::string exe = std::string(RAMPARTS_BINARY_DIR) + "/src/app/ramparts";
  std::string dir = std::string(RAMPARTS_BINARY_DIR) + "/ui_cli";
  std::filesystem::create_directories(dir);
  std::string shot = dir + "/last.png";
  // A picture left by an earlier run would otherwise let the checks below pass without a new one
  // being written.
  std::filesystem::remove(shot);
  std::string env = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ";
  exe += " --content " + std::string(RAMPARTS_SOURCE_DIR) + "/content";
  EXPECT_EQ(std::system((env + exe + " --headless --frames 3 --data-dir " + dir + " --screenshot " + shot).c_str()), 0);
  // The start scene's two backgrounds, drawn for the screenshot although no frame before it was.
  auto picture = engine::render::Texture::FromFile(shot);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->PixelRGBA(640, 100), 0x1d2b3affu);
  EXPECT_EQ(picture->PixelRGBA(640, 700), 0x3e5a2effu);
  {
    // Each stream is a temporary that closes at the end of its statement, so both scripts are
    // complete on disk before the program reads them.
    std::ofstream(dir + "/ok.txt") << "frames 2\nscreenshot " << dir << "/script.png\n";
    std::ofstream(dir + "/bad.txt") << "frames 1\nclick Nowhere/AtAll\n";
  }
  EXPECT_EQ(std::system((env + exe + " --data-dir " + dir + " --script " + dir + "/ok.txt").c_str()), 0);
  auto scripted = engine::render::Texture::FromFile(dir + "/script.png");
  ASSERT_TRUE(scripted);
  EXPECT_EQ(scripted->PixelRGBA(640, 100), 0x1d2b3affu);
  // A failing line ends the run with status 1, not with a crash.
  const int bad = std::system((env + exe + " --data-dir " + dir + " --script " + dir + "/bad.txt 2>/dev/null").c_str());
  // std::system returns a wait status, so the exit code has to be unpacked. A crash either fails
  // WIFEXITED or comes back from the shell as 128 plus the signal number, and neither passes as 1.
  EXPECT_TRUE(WIFEXITED(bad) && WEXITSTATUS(bad) == 1) << bad;
}
