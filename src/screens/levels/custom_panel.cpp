/*
 * Shows the levels of one chapter at a time and lets the player switch chapter, start a level or
 * claim rewards. The panel and its chapter tabs both listen to EventSetCustoms: the panel stores
 * the chapter and refills levels, stars and boxes, while each tab recolours itself. Clicks on a
 * tab do not touch the panel directly but go through PlayerSystem::OnSetCustoms, as the first fill
 * in OnShow does. A level row writes PlayerData::CurrentCustom, which also decides the chapter
 * chosen at the next opening.
 */
#include "screens/levels/custom_panel.h"

#include <string>

#include "engine/tween/node_tweens.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/widgets.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/ui/ui_manager.h"
#include "player/player_system.h"
#include "screens/common/row_list.h"
#include "screens/levels/reward_panel.h"
#include "screens/levels/panel_parts.h"

using panelparts::Child;

namespace {
constexpr const char* kPanel = "CustomPanel";
const engine::Vec2 kOpenBox{64, 59};
const engine::Vec2 kClosedBox{61, 50};
}  // namespace

int CustomPanel::ChapterOf(int custom) {
  // Integer division puts ten levels in a chapter: 1 gives 10 / 10 = 1, 10 gives 19 / 10 = 1, 11
  // gives 20 / 10 = 2. Level 0 gives 9 / 10 = 0, which the next line lifts to 1.
  const int c = (custom + 9) / 10;
  return c == 0 ? 1 : c;
}

void CustomPanel::OnAwake() {
  title = Child<engine::ui::Text>(t, "Title", kPanel);
  chapterContent = panelparts::ChildNode(t, "Chapters/ScrollView/Viewport/Content", kPanel);
  customContent = panelparts::ChildNode(t, "Customs/ScrollView/Viewport/Content", kPanel);
  rewardBar = Child<engine::ui::Slider>(t, "RewardBar", kPanel);
  stars = Child<engine::ui::Text>(t, "Stars", kPanel);
  for (int i = 0; i < 3; ++i) {
    rewards[i] = Child<engine::ui::Image>(t, "Rewards/" + std::to_string(i), kPanel);
    rewardStars[i] = Child<engine::ui::Image>(t, "RewardStar" + std::to_string(i), kPanel);
  }
  panelparts::Bind(t->Find("GetRewardsButton"), [this] { OnGetRewardsClick(); }, kPanel);
  panelparts::Bind(t->Find("CloseButton"), [this] { OnCloseClick(); }, kPanel);
}

// The lambdas capture this, and each subscription is filed under the panel as owner. An event
// added here needs its own UnsubscribeOwner in OnUnregEvent.
void CustomPanel::OnRegEvent() {
  PlayerSystem::EventSetCustoms.Subscribe(this, [this](int c) { PlayerSystem_EventSetCustoms(c); });
  PlayerSystem::EventGetChapterReward.Subscribe(
      this, [this](std::shared_ptr<const proto::S2CGetChapterReward> r) { PlayerSystem_EventGetChapterReward(r); });
}

void CustomPanel::OnUnregEvent() {
  PlayerSystem::EventSetCustoms.UnsubscribeOwner(this);
  PlayerSystem::EventGetChapterReward.UnsubscribeOwner(this);
}

void CustomPanel::OnShow(const PanelArgs&) {
  for (auto* star : rewardStars) Global::SetSprite(star, Define::SpriteAtlas::Common, "smallstar", true);
  panelparts::SetText(title, Global::LanguageText(86));

  screens::ShowRows(chapters, {kPanel, Define::UI::ChapterListItem, chapterContent}, PlayerSystem::ChapterDatas);

  // Comes after the tabs are built, because their SetContent stores the chapter number that they
  // compare with the event's value.
  PlayerSystem::OnSetCustoms(ChapterOf(PlayerData::CurrentCustom));
}

void CustomPanel::PlayerSystem_EventSetCustoms(int c) {
  chapter = c;
  SetCustoms();
  SetRewards();
}

void CustomPanel::SetCustoms() {
  const auto list = PlayerSystem::GetCustomDatas(chapter);
  // Ten levels with 17 stars between them give the text "17/30" and a bar at about 0.57. A null
  // entry adds no stars but still counts three towards the maximum.
  int got = 0;
  for (const auto& custom : list)
    if (custom) got += custom->Star;
  screens::ShowRows(customs, {kPanel, Define::UI::CustomListItem, customContent}, list);

  const int most = 3 * static_cast<int>(list.size());
  panelparts::SetText(stars, std::to_string(got) + "/" + std::to_string(most));
  // A chapter without levels shows an empty bar rather than dividing by zero.
  if (rewardBar) rewardBar->SetValue(most > 0 ? static_cast<float>(got) / static_cast<float>(most) : 0.0f);
}

void CustomPanel::SetRewards() {
  const int r = PlayerSystem::GetChapterReward(chapter);
  // The value is the number of boxes to draw open, from the left: 2 opens boxes 0 and 1 and leaves
  // box 2 closed. Outside 0 to 3 the boxes keep their present sprites.
  if (r < 0 || r > 3) return;
  for (int i = 0; i < 3; ++i) {
    if (i < r)
      Global::SetSprite(rewards[i], Define::SpriteAtlas::Custom, "openbox", kOpenBox);
    else
      Global::SetSprite(rewards[i], Define::SpriteAtlas::Custom, "closebox", kClosedBox);
  }
}

void CustomPanel::PlayerSystem_EventGetChapterReward(std::shared_ptr<const proto::S2CGetChapterReward> reply) {
  // RewardPanel reads args[0] with an any_cast to exactly this shared_ptr type, const included;
  // passing another pointer type would leave it without a reply.
  UIManager::ShowPanel<RewardPanel>(Define::UILayer::UI, {reply});
  SetRewards();
}

// The boxes do not change on the click; they are redrawn when EventGetChapterReward brings the
// reply.
void CustomPanel::OnGetRewardsClick() { PlayerSystem::SendGetChapterReward(chapter); }

void CustomPanel::OnCloseClick() { UIManager::ClosePanel<CustomPanel>(Define::UILayer::UI); }

// ---- ChapterListItem ------------------------------------------------------------------------

void ChapterListItem::OnAwake() {
  text = Child<engine::ui::Text>(t, "Text", "ChapterListItem");
  image = t->GetComponent<engine::ui::Image>();
  panelparts::Bind(t, [this] { OnChapterClick(); }, "ChapterListItem");
}

void ChapterListItem::OnRegEvent() {
  PlayerSystem::EventSetCustoms.Subscribe(this, [this](int c) { PlayerSystem_EventSetCustoms(c); });
}

void ChapterListItem::OnUnregEvent() { PlayerSystem::EventSetCustoms.UnsubscribeOwner(this); }

void ChapterListItem::SetContent(int c) {
  chapter = c;
  panelparts::SetText(text, panelparts::NumberedText(84, c));
}

// Runs in every subscribed tab, so the one whose number matches takes "button" and the others
// return to "yellowbutton". No tab needs to know which was chosen before.
void ChapterListItem::PlayerSystem_EventSetCustoms(int c) {
  Global::SetSprite(image, Define::SpriteAtlas::Custom, c == chapter ? "button" : "yellowbutton");
}

void ChapterListItem::OnChapterClick() { PlayerSystem::OnSetCustoms(chapter); }

// ---- CustomListItem -------------------------------------------------------------------------

void CustomListItem::OnAwake() {
  text = Child<engine::ui::Text>(t, "Text", "CustomListItem");
  for (int i = 0; i < 3; ++i) stars[i] = Child<engine::ui::Image>(t, "Stars/" + std::to_string(i), "CustomListItem");
  image = t->GetComponent<engine::ui::Image>();
  button = t->GetComponent<engine::ui::Button>();
  panelparts::Bind(t, [this] { OnCustomClick(); }, "CustomListItem");
}

// The pointer is stored even when null: the row then keeps its look, and OnCustomClick does
// nothing.
void CustomListItem::SetContent(std::shared_ptr<CustomData> data) {
  customData = std::move(data);
  if (!customData) return;
  panelparts::SetText(text, panelparts::NumberedText(85, customData->Custom));

  const int star = customData->Star;
  // With 2 stars, icons 0 and 1 are bright and icon 2 is black. A count outside 0 to 3 leaves the
  // icons untouched.
  if (star >= 0 && star <= 3)
    for (int i = 0; i < 3; ++i)
      Global::SetSprite(stars[i], Define::SpriteAtlas::Common, i < star ? "smallstar" : "smallblackstar");

  // PlayerData::Custom is the highest level open to the player: at 12, level 12 can be played and
  // level 13 is grey.
  const bool locked = PlayerData::Custom < customData->Custom;
  Global::SetMaterial(image, locked ? Define::Material::Gray : "");
  if (button) button->SetInteractable(!locked);

  engine::tween::DOScale(t, engine::Vec3(1, 1, 1), 0.01f);
}

void CustomListItem::OnCustomClick() {
  // Repeats the lock test of SetContent, since the click arrives through the bound ButtonEffect
  // and the engine Button that was disabled there may be absent.
  if (!customData || PlayerData::Custom < customData->Custom) return;
  // Set before OnChangeCustom, which takes no argument and so is not told the level by this call.
  PlayerData::CurrentCustom = customData->Custom;
  PlayerSystem::OnChangeCustom();
  UIManager::ClosePanel<CustomPanel>(Define::UILayer::UI);
}
