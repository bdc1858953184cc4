// The settings: the switches' looks, the music paused and replayed, each switch saved as it
// changes, and both still off after a restart.
#include <string>

#include "engine/platform/platform.h"
#include "engine/storage/preferences.h"
#include "engine/ui/graphic.h"
#include "framework/services/sound_manager.h"
#include "screens/shop/setup_panel.h"
#include "support/screen_fixture.h"

namespace {

constexpr const char* kSetup = "Canvas/UI/SetupPanel";
std::string P(const char* child) { return std::string(kSetup) + "/" + child; }

class SetupScreen : public screentest::ScreenWorld {
 protected:
  void Show() {
    // The sound service loads its clips in the background; the music starts as the game scene's does.
    ASSERT_TRUE(RunUntil([] { return SoundManager::Instance && !SoundManager::Instance->audioClip.empty(); }, 30));
    SoundManager::Music("backmusic");
    ASSERT_NE(UIManager::ShowPanel<SetupPanel>(), nullptr);
    Frames(2);
  }
  void Press(const std::string& path) {
    ASSERT_NO_FATAL_FAILURE(Tap(path));
    Frames(30);
  }
  // The look of one switch: its sprite's name, state text and every outline's colour.
  void ExpectLook(const char* button, bool on) {
    SCOPED_TRACE(button);
    engine::Node* b = Drive().Find(P(button));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetComponent<engine::ui::Image>()->GetSprite(),
              Global::SpriteAtlases["setup"]->Get(on ? "greenbutton" : "orangebutton"));
    engine::Node* state = b->Find("OpenOrClose");
    EXPECT_EQ(state->GetComponent<engine::ui::Text>()->GetText(), on ? "开" : "关");
    const engine::Color want = on ? engine::Color::FromBytes(16, 69, 13) : engine::Color::FromBytes(115, 45, 8);
    const auto outlines = state->GetComponents<engine::ui::Outline>();
    ASSERT_EQ(outlines.size(), 2u);
    for (auto* o : outlines) EXPECT_EQ(o->EffectColor(), want);
  }
  engine::storage::Preferences OnDisk() {
    engine::storage::Preferences p(dataDir / engine::storage::Preferences::kFileName);
    p.Load();
    return p;
  }
};

TEST_F(SetupScreen, ShowsItsTextsAndTheSwitchesAsTheyAre) {
  ASSERT_NO_FATAL_FAILURE(Show());
  EXPECT_EQ(Drive().TextOf(P("Board/Title")), "设置");
  EXPECT_EQ(Drive().TextOf(P("Music")), "音乐");
  EXPECT_EQ(Drive().TextOf(P("Sound")), "音效");
  EXPECT_EQ(Drive().TextOf(P("LogoutButton/Text")), "注销");
  EXPECT_EQ(Drive().TextOf(P("ExitButton/Text")), "退出游戏");
  ExpectLook("MusicButton", true);
  ExpectLook("SoundButton", true);
  EXPECT_FALSE(SavePng("setup").empty());
}

TEST_F(SetupScreen, SwitchesOffAreSavedAtOnceAndStillOffAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(Show());
  auto* music = SoundManager::Instance->MusicSource();
  ASSERT_NE(music, nullptr);
  ASSERT_TRUE(music->IsPlaying());

  ASSERT_NO_FATAL_FAILURE(Press(P("MusicButton")));
  ExpectLook("MusicButton", false);
  EXPECT_FALSE(SoundManager::Instance->musicOn);
  EXPECT_TRUE(music->IsPaused());
  EXPECT_EQ(OnDisk().GetInt("MusicOn", -1), 0);  // on disk before any quit

  ASSERT_NO_FATAL_FAILURE(Press(P("SoundButton")));
  ExpectLook("SoundButton", false);
  EXPECT_FALSE(SoundManager::Instance->soundOn);
  EXPECT_EQ(OnDisk().GetInt("SoundOn", -1), 0);
  EXPECT_FALSE(SavePng("setup_off").empty());

  ASSERT_NO_FATAL_FAILURE(RestartClient());
  ASSERT_NO_FATAL_FAILURE(Show());
  EXPECT_FALSE(SoundManager::Instance->musicOn);
  EXPECT_FALSE(SoundManager::Instance->soundOn);
  ExpectLook("MusicButton", false);
  ExpectLook("SoundButton", false);
  // Music off: the game scene's music is set up but does not play.
  EXPECT_FALSE(SoundManager::Instance->MusicSource()->IsPlaying());

  // And on again: the music plays, the switch ends on.
  ASSERT_NO_FATAL_FAILURE(Press(P("MusicButton")));
  ExpectLook("MusicButton", true);
  EXPECT_TRUE(SoundManager::Instance->musicOn);
  EXPECT_TRUE(SoundManager::Instance->MusicSource()->IsPlaying());
  EXPECT_EQ(OnDisk().GetInt("MusicOn", -1), 1);
  EXPECT_EQ(OnDisk().GetInt("SoundOn", -1), 0);
}

TEST_F(SetupScreen, ExitQuitsTheGame) {
  ASSERT_NO_FATAL_FAILURE(Show());
  engine::platform::ClearQuitRequest();
  ASSERT_NO_FATAL_FAILURE(Press(P("ExitButton")));
  EXPECT_TRUE(engine::platform::QuitRequested());
  engine::platform::ClearQuitRequest();
}

TEST_F(SetupScreen, CloseHidesIt) {
  ASSERT_NO_FATAL_FAILURE(Show());
  ASSERT_NO_FATAL_FAILURE(Press(P("CloseButton")));
  EXPECT_EQ(Drive().Find(kSetup), nullptr);
}

}  // namespace
