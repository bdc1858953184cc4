// The sound service: clips by package name, one music and one effect at a time, the switches
// kept across a restart, and calls made before the service exists.
#include <gtest/gtest.h>

#include "engine/audio/audio_source.h"
#include "engine/storage/preferences.h"
#include "framework/core/define.h"
#include "framework/core/hooks.h"
#include "framework/services/loading_hooks.h"
#include "framework/services/sound_manager.h"
#include "support/loading_fixture.h"

namespace {

class SoundTest : public LoadingTest {
 protected:
  // Points the device preferences, which are shared by the whole process, at a file in the test's
  // own folder. Four packages with one tiny clip apiece are then saved there and listed as the
  // remote content. There is deliberately none for the "fail" sound, so a test can ask for a clip
  // that does not exist.
  void SetUp() override {
    LoadingTest::SetUp();
    auto& prefs = engine::storage::Preferences::Device();
    prefs.SetFile(persistent / "preferences.json");
    prefs.Load();
    std::vector<XmlResourceList::Item> items;
    for (const char* name : {"backmusic", "button", "dead", "victory"}) {
      engine::content::PackageWriter w;
      w.AddAudioClip(name, TinyWav(), "wav");
      const std::string path = std::string("res/sounds/") + name + ".sound";
      ASSERT_TRUE(w.Save(persistent / path));
      items.push_back(Item(path, 1));
    }
    SetRemote(items);
  }

  // The service is destroyed and gets a frame to go before the static pointer is cleared and the
  // base fixture is taken down.
  void TearDown() override {
    if (SoundManager::Instance) engine::Destroy(SoundManager::Instance->GetNode());
    e.StepFrames(1);
    SoundManager::Instance = nullptr;
    LoadingTest::TearDown();
  }

  // The service, with its own sound preload ended.
  SoundManager* MakeService() {
    // The loader is initialised first because the service begins its preload through it. The wait
    // ends as soon as clips appear and gives up after 20 frames, so a failed preload shows as an
    // empty `audioClip` in the test instead of a hang.
    AssetLoader::Init();
    SoundManager* s = SoundManager::Create();
    for (int i = 0; i < 20 && s->audioClip.empty(); ++i) e.StepFrames(1);
    return s;
  }
};

TEST_F(SoundTest, ClipsAreKnownByPackageNameAndUnknownNamesAreIgnored) {
  SoundManager* s = MakeService();
  EXPECT_EQ(s->audioClip.size(), 4u);
  EXPECT_TRUE(Logged("音效个数-->4"));
  s->PlaySound(Define::Sound::Victory);
  ASSERT_NE(s->SoundSource(), nullptr);
  EXPECT_EQ(s->SoundSource()->Clip(), s->audioClip["victory"]);
  s->PlaySound(Define::Sound::Fail);  // no package: nothing changes
  EXPECT_EQ(s->SoundSource()->Clip(), s->audioClip["victory"]);
  s->PlayMusic("nosuchmusic");
  // An unknown name does not even create the music source, whereas the effect source above already
  // existed and kept its clip.
  EXPECT_EQ(s->MusicSource(), nullptr);
}

TEST_F(SoundTest, ANewEffectCutsThePreviousOneOff) {
  SoundManager* s = MakeService();
  s->PlaySound(Define::Sound::Button);
  engine::audio::AudioSource* first = s->SoundSource();
  e.StepFrames(2);
  s->PlaySound(Define::Sound::Dead);
  // The second effect goes through the same source with its clip swapped, which is what cuts the
  // first one off. Music was never played here, so that source is the only one on the node.
  EXPECT_EQ(s->SoundSource(), first);
  EXPECT_EQ(first->Clip(), s->audioClip["dead"]);
  EXPECT_TRUE(first->IsPlaying());
  EXPECT_FALSE(first->Loop());
  EXPECT_EQ(s->GetNode()->GetComponents<engine::audio::AudioSource>().size(), 1u);
}

TEST_F(SoundTest, MusicSetUpWhileOffStartsWhenTurnedOn) {
  SoundManager* s = MakeService();
  s->SetMusicOn(false);
  s->PlayMusic(Define::Sound::BackMusic);
  // The source and its clip are set up even while music is off, so turning the switch on has
  // something to start without another PlayMusic.
  ASSERT_NE(s->MusicSource(), nullptr);
  EXPECT_FALSE(s->MusicSource()->IsPlaying());
  s->SetMusicOn(true);
  EXPECT_TRUE(s->MusicSource()->IsPlaying());
  EXPECT_TRUE(s->MusicSource()->Loop());
  EXPECT_EQ(s->MusicSource()->Clip(), s->audioClip["backmusic"]);
  s->PauseBackmusic();
  EXPECT_TRUE(s->MusicSource()->IsPaused());
  s->ReplayBackmusic();
  EXPECT_TRUE(s->MusicSource()->IsPlaying());
  s->StopBackmusic();
  EXPECT_FALSE(s->MusicSource()->IsPlaying());
}

TEST_F(SoundTest, SoundOffPlaysNoEffect) {
  SoundManager* s = MakeService();
  s->SetSoundOn(false);
  s->PlaySound(Define::Sound::Button);
  // Both outcomes are accepted: a source that was never made, or one that is silent.
  EXPECT_TRUE(s->SoundSource() == nullptr || !s->SoundSource()->IsPlaying());
}

// Every case runs one engine to its end, as a quit, and then starts another as the next launch.
// The cases switch off sound, then music, then sound again by way of the fields, so a mix-up of
// the two keys would show.
TEST_F(SoundTest, SwitchesSurviveARestart) {
  struct Case {
    bool sound, music;
    bool viaField;  // written straight into the fields, as a screen may
  };
  for (const Case c : {Case{false, true, false}, Case{true, false, false}, Case{false, false, true}}) {
    {
      engine::Engine process;
      // The loader's state is static and would otherwise carry over from the previous engine. An
      // empty content list is enough, as no clip is played here.
      AssetLoader::ResetForTests();
      SetRemote({});
      SoundManager* s = SoundManager::Create();
      if (c.viaField) {
        s->soundOn = c.sound;
        s->musicOn = c.music;
        // A plain field write tells the service nothing, so it needs a frame to notice the change
        // and save it. The setters save before they return.
        process.StepFrames(1);
      } else {
        s->SetSoundOn(c.sound);
        s->SetMusicOn(c.music);
      }
      // Saved as soon as they changed, not only at quit.
      engine::storage::Preferences onDisk(persistent / "preferences.json");
      onDisk.Load();
      EXPECT_EQ(onDisk.GetInt("SoundOn", -1), c.sound ? 1 : 0);
      EXPECT_EQ(onDisk.GetInt("MusicOn", -1), c.music ? 1 : 0);
    }  // the engine quits
    EXPECT_EQ(SoundManager::Instance, nullptr);
    // A new process: the preferences are read back from their file.
    auto& prefs = engine::storage::Preferences::Device();
    prefs.Load();
    EXPECT_EQ(prefs.GetInt("SoundOn", -1), c.sound ? 1 : 0);
    EXPECT_EQ(prefs.GetInt("MusicOn", -1), c.music ? 1 : 0);
    engine::Engine next;
    SoundManager* s = SoundManager::Create();
    EXPECT_EQ(s->soundOn, c.sound);
    EXPECT_EQ(s->musicOn, c.music);
    engine::Destroy(s->GetNode());
    next.StepFrames(1);
  }
}

TEST_F(SoundTest, MissingPreferencesCountAsOn) {
  // Done before Create, because the switches are read while the service is being made.
  engine::storage::Preferences::Device().DeleteAll();
  SoundManager* s = SoundManager::Create();
  EXPECT_TRUE(s->soundOn);
  EXPECT_TRUE(s->musicOn);
}

TEST_F(SoundTest, CallsBeforeTheServiceExistsDoNothing) {
  InstallLoadingHooks();
  // With no instance, both the hooks and the static music calls have to return quietly; screens
  // may use them before the service is up.
  ASSERT_EQ(SoundManager::Instance, nullptr);
  Hooks::Call(Hooks::PlayMusic, std::string(Define::Sound::BackMusic));
  Hooks::Call(Hooks::PlaySound, std::string(Define::Sound::Button));
  SoundManager::PauseMusic();
  SoundManager::ReplayMusic();
  SoundManager::StopMusic();
  // Made but still preloading: known names play nothing yet.
  AssetLoader::Init();
  SoundManager* s = SoundManager::Create();
  // No frame has passed since Create, so no clip is loaded and the request is dropped, not queued:
  // no source exists afterwards.
  Hooks::Call(Hooks::PlaySound, std::string(Define::Sound::Button));
  EXPECT_EQ(s->SoundSource(), nullptr);
  // The wait is written out here rather than left to MakeService, which would skip past the moment
  // just tested.
  for (int i = 0; i < 20 && s->audioClip.empty(); ++i) e.StepFrames(1);
  Hooks::Call(Hooks::PlaySound, std::string(Define::Sound::Button));
  ASSERT_NE(s->SoundSource(), nullptr);
  EXPECT_TRUE(s->SoundSource()->IsPlaying());
}

}  // namespace
