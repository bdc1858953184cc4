#pragma once
// The level select: one tab per chapter, the chosen chapter's levels with their stars, the
// chapter's star total as a text and a bar, and its three reward boxes.
#include <memory>
#include <vector>

#include "framework/ui/ui_panel_behaviour.h"
#include "player/records/custom_data.h"
#include "proto/messages.h"

namespace engine::ui {
class Text;
class Image;
class Slider;
class Button;
}  // namespace engine::ui

class ChapterListItem;
class CustomListItem;

class CustomPanel : public UIPanelBehaviour {
 public:
  int chapter = 0;
  std::vector<ChapterListItem*> chapters;
  std::vector<CustomListItem*> customs;

  engine::ui::Text* title = nullptr;
  engine::Node* chapterContent = nullptr;
  engine::Node* customContent = nullptr;
  engine::ui::Slider* rewardBar = nullptr;
  engine::ui::Text* stars = nullptr;
  engine::ui::Image* rewards[3] = {};
  engine::ui::Image* rewardStars[3] = {};

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;
  void OnRegEvent() override;
  void OnUnregEvent() override;

  void SetCustoms();
  void SetRewards();
  void OnGetRewardsClick();
  void OnCloseClick();

  void PlayerSystem_EventSetCustoms(int chapter);
  void PlayerSystem_EventGetChapterReward(std::shared_ptr<const proto::S2CGetChapterReward> reply);

  // The chapter that holds a level: (level + 9) / 10, and 1 for level 0.
  static int ChapterOf(int custom);
};

// One chapter tab.
class ChapterListItem : public UIPanelBehaviour {
 public:
  int chapter = 0;
  engine::ui::Text* text = nullptr;
  engine::ui::Image* image = nullptr;

  void OnAwake() override;
  void OnRegEvent() override;
  void OnUnregEvent() override;
  void SetContent(int chapter);
  void OnChapterClick();
  void PlayerSystem_EventSetCustoms(int chapter);
};

// One level of the chosen chapter.
class CustomListItem : public UIPanelBehaviour {
 public:
  std::shared_ptr<CustomData> customData;
  engine::ui::Text* text = nullptr;
  engine::ui::Image* stars[3] = {};
  engine::ui::Image* image = nullptr;
  engine::ui::Button* button = nullptr;

  void OnAwake() override;
  void SetContent(std::shared_ptr<CustomData> data);
  void OnCustomClick();
};
