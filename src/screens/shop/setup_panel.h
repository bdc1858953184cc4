#pragma once
// The settings: music and sound switches, log out, quit.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui

class SetupPanel : public UIPanelBehaviour {
 public:
  engine::ui::Text* title = nullptr;
  engine::ui::Text* musicText = nullptr;
  engine::ui::Text* soundText = nullptr;
  engine::ui::Image* musicImage = nullptr;
  engine::ui::Image* soundImage = nullptr;
  engine::ui::Text* musicState = nullptr;
  engine::ui::Text* soundState = nullptr;
  engine::ui::Text* logoutText = nullptr;
  engine::ui::Text* exitText = nullptr;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;

  void OnMusicClick();
  void OnSoundClick();
  void OnLogOutClick();
  void OnExitClick();
  void OnCloseClick();

 private:
  // What the switches show while the sound service does not exist yet.
  bool musicShownOn_ = true;
  bool soundShownOn_ = true;
};
