#pragma once
// The attack log: one row per attack the player made or suffered.
#include <memory>
#include <vector>

#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/challenged_data.h"

namespace engine::ui {
class Text;
}  // namespace engine::ui

class ChallengedInfoListItem;

class ChallengedInfoPanel : public UIPanelBehaviour {
 public:
  std::vector<ChallengedInfoListItem*> challengeds;
  engine::ui::Text* title = nullptr;
  engine::Node* content = nullptr;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnCloseClick();
};

class ChallengedInfoListItem : public UIPanelBehaviour {
 public:
  engine::ui::Text* type = nullptr;
  engine::ui::Text* end = nullptr;
  engine::ui::Text* account = nullptr;
  engine::ui::Text* time = nullptr;
  engine::ui::Text* gold = nullptr;
  engine::ui::Text* food = nullptr;
  engine::ui::Text* wood = nullptr;
  engine::ui::Text* review = nullptr;

  void OnAwake() override;
  void SetContent(const std::shared_ptr<ChallengedData>& data);
  void OnReviewClick();

  // Whole seconds since the entry, plus one; 0 for an entry stamped after the clock.
  static int AgeSeconds(const DateTime& now, const DateTime& at);
};
