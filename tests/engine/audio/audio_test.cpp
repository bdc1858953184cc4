#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/audio/audio_source.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "support/wav.h"

using engine::audio::AudioClip;
using engine::audio::AudioSource;

namespace {

class AudioTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { engine::audio::OpenDevice(); }
  static void TearDownTestSuite() { engine::audio::CloseDevice(); }
  void SetUp() override {
    engine_.SetFixedStep(0.05);
    clip_ = AudioClip::FromBytes("button", testsupport::SilentWav(0.5));
    ASSERT_TRUE(clip_);
    node_ = engine::Node::Create("SoundManager");
  }
  AudioSource* MakeSource(bool loop) {
    auto* s = node_->AddComponent<AudioSource>();
    s->SetClip(clip_);
    s->SetLoop(loop);
    return s;
  }
  engine::Engine engine_;
  std::shared_ptr<AudioClip> clip_;
  engine::Node* node_ = nullptr;
};

TEST_F(AudioTest, DummyDriverIsInUse) {
  ASSERT_TRUE(engine::audio::DeviceOpen());
  EXPECT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
  EXPECT_NEAR(clip_->Length(), 0.5, 0.01);
}

TEST_F(AudioTest, OneShotPlaysPausesAndEnds) {
  AudioSource* s = MakeSource(false);
  EXPECT_FALSE(s->IsPlaying());
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  ASSERT_GE(s->Channel(), 0);
  EXPECT_TRUE(Mix_Playing(s->Channel()));
  engine_.Step(0.2);
  EXPECT_TRUE(s->IsPlaying());
  s->Pause();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_TRUE(s->IsPaused());
  EXPECT_TRUE(Mix_Paused(s->Channel()));
  engine_.Step(2.0);  // paused time does not count
  EXPECT_TRUE(s->IsPaused());
  s->UnPause();
  EXPECT_TRUE(s->IsPlaying());
  engine_.Step(0.2);
  EXPECT_TRUE(s->IsPlaying());
  engine_.Step(0.2);
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_FALSE(s->IsPaused());
  EXPECT_EQ(s->Channel(), -1);
}

TEST_F(AudioTest, LoopKeepsPlayingUntilStopped) {
  AudioSource* s = MakeSource(true);
  s->Play();
  engine_.Step(3.0);
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_LT(s->PlaybackTime(), 0.5);
  const int ch = s->Channel();
  s->Stop();
  EXPECT_FALSE(s->IsPlaying());
  EXPECT_FALSE(Mix_Playing(ch));
  // Stopped and paused are told apart: a stopped source does not resume.
  s->UnPause();
  EXPECT_FALSE(s->IsPlaying());
}

// The sound service plays each effect on one source: a new clip played there silences the one
// before at once, so only one effect sounds, from its start.
TEST_F(AudioTest, ANewEffectCutsThePreviousOne) {
  ASSERT_TRUE(engine::audio::DeviceOpen());
  auto other = AudioClip::FromBytes("dead", testsupport::SilentWav(0.4));
  ASSERT_TRUE(other);
  AudioSource* s = MakeSource(false);
  s->Play();
  engine_.Step(0.1);
  ASSERT_EQ(Mix_Playing(-1), 1);
  s->Play();  // the same effect again: from its start, still once
  EXPECT_EQ(Mix_Playing(-1), 1);
  EXPECT_EQ(s->PlaybackTime(), 0.0);
  engine_.Step(0.1);
  s->SetClip(other);
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(s->Clip(), other);
  EXPECT_EQ(s->PlaybackTime(), 0.0);
  EXPECT_EQ(Mix_Playing(-1), 1);  // the first effect no longer sounds
  ASSERT_GE(s->Channel(), 0);
  EXPECT_EQ(Mix_GetChunk(s->Channel()), other->Chunk());
  // And it ends on its own length, not the first clip's.
  engine_.Step(0.45);
  EXPECT_FALSE(s->IsPlaying());
}

// A channel the mixer finished early may be handed to another source; the first source stopping
// afterwards must not silence what now plays there.
TEST_F(AudioTest, AChannelHandedOnIsNotSilencedByItsFormerSource) {
  AudioSource* first = MakeSource(false);
  AudioSource* second = MakeSource(false);
  first->Play();
  const int ch = first->Channel();
  ASSERT_GE(ch, 0);
  Mix_HaltChannel(ch);  // the mixer is done with it before the source's own clock says so
  second->Play();
  ASSERT_EQ(second->Channel(), ch);
  EXPECT_TRUE(first->IsPlaying());
  first->Stop();
  EXPECT_TRUE(second->IsPlaying());
  EXPECT_TRUE(Mix_Playing(ch));
  // Nor does the first one's own end of clip.
  first->Play();
  const int ch2 = first->Channel();
  ASSERT_GE(ch2, 0);
  Mix_HaltChannel(ch2);
  AudioSource* third = MakeSource(false);
  third->Play();
  ASSERT_EQ(third->Channel(), ch2);
  engine_.Step(0.55);  // past the clip's length: the first source ends by itself
  EXPECT_FALSE(first->IsPlaying());
  third->Stop();
  second->Stop();
}

TEST_F(AudioTest, StateTable) {
  struct Case {
    const char* what;
    void (*act)(AudioSource&);
    bool playing, paused;
  };
  const Case cases[] = {
      {"pause before play", [](AudioSource& s) { s.Pause(); }, false, false},
      {"play twice restarts", [](AudioSource& s) { s.Play(); s.Play(); }, true, false},
      {"pause twice", [](AudioSource& s) { s.Play(); s.Pause(); s.Pause(); }, false, true},
      {"stop while paused", [](AudioSource& s) { s.Play(); s.Pause(); s.Stop(); }, false, false},
      {"unpause twice", [](AudioSource& s) { s.Play(); s.Pause(); s.UnPause(); s.UnPause(); }, true, false},
      {"clip changed while playing", [](AudioSource& s) { s.Play(); s.SetClip(nullptr); }, false, false},
      {"play without clip", [](AudioSource& s) { s.SetClip(nullptr); s.Play(); }, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = MakeSource(false);
    c.act(*s);
    EXPECT_EQ(s->IsPlaying(), c.playing);
    EXPECT_EQ(s->IsPaused(), c.paused);
    s->Stop();
  }
}

TEST_F(AudioTest, DisablingOrDestroyingStops) {
  AudioSource* a = MakeSource(true);
  a->Play();
  const int ch = a->Channel();
  node_->SetActive(false);
  EXPECT_FALSE(a->IsPlaying());
  EXPECT_FALSE(Mix_Playing(ch));
  node_->SetActive(true);
  a->Play();
  const int ch2 = a->Channel();
  engine::Destroy(node_);
  engine_.StepFrames(1);
  EXPECT_FALSE(Mix_Playing(ch2));
}

TEST(AudioNoDevice, SourcesKeepTheirStateSilently) {
  ASSERT_FALSE(engine::audio::DeviceOpen());
  engine::Engine e;
  e.SetFixedStep(0.1);
  auto clip = AudioClip::FromBytes("dead", testsupport::SilentWav(0.3));
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->Length(), 0.3, 0.01);  // known from the WAV header
  auto* s = engine::Node::Create("n")->AddComponent<AudioSource>();
  s->SetClip(clip);
  s->Play();
  EXPECT_TRUE(s->IsPlaying());
  EXPECT_EQ(s->Channel(), -1);
  e.Step(0.5);
  EXPECT_FALSE(s->IsPlaying());
}

TEST(AudioTemplates, SourceFieldsComeFromContent) {
  engine::audio::RegisterComponents();
  auto tmpl = engine::Node::CreateDetached("Music");
  const nlohmann::json fields = {{"loop", true}, {"pitch", 1.5}, {"volume", 3.0}};
  auto* s = static_cast<AudioSource*>(tmpl->AddComponentByName("AudioSource", &fields));
  ASSERT_TRUE(s);
  EXPECT_TRUE(s->Loop());
  EXPECT_FLOAT_EQ(s->Pitch(), 1.5f);
  EXPECT_FLOAT_EQ(s->Volume(), 1.0f);  // clamped
  s->SetVolume(std::nanf(""));  // a broken fade must not reach the mixer's integer volume
  EXPECT_EQ(s->Volume(), 0.0f);
  s->SetVolume(-2);
  EXPECT_EQ(s->Volume(), 0.0f);
}

TEST(AudioClips, OnlyWavAndOgg) {
  std::string error;
  EXPECT_FALSE(AudioClip::FromBytes("x", {1, 2, 3}, &error));
  EXPECT_NE(error.find("neither WAV nor OGG"), std::string::npos);
  // A WAV whose sizes lie about the data does not read past it.
  auto wav = testsupport::SilentWav(0.1);
  wav.resize(60);
  auto clip = AudioClip::FromBytes("cut", wav);
  ASSERT_TRUE(clip);
  EXPECT_LT(clip->Length(), 0.01);
}

}  // namespace
