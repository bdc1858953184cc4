#pragma once
// The PVP entry screen: the player's trophies and ranking, and the button that asks the server
// for an opponent. A match found closes the door and has the battle load the opponent's layout
// behind it.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Text;
class Image;
}  // namespace engine::ui

class PlunderPanel : public UIPanelBehaviour {
 public:
  engine::ui::Text* title = nullptr;
  engine::ui::Text* pageText = nullptr;
  engine::ui::Text* trophyText = nullptr;
  engine::ui::Text* rankingText = nullptr;
  engine::ui::Image* gold = nullptr;
  // The tutorial points at it.
  engine::Node* matchingButton = nullptr;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void OnMatchingClick();
  void OnCloseClick();
  void PlayerSystem_EventMatching();
  void ClearTowers();
};
