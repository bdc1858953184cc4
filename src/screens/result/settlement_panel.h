#pragma once
// The result screen over the frozen board: the victory or defeat banner, three stars, up to six
// reward slots and, after a PVP attack, the monsters lost. Its confirm closes the door home and
// asks the host for a full-screen advertisement.
//
// Shown with [victory (bool), battle type (Define::Battle)] and, on a victory, the result reply
// (shared_ptr<const proto::S2CPVESettlement> or ...S2CPVPSettlement).
#include <memory>
#include <vector>

#include "framework/core/define.h"
#include "framework/ui/ui_panel_behaviour.h"
#include "proto/messages.h"

namespace engine::ui {
class Image;
class Text;
}  // namespace engine::ui
class MonsterListItem;

class SettlementPanel : public UIPanelBehaviour {
 public:
  static constexpr int kRewardSlots = 6;

  engine::ui::Image* banner = nullptr;
  engine::ui::Image* title = nullptr;
  engine::ui::Image* stars[3] = {nullptr, nullptr, nullptr};  // small left, big middle, small right
  std::vector<engine::ui::Image*> icons;                      // "Items/0".."Items/5"
  std::vector<engine::ui::Text*> counts;                      // their "Count"
  engine::ui::Text* monsterTitle = nullptr;
  engine::Node* monsters = nullptr;
  engine::Node* monsterContent = nullptr;
  engine::Node* confirmButton = nullptr;
  engine::ui::Text* confirmText = nullptr;

  std::vector<MonsterListItem*> monsterList;
  Define::Battle battleType = Define::Battle::PVE;
  // The result on screen.
  bool isVictory = false;

  void OnAwake() override;
  void OnShow(const PanelArgs& args) override;

  void ShowMonsterTitle();
  void ShowDeadMonsters();
  void OnConfirmClick();

  // Stars of a PVE victory from the main base's hit points left: 3 whole, 2 from half, else 1;
  // a missing row or hit points of 0 count as nothing left.
  static int PVEStars(int hpLeft, int fullHp);

 private:
  // The six reward amounts in slot order: diamond, gold, food, wood, exp, honour.
  void ShowRewards(const int (&amounts)[kRewardSlots]);
  void HideRewards();
  void HideDeadMonsters();
  void SetStars(const char* leftStar, const char* middleStar, const char* rightStar);
};
