#pragma once
// The quit-battle confirmation: pauses the battle while open.
#include "framework/ui/ui_panel_behaviour.h"

namespace engine::ui {
class Text;
}

class NoticePanel : public UIPanelBehaviour {
 public:
  engine::ui::Text* info = nullptr;
  engine::ui::Text* confirm = nullptr;
  engine::ui::Text* cancel = nullptr;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnConfirmClick();
  void OnCancelClick();
};
