/*
 * Shows and flips the music and sound switches and offers log out, quit and close. SoundManager
 * holds the real state; the panel's two flags are a copy taken on show, and they stand on their
 * own while no SoundManager exists. A tap works out the new state, redraws the button through Look
 * and then hands the state to the service.
 */
#include "screens/shop/setup_panel.h"

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/platform/platform.h"
#include "engine/ui/graphic.h"
#include "framework/core/global.h"
#include "framework/services/sound_manager.h"
#include "framework/ui/ui_manager.h"
#include "screens/login/screen_parts.h"

namespace {
constexpr const char* kOwner = "SetupPanel";
const engine::Color kOnOutline = engine::Color::FromBytes(16, 69, 13);
const engine::Color kOffOutline = engine::Color::FromBytes(115, 45, 8);

// Draws one switch, so that button colour, outline and label change together. The picture is set
// before the check on state, so a switch without its label still changes colour.
void Look(engine::ui::Image* image, engine::ui::Text* state, bool on) {
  Global::SetSprite(image, "setup", on ? "greenbutton" : "orangebutton", false);
  if (!state) return;
  // A text may carry several outlines; recolouring just one would leave the edges in mixed
  // colours.
  for (auto* o : state->node().GetComponents<engine::ui::Outline>()) o->SetEffectColor(on ? kOnOutline : kOffOutline);
  state->SetText(Global::LanguageText(on ? 6 : 7));
}
}  // namespace

void SetupPanel::OnAwake() {
  using engine::ui::Image;
  using engine::ui::Text;
  title = screenparts::Child<Text>(t, "Board/Title", kOwner);
  musicText = screenparts::Child<Text>(t, "Music", kOwner);
  soundText = screenparts::Child<Text>(t, "Sound", kOwner);
  musicImage = screenparts::Child<Image>(t, "MusicButton", kOwner);
  soundImage = screenparts::Child<Image>(t, "SoundButton", kOwner);
  musicState = screenparts::Child<Text>(t, "MusicButton/OpenOrClose", kOwner);
  soundState = screenparts::Child<Text>(t, "SoundButton/OpenOrClose", kOwner);
  logoutText = screenparts::Child<Text>(t, "LogoutButton/Text", kOwner);
  exitText = screenparts::Child<Text>(t, "ExitButton/Text", kOwner);
  screenparts::Bind(t, "MusicButton", kOwner, [this] { OnMusicClick(); });
  screenparts::Bind(t, "SoundButton", kOwner, [this] { OnSoundClick(); });
  screenparts::Bind(t, "LogoutButton", kOwner, [this] { OnLogOutClick(); });
  screenparts::Bind(t, "ExitButton", kOwner, [this] { OnExitClick(); });
  screenparts::Bind(t, "CloseButton", kOwner, [this] { OnCloseClick(); });
}

void SetupPanel::OnShow(const PanelArgs&) {
  // Without a service the flags keep their value: true at first, or whatever the last tap left.
  if (SoundManager* s = SoundManager::Instance) {
    musicShownOn_ = s->musicOn;
    soundShownOn_ = s->soundOn;
  }
  Look(musicImage, musicState, musicShownOn_);
  Look(soundImage, soundState, soundShownOn_);
  if (title) title->SetText(Global::LanguageText(89));
  if (musicText) musicText->SetText(Global::LanguageText(90));
  if (soundText) soundText->SetText(Global::LanguageText(91));
  if (logoutText) logoutText->SetText(Global::LanguageText(92));
  if (exitText) exitText->SetText(Global::LanguageText(93));
}

// Each switch is written to the preferences as it changes, not only at quit, so a killed game
// keeps it.
void SetupPanel::OnMusicClick() {
  // Starts from the service's state, not from the copy, so a change made elsewhere while the panel
  // is open is still flipped the right way: musicOn false becomes true whatever the button showed.
  const bool on = SoundManager::Instance ? SoundManager::Instance->musicOn : musicShownOn_;
  musicShownOn_ = !on;
  Look(musicImage, musicState, musicShownOn_);
  if (SoundManager* s = SoundManager::Instance) s->SetMusicOn(musicShownOn_);
}

// Follows the same steps as OnMusicClick on the sound flag; neither switch touches the other's
// flag.
void SetupPanel::OnSoundClick() {
  const bool on = SoundManager::Instance ? SoundManager::Instance->soundOn : soundShownOn_;
  soundShownOn_ = !on;
  Look(soundImage, soundState, soundShownOn_);
  if (SoundManager* s = SoundManager::Instance) s->SetSoundOn(soundShownOn_);
}

void SetupPanel::OnLogOutClick() {
  SoundManager::StopMusic();
  // Set before the scene is loaded, so the login scene can already read it as it starts.
  Global::LoginType = Define::LoginType::BackToLogin;
  engine::LoadScene(Define::Scene::Login);
}

void SetupPanel::OnExitClick() { engine::platform::Quit(); }

// Closing has nothing to save, as each tap has already passed its state to SoundManager.
void SetupPanel::OnCloseClick() { UIManager::ClosePanel<SetupPanel>(Define::UILayer::UI); }
