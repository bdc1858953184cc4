/*
 * Lists the resources of a chapter reward reply in consecutive slots, leaving out those with no
 * gain. OnAwake collects the slot widgets, OnShow fills them from the reply passed as the first
 * argument and hides the rest, and the confirm button closes the panel.
 */
#include "screens/levels/reward_panel.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/ui/graphic.h"
#include "framework/core/define.h"
#include "framework/core/global.h"
#include "framework/ui/ui_manager.h"
#include "proto/messages.h"
#include "screens/levels/panel_parts.h"

namespace {
constexpr const char* kPanel = "RewardPanel";
}

void RewardPanel::OnAwake() {
  for (int i = 0; i < kSlots; ++i) {
    const std::string slot = "Items/" + std::to_string(i);
    // Null results are pushed too, so that index i means the same slot in both vectors.
    icons.push_back(panelparts::Child<engine::ui::Image>(t, slot, kPanel));
    counts.push_back(panelparts::Child<engine::ui::Text>(t, slot + "/Count", kPanel));
  }
  panelparts::Bind(t->Find("ConfirmButton"), [this] { OnConfirmClick(); }, kPanel);
}

void RewardPanel::OnShow(const PanelArgs& args) {
  std::shared_ptr<const proto::S2CGetChapterReward> reply;
  if (!args.empty()) {
    if (auto* p = std::any_cast<std::shared_ptr<const proto::S2CGetChapterReward>>(&args[0])) reply = *p;
  }
  if (!reply) MDebug::LogError("RewardPanel: shown without a chapter reward reply");

  // The order here is the display order. The number of entries must not exceed kSlots, since slot
  // indexes the vectors below without a check.
  std::pair<int, const char*> gains[] = {{0, "diamond"}, {0, "gold"}, {0, "food"},
                                         {0, "wood"},    {0, "exp"},  {0, "honer"}};
  if (reply) {
    gains[0].first = reply->add_diamond();
    gains[1].first = reply->add_gold();
    gains[2].first = reply->add_food();
    gains[3].first = reply->add_wood();
    gains[4].first = reply->add_exp();
    gains[5].first = reply->add_honer();
  }
  int slot = 0;
  for (const auto& [amount, sprite] : gains) {
    // Only a positive gain uses up a slot: diamond 5, gold 0 and food 20 fill slots 0 and 1, and
    // slots 2 to 5 are hidden. Without a reply all amounts are 0 and no slot shows.
    if (amount <= 0) continue;
    Global::SetSprite(icons[slot], Define::SpriteAtlas::Item, sprite, true);
    panelparts::SetText(counts[slot], std::to_string(amount));
    ++slot;
  }
  // Switches slots on as well as off, so one hidden by an earlier reward comes back when needed.
  for (int i = 0; i < kSlots; ++i)
    if (icons[i]) icons[i]->GetNode()->SetActive(i < slot);
}

void RewardPanel::OnConfirmClick() { UIManager::ClosePanel<RewardPanel>(Define::UILayer::UI); }
