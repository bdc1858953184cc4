#pragma once
// The tutorial overlay on the Top layer: a dim mask with either a dialog or a spotlight over one
// control, the intro's typewriter pages, and the dialog taps that move the tutorial on.
#include <string>

#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class Guide;
class EventPermeate;

class GuidePanel : public UIPanelBehaviour {
 public:
  engine::ui::Image* mask = nullptr;
  Guide* guide = nullptr;
  EventPermeate* permeate = nullptr;
  engine::ui::Text* text = nullptr;
  engine::Node* dialogButton = nullptr;
  engine::ui::Text* dialogText = nullptr;

  float charsPerSecond = 0.1f;
  std::string words;
  bool isActive = false;
  float time = 0;
  int currentPosition = 0;
  int step = 0;
  bool isDialog = false;
  float alpha = 255;
  // Whether the overlay shows a spotlight now (false for a dialog or a refused spotlight).
  bool spotlight = false;

  void OnAwake() override;
  void OnUpdate() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void InitDialog();
  // The intro's pages are being typed or faded on the shown overlay.
  bool IntroRunning() const;
  void OnDialogFinish();
  void OnDialogClick();
  void PlayerSystem_EventRefreshGuideStep();

  // The first `count` characters (UTF-8 code points) of `s`, and the number of characters in it.
  static std::string Utf8Prefix(const std::string& s, int count);
  static int Utf8Length(const std::string& s);

 private:
  void ShowDialog(int textId);
  void PlaceDialog(bool atBottom, bool tappable);
  void ShowSpotlight(engine::Node* target, int textId);
  void SetMaskAlpha(float a);
};
